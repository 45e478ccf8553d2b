// The editor's size as a VST3 host negotiates it: the built bundle's editor opened through the
// VST3 editor view in the orders DAWs use, a size check before each resize, a size given before
// the window is on screen, a close and a reopen, and hosts that scale the view for a HiDPI display.
#include "HostTestSupport.h"
#include "MessageLoop.h"
#include "host/EditorView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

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

    /** The editor's height for a width: 426 x width / 1040 to the nearest pixel, halves to even. */
    int heightFor (int width)
    {
        return juce::roundToInt (426.0f * static_cast<float> (width) / 1040.0f);
    }

    /** The largest size the editor keeps whose size in a host's pixels lies within the proposal on
        both sides, between the smallest and the largest size the view answers. */
    Size largestKeptSizeWithin (Size proposal, float scale, Size smallest, Size largest)
    {
        auto best = smallest;

        for (int width = 780; width <= 1560; ++width)
        {
            const auto here = hostSize (width, heightFor (width), scale);

            if (here.getWidth() <= std::min (proposal.getWidth(), largest.getWidth()) && here.getHeight() <= std::min (proposal.getHeight(), largest.getHeight()))
                best = here;
        }

        return best;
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

            makeInstance();
        }

        /** A new instance and its edit controller, which a DAW keeps for the instance's life and
            opens every view of its editor from. */
        void makeInstance()
        {
            controller.reset();
            instance = createInstance();
            ASSERT_NE (instance, nullptr);

            juce::String error;
            controller = EditController::open (getModule(), *instance, error);
            ASSERT_NE (controller, nullptr) << error;
        }

        /** A view of the editor from the instance's controller, not yet embedded. */
        std::unique_ptr<EditorView> newView()
        {
            juce::String error;
            auto view = EditorView::open (*controller, error);
            EXPECT_NE (view, nullptr) << error;
            return view;
        }

        /** Opens the editor's view and embeds it in a window that is not yet on screen. */
        std::unique_ptr<EditorView> openView()
        {
            auto view = newView();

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
            auto view = newView();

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
        std::unique_ptr<EditController> controller;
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
    // nearest pixel. A proposal that changes both sides gets the largest size within it (or the
    // smallest size); one that changes a single side (a drag of one edge) gets that side, the
    // other following. The largest width is 1560 on the 1920 x 1080 test display.
    struct Row
    {
        Size proposed, answer;
    };

    for (const auto& row : { Row { size (1100, 426), size (1100, 451) }, // 450.6
                             Row { size (1300, 600), size (1300, 532) }, // 532.5, to the even neighbour
                             Row { size (1300, 320), size (782, 320) }, // the largest within: 320.3 high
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

        ASSERT_NO_FATAL_FAILURE (makeInstance());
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
        // answer is the largest size the editor keeps within the proposal, the view keeps it (its
        // size after onSize is the answer), it checks as itself (a host that checks its current
        // size does not move it) and the view asks the host for nothing.
        int rows = 0, failingRows = 0;

        for (auto width = smallest.getWidth() - 23; width <= largest.getWidth() + 23; width += 23)
        {
            const auto proposed = size (width, juce::roundToInt (width * 426.0 / 1040.0));
            const auto answer = view->checkSizeConstraint (proposed);

            const auto follows = answer == largestKeptSizeWithin (proposed, scale, smallest, largest);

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

TEST_F (HostedEditorSizeOnDisplay, AtAnyHostScaleTheCheckAnswersNoMoreThanTheHostProposed)
{
    // Every size along the editor's ratio in 1-pixel steps of the width, from the smallest to the
    // largest, proposed to the view at the size it opened at (so that each proposal changes both
    // sides, as a drag of the window's corner does; a proposal that changes one side is a drag of
    // one edge, which the other side follows): the answer lies within the proposal, the view keeps
    // it, and it checks as itself. Scales that binary fractions do not hold exactly (1.1, 1.33,
    // 4 / 3, 1.4) are where a size taken to the editor's pixels and back can grow by a pixel.
    for (const auto scale : { 1.1f, 1.25f, 1.33f, 1.333333f, 1.4f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f, 3.0f })
    {
        SCOPED_TRACE ("host scale " + juce::String (scale).toStdString());
        ASSERT_NO_FATAL_FAILURE (makeInstance());
        auto view = openScaledViewOnScreen ({ scale, true });
        ASSERT_NE (view, nullptr);

        const auto opening = view->getSize();
        const auto smallest = view->checkSizeConstraint (size (1, 1));
        const auto largest = view->checkSizeConstraint (size (5000, 3000));
        int rows = 0, failingRows = 0;

        for (auto width = smallest.getWidth(); width <= largest.getWidth(); ++width)
        {
            const auto proposed = size (width, std::max (smallest.getHeight(), juce::roundToInt (width * 426.0 / 1040.0)));
            const auto answer = view->checkSizeConstraint (proposed);
            view->onSize (answer);
            const auto kept = view->getSize();
            const auto recheck = view->checkSizeConstraint (kept);
            view->onSize (opening);
            ++rows;

            if (answer.getWidth() > proposed.getWidth() || answer.getHeight() > proposed.getHeight() || kept != answer || recheck != kept)
            {
                if (++failingRows <= 5)
                    ADD_FAILURE() << "proposed " << describe (proposed) << ", answered " << describe (answer) << ", kept " << describe (kept)
                                  << ", which checks as " << describe (recheck);
            }
        }

        EXPECT_EQ (failingRows, 0) << failingRows << " of " << rows << " proposals";

        // The editor asks for nothing once the sweep has ended.
        view->clearResizeRequests();
        EditorView::dispatchMessages (settleMs);
        EXPECT_TRUE (view->getResizeRequests().isEmpty()) << "asked for " << describe (view->getResizeRequests());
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
        std::vector<int> dragUnderScale; // the widths a drag of the user's under that scale turns at, in order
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
        { "Width1040Through200", 1040, 2.0f, {}, false, false, 952, 1040 },
        { "Width1300Through200", 1300, 2.0f, {}, false, false, 952, 1300 },
        { "Width1300Through150", 1300, 1.5f, {}, false, false, 1269, 1300 },
        { "Width1040FitsUnder150", 1040, 1.5f, {}, false, false, 1040, 1040 },
        { "Width1300ClosedUnder200", 1300, 2.0f, {}, false, true, 952, 1300 },
        { "Width1300Through200HostAppliesLater", 1300, 2.0f, {}, true, false, 952, 1300 },
        { "Width1300Through150HostAppliesLater", 1300, 1.5f, {}, true, false, 1269, 1300 },
        { "DraggedTo900Under200", 1300, 2.0f, { 900 }, false, false, 900, 900 },
        { "DraggedTo900Under200ClosedThere", 1300, 2.0f, { 900 }, false, true, 900, 900 },
        // A drag that ends at the largest width, the width the display forced before it: the user's
        // choice now, kept back at scale 1.
        { "DraggedTo900AndBackToTheLargestUnder200", 1300, 2.0f, { 900, 952 }, false, false, 952, 952 },
        { "DraggedPastTheLargestUnder200ClosedThere", 1300, 2.0f, { 900, 1000 }, false, true, 952, 952 },
    };

    class HostedEditorScaleRoundTripOnDisplay : public HostedEditorSizeOnDisplay, public ::testing::WithParamInterface<ScaleRoundTrip>
    {
    };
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

    if (! trip.dragUnderScale.empty())
    {
        // First the user's width, clamped where the display holds less; then the user's drag of
        // the window's corner: moves of 8 of the editor's pixels, 33 ms apart, each size checked
        // and applied as a host that checks sizes does.
        const auto largest = view->checkSizeConstraint (size (5000, 3000));
        const auto user = hostSize (trip.userWidth, heightFor (trip.userWidth), trip.scale);
        ASSERT_TRUE (settlesAt (largest.getWidth() < user.getWidth() ? largest : user));

        constexpr int moveStep = 8, moveIntervalMs = 33;
        auto width = std::min (trip.userWidth, juce::roundToInt (largest.getWidth() / trip.scale));

        for (const auto turn : trip.dragUnderScale)
        {
            while (width != turn)
            {
                width = turn > width ? std::min (turn, width + moveStep) : std::max (turn, width - moveStep);
                view->onSize (view->checkSizeConstraint (hostSize (width, heightFor (width), trip.scale)));
                EditorView::dispatchMessages (moveIntervalMs);
                layOut();
            }
        }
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

    // The host's new view at its scale of 1, given before attach as a DAW gives it.
    auto reopened = openScaledViewOnScreen ({ 1.0f, true });
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getSize(), back) << "reopened";
}

INSTANTIATE_TEST_SUITE_P (Table, HostedEditorScaleRoundTripOnDisplay, ::testing::ValuesIn (scaleRoundTrips), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });
} // namespace qm::host::test

//==============================================================================
// A host that gives its scale once per view, before attach, and never again (Ardour 7 does), and
// keeps one edit controller for the instance, from which it opens every view: the scale it gave a
// view is the one the view shows, whatever scale the instance's last view had. The scale of the
// last view applies only to a view that the host gives none.

namespace qm::host::test
{
namespace
{
    struct ScaleOncePerView
    {
        const char* name;
        int userWidth; // chosen at 100 %
        float scale; // the host's scale for the next view
        int widthUnderScale; // the editor's width there, clamped where the display holds less
    };

    std::ostream& operator<< (std::ostream& os, const ScaleOncePerView& r)
    {
        return os << r.name;
    }

    // On the 1920 x 1080 test display the largest width is 1904 / 2 = 952 at 200 %,
    // 1904 / 1.5 = 1269 at 150 % and 1904 / 1.25 = 1523 at 125 %.
    const ScaleOncePerView scalesOncePerView[] {
        { "Width1040Then200", 1040, 2.0f, 952 },
        { "Width1300Then200", 1300, 2.0f, 952 },
        { "Width1040Then150", 1040, 1.5f, 1040 },
        { "Width1300Then150", 1300, 1.5f, 1269 },
        { "Width1040Then125", 1040, 1.25f, 1040 },
        { "Width1300Then125", 1300, 1.25f, 1300 },
    };

    class HostedEditorScaleOncePerViewOnDisplay : public HostedEditorSizeOnDisplay, public ::testing::WithParamInterface<ScaleOncePerView>
    {
    };

    /** The view's window has the editor's size, and the editor paints all of it: no pixel along
        the window's right or bottom edge shows the black that the view paints where the editor
        does not reach. Waits for the editor to paint; the pixels are read where the window lies
        wholly on the display, and written to build/screenshots/view-fill/NAME.png to look at. */
    void expectTheViewFilled (const EditorView& view, const juce::String& name)
    {
        const auto blackAtTheEdges = [] (const juce::Image& pixels)
        {
            int count = 0;

            for (int x = 0; x < pixels.getWidth(); ++x)
                count += pixels.getPixelAt (x, pixels.getHeight() - 1) == juce::Colours::black ? 1 : 0;

            for (int y = 0; y < pixels.getHeight(); ++y)
                count += pixels.getPixelAt (pixels.getWidth() - 1, y) == juce::Colours::black ? 1 : 0;

            return count;
        };

        std::optional<juce::Image> pixels;
        const auto filled = testsupport::runMessageLoopUntil ([&]
                                                              {
                                                                  pixels = view.grabViewWindow();
                                                                  return view.getViewWindowSize() == view.getSize()
                                                                         && (! pixels.has_value() || blackAtTheEdges (*pixels) == 0); },
                                                              5000);

        EXPECT_TRUE (filled) << name << ": the view's window is " << describe (view.getViewWindowSize()) << " around an editor of "
                             << describe (view.getSize())
                             << (pixels.has_value() ? ", " + std::to_string (blackAtTheEdges (*pixels)) + " black pixels along its right and bottom edges" : std::string());

        if (pixels.has_value())
        {
            const auto png = juce::File (QUILLMONT_SCREENSHOT_DIR).getChildFile ("view-fill").getChildFile (name + ".png");
            png.getParentDirectory().createDirectory();
            png.deleteFile();
            juce::FileOutputStream stream (png);
            juce::PNGImageFormat().writeImageToStream (*pixels, stream);
        }
    }
} // namespace

TEST_P (HostedEditorScaleOncePerViewOnDisplay, ANewViewShowsTheScaleTheHostGaveIt)
{
    const auto& row = GetParam();

    if (userAreaOfTheDisplay() != juce::Rectangle<int> (0, 0, 1920, 1080))
        GTEST_SKIP() << "the widths are those of the 1920 x 1080 display that scripts/test.sh provides";

    const auto userSize = size (row.userWidth, heightFor (row.userWidth));
    const auto settlesAt = [] (EditorView& view, Size expected)
    {
        return testsupport::runMessageLoopUntil ([&]
                                                 { return view.getSize() == expected && view.getWindowSize() == expected; });
    };

    {
        // The DAW at 100 %: the user's width.
        auto view = openScaledViewOnScreen ({ 1.0f, true });
        ASSERT_NE (view, nullptr);
        view->onSize (view->checkSizeConstraint (userSize));
        ASSERT_TRUE (waitUntilTheEditorKeepsItsSize (*view));
        ASSERT_EQ (view->getSize(), userSize);
    }

    {
        // The DAW at the larger scale, a new view.
        auto view = openScaledViewOnScreen ({ row.scale, true });
        ASSERT_NE (view, nullptr);
        const auto under = hostSize (row.widthUnderScale, heightFor (row.widthUnderScale), row.scale);
        EXPECT_TRUE (settlesAt (*view, under)) << "at the larger scale: " << describe (view->getSize()) << ", expected " << describe (under);
        expectTheViewFilled (*view, juce::String (row.name) + "AtTheLargerScale");
    }

    {
        // The DAW back at 100 %, a new view: the user's size.
        auto view = openScaledViewOnScreen ({ 1.0f, true });
        ASSERT_NE (view, nullptr);
        EXPECT_TRUE (settlesAt (*view, userSize)) << "back at 100 %: " << describe (view->getSize()) << ", expected " << describe (userSize);

        // Nothing more comes.
        view->clearResizeRequests();
        EditorView::dispatchMessages (settleMs);
        EXPECT_EQ (view->getSize(), userSize);
        EXPECT_TRUE (view->getResizeRequests().isEmpty()) << "asked for " << describe (view->getResizeRequests());
        expectTheViewFilled (*view, juce::String (row.name) + "BackAt100");
    }

    // A host that gives no scale: the last view's, 100 %.
    auto view = openViewOnScreen();
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (settlesAt (*view, userSize)) << "with no scale given: " << describe (view->getSize()) << ", expected " << describe (userSize);
}

INSTANTIATE_TEST_SUITE_P (Table, HostedEditorScaleOncePerViewOnDisplay, ::testing::ValuesIn (scalesOncePerView), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

//==============================================================================
// Whatever size the host gives the view and however the host answers the editor's requests, the
// view ends at a size the editor fills: its window has the editor's size, with no band of the
// view's own black beside the editor. A host that never applies the editor's requests (a window
// that does not shrink for its content) leaves its window larger; the view's window is still the
// editor's.

namespace
{
    struct ViewFill
    {
        const char* name;
        HostScale hostScale; // as the view opens
        std::function<void (EditorView&)> host; // what the host does to the view once it is on screen
        bool hostAppliesRequests; // false: the host never applies the sizes the view asks for
    };

    std::ostream& operator<< (std::ostream& os, const ViewFill& f)
    {
        return os << f.name;
    }

    void giveSize (EditorView& view, Size s)
    {
        view.setWindowSize (s);
        view.onSize (s);
    }

    const ViewFill viewFills[] {
        { "LargerThanTheLargestSize", { 1.0f, false }, [] (EditorView& v)
          { giveSize (v, size (2000, 819)); },
          true },
        { "LargerThanTheLargestSizeNeverApplied", { 1.0f, false }, [] (EditorView& v)
          { giveSize (v, size (2000, 819)); },
          false },
        { "OffTheRatio", { 1.0f, false }, [] (EditorView& v)
          { giveSize (v, size (1300, 600)); },
          true },
        { "OffTheRatioNeverApplied", { 1.0f, false }, [] (EditorView& v)
          { giveSize (v, size (1300, 600)); },
          false },
        // 1561 x 640 at 150 % holds 1040.7 x 426.7 of the editor's pixels.
        { "PartOfAHostPixelAt150", { 1.5f, true }, [] (EditorView& v)
          { giveSize (v, size (1561, 640)); },
          true },
        { "PartOfAHostPixelAt133NeverApplied", { 1.33f, true }, [] (EditorView& v)
          { giveSize (v, size (1385, 567)); },
          false },
        { "ScaledTo200OnScreen", { 1.0f, false }, [] (EditorView& v)
          { v.setContentScaleFactor (2.0f); },
          true },
        { "ScaledTo200OnScreenNeverApplied", { 1.0f, false }, [] (EditorView& v)
          { v.setContentScaleFactor (2.0f); },
          false },
        { "At200BeforeAttach", { 2.0f, true }, [] (EditorView&) {}, true },
        { "At200BeforeAttachThenBackTo100NeverApplied", { 2.0f, true }, [] (EditorView& v)
          { v.setContentScaleFactor (1.0f); },
          false },
    };

    class HostedEditorViewFillOnDisplay : public HostedEditorSizeOnDisplay, public ::testing::WithParamInterface<ViewFill>
    {
    };
} // namespace

TEST_P (HostedEditorViewFillOnDisplay, TheViewEndsAtASizeTheEditorFills)
{
    const auto& fill = GetParam();
    auto view = openScaledViewOnScreen (fill.hostScale);
    ASSERT_NE (view, nullptr);
    view->setResizesAppliedLater (! fill.hostAppliesRequests);

    fill.host (*view);
    EXPECT_TRUE (waitUntilTheEditorKeepsItsSize (*view)) << describe (view->getSize());
    expectTheViewFilled (*view, fill.name);
}

INSTANTIATE_TEST_SUITE_P (Table, HostedEditorViewFillOnDisplay, ::testing::ValuesIn (viewFills), [] (const auto& testCase)
                          { return std::string (testCase.param.name); });
} // namespace qm::host::test
