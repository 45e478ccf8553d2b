// The editor's size as a VST3 host negotiates it: the built bundle's editor opened through the
// VST3 editor view in the orders DAWs use, a size check before each resize, a size given before
// the window is on screen, a close and a reopen, and hosts that scale the view for a HiDPI display.
#include "HostTestSupport.h"
#include "MessageLoop.h"
#include "host/EditorView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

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

    // Long enough for the editor to answer a size it does not keep with a resize of its own: where
    // a test must see that nothing comes, and for a window to come on screen.
    constexpr int settleMs = 200;
    // Between the steps of a sweep: the message loop runs, so that a resize the editor asks for
    // shows at the step that caused it (the sweep's end waits settleMs for any that came late).
    constexpr int stepMs = 20;

    /** Runs the host's message loop until the editor sits at a size it keeps, that is until it
        answered a size it does not keep with one of its own (a size it keeps checks as itself);
        false when that never came. The answer is posted to the editor's message queue, which a
        loaded machine can serve late. */
    bool waitUntilTheEditorKeepsItsSize (const EditorView& view)
    {
        return testsupport::runMessageLoopUntil ([&view]
                                                 { return view.checkSizeConstraint (view.getSize()) == view.getSize(); });
    }

    /** An editor size in a host's pixels under the host's scale of the view: each side times the
        scale, a partial pixel counted whole, as the view reports it. The tested scales are exact in
        binary, so the products are too. */
    Size hostSize (int width, int height, float scale)
    {
        return size (static_cast<int> (std::ceil (width * static_cast<double> (scale))),
                     static_cast<int> (std::ceil (height * static_cast<double> (scale))));
    }

    /** The scales hosts use on HiDPI displays (125 % and 150 % are common on laptops), each told to
        the view before it is embedded or once it is on screen, as DAWs do one or the other. */
    struct HostScale
    {
        float scale;
        bool beforeAttach;
    };

    const HostScale hostScales[] { { 1.0f, false }, { 1.25f, true }, { 1.5f, false }, { 1.75f, true }, { 2.0f, false } };

    std::string describe (const HostScale& s)
    {
        return "host scale " + juce::String (s.scale).toStdString() + (s.beforeAttach ? " (before attach)" : " (on screen)");
    }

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

        /** Opens the editor's view on screen in a host that scales it. */
        std::unique_ptr<EditorView> openScaledViewOnScreen (const HostScale& hostScale)
        {
            juce::String error;
            auto view = EditorView::open (getModule(), *instance, error);
            EXPECT_NE (view, nullptr) << error;

            if (view == nullptr)
                return view;

            if (hostScale.beforeAttach)
            {
                EXPECT_TRUE (view->setContentScaleFactor (hostScale.scale));
            }

            EXPECT_TRUE (view->attach());
            view->show();
            EditorView::dispatchMessages (settleMs);

            if (! hostScale.beforeAttach)
            {
                EXPECT_TRUE (view->setContentScaleFactor (hostScale.scale));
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

    std::string describe (const juce::Array<Size>& sizes)
    {
        std::string text;

        for (const auto& s : sizes)
            text += (text.empty() ? "" : ", ") + describe (s);

        return text;
    }

    /** The display the test windows open on. */
    juce::Rectangle<int> userAreaOfTheDisplay()
    {
        const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return display != nullptr ? display->userArea : juce::Rectangle<int>();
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
//==============================================================================
// A host that scales the view works in its own pixels: the editor's size times the scale.

TEST_F (HostedEditorSizeOnDisplay, UnderEveryHostScaleTheCheckAnswersASizeTheViewKeeps)
{
    const auto userArea = userAreaOfTheDisplay();
    ASSERT_FALSE (userArea.isEmpty());

    for (const auto& hostScale : hostScales)
    {
        SCOPED_TRACE (describe (hostScale));
        const auto scale = hostScale.scale;

        instance = createInstance();
        ASSERT_NE (instance, nullptr);
        auto view = openScaledViewOnScreen (hostScale);
        ASSERT_NE (view, nullptr);

        // The smallest size is 75 %; the largest fits the display's user area less the host
        // window's frame (16 pixels across, 48 down), however the host scales the view.
        const auto smallest = view->checkSizeConstraint (size (1, 1));
        const auto largest = view->checkSizeConstraint (size (5000, 3000));
        EXPECT_EQ (smallest, hostSize (780, 320, scale));
        EXPECT_LE (largest.getWidth(), userArea.getWidth() - 16) << describe (largest);
        EXPECT_LE (largest.getHeight(), userArea.getHeight() - 48) << describe (largest);

        // The view opens at 100 %, or at the largest size where the display does not hold that
        // (at 200 % on a display 1920 pixels wide).
        const auto full = hostSize (1040, 426, scale);
        EXPECT_EQ (view->getSize(), full.getWidth() <= largest.getWidth() ? full : largest);

        // A host's drag along the editor's ratio, each size checked and the answer applied: the
        // answer follows the proposal (a host size maps to the largest editor size within it, so
        // the answer lies less than a scaled pixel inside), the view keeps it (its size after
        // onSize is the answer), it checks as itself (a host that checks its current size does
        // not move it) and the view asks the host for nothing.
        int rows = 0, failingRows = 0;

        for (auto width = smallest.getWidth() - 23; width <= largest.getWidth() + 23; width += 23)
        {
            const auto proposed = size (width, juce::roundToInt (width * 426.0 / 1040.0));
            const auto answer = view->checkSizeConstraint (proposed);

            const auto follows = width < smallest.getWidth()  ? answer == smallest
                                 : width > largest.getWidth() ? answer == largest
                                                              : answer.getWidth() <= width && answer.getWidth() > width - std::ceil (scale);

            view->clearResizeRequests();
            view->onSize (answer);
            const auto kept = view->getSize();
            EditorView::dispatchMessages (stepMs);
            const auto recheck = view->checkSizeConstraint (kept);
            const auto requests = view->getResizeRequests();

            ++rows;

            if (! follows || kept != answer || recheck != kept || ! requests.isEmpty())
            {
                ++failingRows;
                ADD_FAILURE() << "proposed " << describe (proposed) << ", answered " << describe (answer) << ", kept " << describe (kept)
                              << ", which checks as " << describe (recheck)
                              << (requests.isEmpty() ? std::string() : ", asked for " + describe (requests.getFirst()));
            }
        }

        EXPECT_EQ (failingRows, 0) << failingRows << " of " << rows << " host sizes";

        // Nothing more comes once the sweep has ended.
        const auto last = view->getSize();
        view->clearResizeRequests();
        EditorView::dispatchMessages (settleMs);
        EXPECT_TRUE (view->getResizeRequests().isEmpty()) << "asked for " << describe (view->getResizeRequests().getFirst());
        EXPECT_EQ (view->getSize(), last);
    }
}

TEST_F (HostedEditorSizeOnDisplay, AHostThatAppliesSizesLaterKeepsTheWidthAcrossScales)
{
    // A host that lays its window out some time after the view asked for a size, and on every
    // layout checks the size its window has and applies the answer. The window moves between
    // displays of different scales, each of which holds the editor at 100 %; the editor stays at
    // 100 % (1040 pixels of its own, the "100 %" entry of its options menu ticked) and comes back
    // at it.
    auto view = openViewOnScreen();
    ASSERT_NE (view, nullptr);
    view->setResizesAppliedLater (true);

    for (const auto scale : { 1.25f, 1.5f, 1.75f, 1.25f })
    {
        SCOPED_TRACE ("host scale " + juce::String (scale).toStdString());
        view->clearResizeRequests();
        ASSERT_TRUE (view->setContentScaleFactor (scale));

        // Layout passes: the view's requests applied, then the window's size checked and the answer
        // applied when it differs.
        for (int pass = 0; pass < 4; ++pass)
        {
            view->applyResizeRequests();
            EXPECT_TRUE (waitUntilTheEditorKeepsItsSize (*view)) << "pass " << pass;

            const auto windowSize = view->getWindowSize();
            const auto answer = view->checkSizeConstraint (windowSize);
            EXPECT_EQ (answer, windowSize) << "pass " << pass;

            if (answer != windowSize)
                view->onSize (answer);

            EXPECT_TRUE (waitUntilTheEditorKeepsItsSize (*view)) << "pass " << pass;
        }

        view->applyResizeRequests();
        EditorView::dispatchMessages (settleMs);
        view->applyResizeRequests();

        const auto expected = hostSize (1040, 426, scale);
        EXPECT_EQ (view->getWindowSize(), expected);
        EXPECT_EQ (view->getSize(), expected);
        // The view asked once, for its size under the new scale.
        EXPECT_EQ (describe (view->getResizeRequests()), describe (expected));
    }

    view.reset();
    auto reopened = openScaledViewOnScreen ({ 1.5f, true });
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getSize(), hostSize (1040, 426, 1.5f));
}

//==============================================================================
// A host that never checks a size: its window manager drags the window's edge, and the host gives
// the view its window's size whenever that differs from the view's (Ardour 7 on X11 does this).

namespace
{
    struct EdgeDrag
    {
        const char* name;
        HostScale hostScale;
        int moves, stepX, stepY; // each move of the pointer adds this to the window's width and height
        Size end; // the view's size at the end of the drag
    };

    std::ostream& operator<< (std::ostream& os, const EdgeDrag& d)
    {
        return os << d.name;
    }

    class HostedEditorEdgeDragOnDisplay : public HostedEditorSizeOnDisplay, public ::testing::WithParamInterface<EdgeDrag>
    {
    };

    // Moves of 20 pixels from 100 %: the side edge to 1440 wide (426 x 1440 / 1040 = 589.8 high);
    // under a scale of 1.5 from 1560 to 1860 wide, 1240 of the editor's pixels (507.9 high, 762 of
    // the host's); the bottom edge to 826 high (1040 x 826 / 426 = 2016.5 wide, beyond the largest
    // size).
    const EdgeDrag edgeDrags[] {
        { "SideEdge", { 1.0f, false }, 20, 20, 0, size (1440, 590) },
        { "SideEdgeAtHostScale150", { 1.5f, true }, 15, 20, 0, size (1860, 762) },
        { "BottomEdgeToTheLargestSize", { 1.0f, false }, 20, 0, 20, size (1560, 639) },
    };
} // namespace

TEST_P (HostedEditorEdgeDragOnDisplay, EndsWhereTheEdgeWasDraggedWithoutGoingBack)
{
    const auto& drag = GetParam();

    // The window manager holds the other side at its size when the drag began. The host applies the
    // view's resize requests to its window later, and before that lays its window out once more at
    // the size it had. The view follows the dragged side, the other following the ratio, and never
    // goes back to a smaller size on the way.
    auto view = openScaledViewOnScreen (drag.hostScale);
    ASSERT_NE (view, nullptr);
    const auto start = view->getSize();
    ASSERT_EQ (start, hostSize (1040, 426, drag.hostScale.scale));
    view->setResizesAppliedLater (true);

    // One layout of the host's window: the view hears the window's size when it differs, and the
    // editor's answer (a size of its own, asked for) is awaited.
    const auto layOut = [&view]
    {
        if (view->getSize() != view->getWindowSize())
            view->onSize (view->getWindowSize());

        EXPECT_TRUE (waitUntilTheEditorKeepsItsSize (*view)) << "the editor did not answer " << describe (view->getWindowSize());
    };

    const auto windowManagersSize = [&] (int move)
    { return size (start.getWidth() + move * drag.stepX, start.getHeight() + move * drag.stepY); };

    auto previous = start;
    juce::Array<Size> wentBack;

    for (int move = 1; move <= drag.moves; ++move)
    {
        view->setWindowSize (windowManagersSize (move));
        layOut();
        layOut();
        view->applyResizeRequests();
        layOut();

        const auto now = view->getSize();

        if (now.getWidth() < previous.getWidth() || now.getHeight() < previous.getHeight())
            wentBack.add (now);

        previous = now;
    }

    // The window manager's last size as the pointer is let go, then the host's layouts settle.
    view->setWindowSize (windowManagersSize (drag.moves));

    for (int pass = 0; pass < 3; ++pass)
    {
        layOut();
        view->applyResizeRequests();
        EXPECT_TRUE (waitUntilTheEditorKeepsItsSize (*view));
    }

    EXPECT_EQ (view->getSize(), drag.end);
    EXPECT_EQ (view->getWindowSize(), drag.end);
    EXPECT_TRUE (wentBack.isEmpty()) << wentBack.size() << " moves went back, the first to " << describe (wentBack.getFirst());
}

INSTANTIATE_TEST_SUITE_P (Table, HostedEditorEdgeDragOnDisplay, ::testing::ValuesIn (edgeDrags), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });
} // namespace qm::host::test

//==============================================================================
// A width a host's scale forced. Under a larger scale (the window moved to a HiDPI display) the
// display holds fewer of the editor's pixels, and the window is clamped to what fits; the width the
// user chose stays theirs: back under a scale that holds it, the editor returns to it, and a
// reopened editor opens at it. A width the user chooses under the large scale is theirs as before.

namespace qm::host::test
{
namespace
{
    struct ScaleRoundTrip
    {
        const char* name;
        int userWidth; // chosen through the size check at scale 1
        float scale; // the scale the window passes through
        std::optional<int> chosenUnderScale; // a width the user drags to under that scale
        bool sizesAppliedLater; // the host lays its window out after the view's requests
        bool closedUnderScale; // closed under the scale, reopened at scale 1
        int widthUnderScale, widthBack; // the editor's width under the scale, then back at 1 and reopened
    };

    std::ostream& operator<< (std::ostream& os, const ScaleRoundTrip& r)
    {
        return os << r.name;
    }

    // On the 1920 x 1080 test display the largest width is 1904 / 2 = 952 at 200 % and
    // 1904 / 1.5 = 1269 at 150 % (the host window's frame takes 16 pixels across).
    const ScaleRoundTrip scaleRoundTrips[] {
        { "Width1040Through200", 1040, 2.0f, std::nullopt, false, false, 952, 1040 },
        { "Width1300Through200", 1300, 2.0f, std::nullopt, false, false, 952, 1300 },
        { "Width1300Through150", 1300, 1.5f, std::nullopt, false, false, 1269, 1300 },
        { "Width1040FitsUnder150", 1040, 1.5f, std::nullopt, false, false, 1040, 1040 },
        { "Width1300ClosedUnder200", 1300, 2.0f, std::nullopt, false, true, 952, 1300 },
        { "Width1300Through200HostAppliesLater", 1300, 2.0f, std::nullopt, true, false, 952, 1300 },
        { "Width1300Through150HostAppliesLater", 1300, 1.5f, std::nullopt, true, false, 1269, 1300 },
        { "DraggedTo900Under200", 1300, 2.0f, 900, false, false, 900, 900 },
        { "DraggedTo900Under200ClosedThere", 1300, 2.0f, 900, false, true, 900, 900 },
    };

    class HostedEditorScaleRoundTripOnDisplay : public HostedEditorSizeOnDisplay, public ::testing::WithParamInterface<ScaleRoundTrip>
    {
    };

    int heightFor (int width)
    {
        return juce::roundToInt (426.0f * static_cast<float> (width) / 1040.0f);
    }
} // namespace

TEST_P (HostedEditorScaleRoundTripOnDisplay, AWidthTheScaleForcedIsNotTheUsers)
{
    const auto& trip = GetParam();

    if (userAreaOfTheDisplay() != juce::Rectangle<int> (0, 0, 1920, 1080))
        GTEST_SKIP() << "the widths are those of the 1920 x 1080 display that scripts/test.sh provides";

    auto view = openViewOnScreen();
    ASSERT_NE (view, nullptr);
    view->onSize (view->checkSizeConstraint (size (trip.userWidth, heightFor (trip.userWidth))));
    ASSERT_TRUE (waitUntilTheEditorKeepsItsSize (*view));
    ASSERT_EQ (view->getSize(), size (trip.userWidth, heightFor (trip.userWidth)));
    view->setResizesAppliedLater (trip.sizesAppliedLater);

    // The host's side of a new size: a host that lays its window out later applies the view's
    // requests, then gives the view its window's size when that differs (as Ardour 7 does). The
    // view ends at the expected size in both, its window too.
    const auto layOut = [&view, &trip]
    {
        if (! trip.sizesAppliedLater)
            return;

        view->applyResizeRequests();

        if (view->getSize() != view->getWindowSize())
            view->onSize (view->getWindowSize());
    };

    const auto settlesAt = [&view, &layOut] (Size expected)
    {
        const auto settled = [&]
        {
            layOut();
            return view->getSize() == expected && view->getWindowSize() == expected;
        };

        return testsupport::runMessageLoopUntil (settled);
    };

    const auto under = hostSize (trip.widthUnderScale, heightFor (trip.widthUnderScale), trip.scale);
    ASSERT_TRUE (view->setContentScaleFactor (trip.scale));

    if (trip.chosenUnderScale.has_value())
    {
        // First the user's width, clamped where the display holds less; then the user's drag.
        const auto largest = view->checkSizeConstraint (size (5000, 3000));
        const auto user = hostSize (trip.userWidth, heightFor (trip.userWidth), trip.scale);
        ASSERT_TRUE (settlesAt (largest.getWidth() < user.getWidth() ? largest : user));
        view->onSize (view->checkSizeConstraint (under));
    }

    EXPECT_TRUE (settlesAt (under)) << "under the scale: " << describe (view->getSize()) << " in a window of " << describe (view->getWindowSize())
                                    << ", expected " << describe (under);

    const auto back = size (trip.widthBack, heightFor (trip.widthBack));

    if (trip.closedUnderScale)
    {
        view.reset();
    }
    else
    {
        ASSERT_TRUE (view->setContentScaleFactor (1.0f));
        EXPECT_TRUE (settlesAt (back)) << "back at scale 1: " << describe (view->getSize()) << ", expected " << describe (back);

        // Nothing more comes once it is back.
        view->clearResizeRequests();
        EditorView::dispatchMessages (settleMs);
        view->applyResizeRequests();
        EXPECT_EQ (view->getSize(), back);
        view.reset();
    }

    auto reopened = openViewOnScreen();
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getSize(), back) << "reopened";
}

INSTANTIATE_TEST_SUITE_P (Table, HostedEditorScaleRoundTripOnDisplay, ::testing::ValuesIn (scaleRoundTrips), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });
} // namespace qm::host::test
