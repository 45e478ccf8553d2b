// The editor's size as a VST3 host negotiates it: the built bundle's editor opened through the
// VST3 editor view in the orders DAWs use, a size check before each resize, a size given before
// the window is on screen, a close and a reopen.
#include "HostTestSupport.h"
#include "host/EditorView.h"

#include <gtest/gtest.h>

namespace juce
{
// Sizes read as "1040 x 426" in failure messages.
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.getWidth() << " x " << r.getHeight();
}
} // namespace juce

namespace qm::host::test
{
namespace
{
    using Size = juce::Rectangle<int>;

    Size size (int width, int height)
    {
        return { 0, 0, width, height };
    }

    // Long enough for the editor to answer a size it does not keep with a resize of its own.
    constexpr int settleMs = 200;

    class HostedEditorSizeOnDisplay : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "no X display (scripts/test.sh provides one)";

            instance = createInstance();
            ASSERT_NE (instance, nullptr);
        }

        /** Opens the editor's view and embeds it in a window that is not yet on screen. */
        std::unique_ptr<EditorView> openView()
        {
            juce::String error;
            auto view = EditorView::open (getModule(), *instance, error);
            EXPECT_NE (view, nullptr) << error;

            if (view != nullptr)
            {
                EXPECT_TRUE (view->attach());
            }

            return view;
        }

        /** Opens the editor's view on screen, as a DAW opens a plug-in window. */
        std::unique_ptr<EditorView> openViewOnScreen()
        {
            auto view = openView();

            if (view != nullptr)
            {
                view->show();
                EditorView::dispatchMessages (settleMs);
            }

            return view;
        }

        std::unique_ptr<juce::AudioPluginInstance> instance;
    };

    std::string describe (Size s)
    {
        return ::testing::PrintToString (s);
    }
} // namespace

TEST_F (HostedEditorSizeOnDisplay, TheSizeCheckAnswersTheSizeTheEditorKeeps)
{
    auto view = openViewOnScreen();
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (view->canResize());
    EXPECT_EQ (view->getSize(), size (1040, 426));

    // Each size proposed to the editor at 1040 x 426. Heights are 426 x width / 1040 to the
    // nearest pixel; the width leads unless only the height changed. The largest width is 1560
    // on the 1920 x 1080 test display.
    struct Row
    {
        Size proposed, answer;
    };

    for (const auto& row : { Row { size (1100, 426), size (1100, 451) }, // 450.6
                             Row { size (1300, 320), size (1300, 532) }, // 532.5, to the even neighbour
                             Row { size (900, 600), size (900, 369) }, // 368.7
                             Row { size (1040, 532), size (1299, 532) }, // the height alone changed: 1298.8 wide
                             Row { size (1041, 426), size (1041, 426) }, // 426.4
                             Row { size (782, 100), size (782, 320) }, // 320.3: the height is never rounded up
                             Row { size (1, 1), size (780, 320) },
                             Row { size (5000, 3000), size (1560, 639) },
                             Row { size (1560, 639), size (1560, 639) },
                             Row { size (1040, 426), size (1040, 426) } })
    {
        view->onSize (size (1040, 426));
        EditorView::dispatchMessages (settleMs);
        ASSERT_EQ (view->getSize(), size (1040, 426));
        view->clearResizeRequests();

        const auto answer = view->checkSizeConstraint (row.proposed);
        EXPECT_EQ (answer, row.answer) << describe (row.proposed);

        // A host applies the answer; the editor keeps it and asks for no other size.
        view->onSize (answer);
        EditorView::dispatchMessages (settleMs);
        EXPECT_EQ (view->getSize(), answer) << describe (row.proposed);
        EXPECT_TRUE (view->getResizeRequests().isEmpty()) << describe (row.proposed) << ": asked for " << describe (view->getResizeRequests().getFirst());
    }
}

TEST_F (HostedEditorSizeOnDisplay, ATinySizeBeforeTheWindowIsOnScreenIsNotKept)
{
    {
        // A window's first layout can give the view 1 x 1 before the window is on screen.
        auto view = openView();
        ASSERT_NE (view, nullptr);
        view->clearResizeRequests();
        view->onSize (size (1, 1));
        EditorView::dispatchMessages (settleMs);

        view->show();
        EditorView::dispatchMessages (settleMs);
        EXPECT_EQ (view->getSize(), size (1040, 426));
        EXPECT_TRUE (view->getResizeRequests().contains (size (1040, 426)));
    }

    auto reopened = openViewOnScreen();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getSize(), size (1040, 426));
}

TEST_F (HostedEditorSizeOnDisplay, AReopenedEditorComesBackAtTheSizeItWasShownAt)
{
    {
        auto view = openViewOnScreen();
        ASSERT_NE (view, nullptr);
        view->onSize (view->checkSizeConstraint (size (1300, 600)));
        EditorView::dispatchMessages (settleMs);
        EXPECT_EQ (view->getSize(), size (1300, 532));
    }

    auto reopened = openViewOnScreen();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getSize(), size (1300, 532));
}
} // namespace qm::host::test
