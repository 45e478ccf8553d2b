#include "GestureCounter.h"
#include "InputOutputLink.h"
#include "KitTestSupport.h"
#include "Knob.h"

#include <thread>

using kittest::GestureCounter;
using kittest::plain;
using kittest::setPlain;
namespace ids = qm::ParameterIds;

namespace
{
constexpr float dbTolerance = 1.0e-4f;

struct LinkFixture : kittest::ProcessorFixture
{
    juce::RangedAudioParameter& input = parameter (ids::inputGain);
    juce::RangedAudioParameter& output = parameter (ids::outputGain);
    juce::RangedAudioParameter& linkSwitch = parameter (ids::ioLink);
    std::unique_ptr<mw::ui::InputOutputLink> link = std::make_unique<mw::ui::InputOutputLink> (processor.getValueTreeState());

    void setLinkOn (bool on) { linkSwitch.setValueNotifyingHost (on ? 1.0f : 0.0f); }
};

//==============================================================================
struct DragCase
{
    const char* name;
    float outputAtStart;
    std::vector<float> inputSteps;
    std::vector<float> outputAfterEachStep;
};

class LinkedDragTest : public LinkFixture, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P (LinkedDragTest, OutputMovesAgainstTheInputAndOneUndoRestoresBoth)
{
    const auto& c = GetParam();
    setLinkOn (true);
    setPlain (output, c.outputAtStart);
    history.clear();

    input.beginChangeGesture();

    for (size_t i = 0; i < c.inputSteps.size(); ++i)
    {
        setPlain (input, c.inputSteps[i]);
        EXPECT_NEAR (plain (output), c.outputAfterEachStep[i], dbTolerance) << "step " << i;
    }

    input.endChangeGesture();

    ASSERT_EQ (history.getUndoCount(), 1u);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (plain (input), 0.0f, dbTolerance);
    EXPECT_NEAR (plain (output), c.outputAtStart, dbTolerance);
}

INSTANTIATE_TEST_SUITE_P (
    Drags,
    LinkedDragTest,
    ::testing::Values (DragCase { "InputUpThreeDb", 0.0f, { 1.0f, 2.0f, 3.0f }, { -1.0f, -2.0f, -3.0f } },
                       DragCase { "InputDown", 0.0f, { -2.5f, -6.0f }, { 2.5f, 6.0f } },
                       DragCase { "StopsAtTheBottom", -18.0f, { 1.0f, 2.0f, 5.0f }, { -19.0f, -20.0f, -20.0f } },
                       DragCase { "StopsAtTheTop", 19.0f, { -3.0f, -20.0f }, { 20.0f, 20.0f } },
                       // The overshoot past the end is not remembered: reversing moves straight back.
                       DragCase { "ReversesFromTheEnd", -18.0f, { 5.0f, 3.0f }, { -20.0f, -18.0f } },
                       DragCase { "AValueEqualToTheLastMovesNothing", -4.0f, { 0.0f, 1.5f, 1.5f }, { -4.0f, -5.5f, -5.5f } }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });

//==============================================================================
TEST_F (LinkFixture, TheSwitchIsReadWhenTheInputGestureStarts)
{
    // Off at the start: switching it on during the drag has no effect until the next drag.
    setLinkOn (false);
    input.beginChangeGesture();
    setPlain (input, 2.0f);
    setLinkOn (true);
    setPlain (input, 4.0f);
    input.endChangeGesture();
    EXPECT_NEAR (plain (output), 0.0f, dbTolerance);

    // On at the start: switching it off during the drag lets the output follow until the drag ends.
    input.beginChangeGesture();
    setPlain (input, 5.0f);
    setLinkOn (false);
    setPlain (input, 7.0f);
    input.endChangeGesture();
    EXPECT_NEAR (plain (output), -3.0f, dbTolerance);

    input.beginChangeGesture();
    setPlain (input, 9.0f);
    input.endChangeGesture();
    EXPECT_NEAR (plain (output), -3.0f, dbTolerance);
}

TEST_F (LinkFixture, ChangesWithoutAnEditorGestureLeaveTheOutputAlone)
{
    setLinkOn (true);
    GestureCounter outputGestures (output);

    // Host automation.
    setPlain (input, 6.0f);
    EXPECT_NEAR (plain (output), 0.0f, dbTolerance);

    // A preset load: both gains come from the preset, the output is not moved again by the link.
    {
        QuillmontAudioProcessor source;
        setPlain (*source.getValueTreeState().getParameter (ids::inputGain), -5.0f);
        setPlain (*source.getValueTreeState().getParameter (ids::outputGain), -2.0f);
        source.getValueTreeState().getParameter (ids::ioLink)->setValueNotifyingHost (1.0f);
        juce::MemoryBlock blob;
        source.getPresetState (blob);
        processor.setPresetState (blob.getData(), static_cast<int> (blob.getSize()));
    }
    EXPECT_NEAR (plain (input), -5.0f, dbTolerance);
    EXPECT_NEAR (plain (output), -2.0f, dbTolerance);

    // An undo of a linked drag restores the snapshot exactly, without the link adding to it.
    history.clear();
    input.beginChangeGesture();
    setPlain (input, 1.0f);
    input.endChangeGesture();
    EXPECT_NEAR (plain (output), -8.0f, dbTolerance);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (plain (input), -5.0f, dbTolerance);
    EXPECT_NEAR (plain (output), -2.0f, dbTolerance);

    // Automation from another thread during a drag: the link acts on the message thread only.
    input.beginChangeGesture();
    std::thread automation ([this]
                            { setPlain (input, 10.0f); });
    automation.join();
    EXPECT_NEAR (plain (output), -2.0f, dbTolerance);
    input.endChangeGesture();

    EXPECT_EQ (outputGestures.open(), 0);
}

TEST_F (LinkFixture, OverlappingInputGesturesOpenTheOutputGestureOnce)
{
    setLinkOn (true);
    history.clear();
    GestureCounter outputGestures (output);

    // A value typed into the field while the knob is dragged: the field's gesture encloses the drag.
    input.beginChangeGesture();
    input.beginChangeGesture();
    setPlain (input, 2.0f);
    input.endChangeGesture();
    EXPECT_EQ (outputGestures.open(), 1);
    setPlain (input, 3.0f);
    input.endChangeGesture();

    EXPECT_EQ (outputGestures.begins, 1);
    EXPECT_EQ (outputGestures.open(), 0);
    EXPECT_NEAR (plain (output), -3.0f, dbTolerance);

    // Gestures that overlap without nesting: the output follows until the last one ends.
    input.beginChangeGesture();
    input.beginChangeGesture();
    input.endChangeGesture();
    setPlain (input, 4.0f);
    input.endChangeGesture();
    EXPECT_NEAR (plain (output), -4.0f, dbTolerance);
    EXPECT_EQ (outputGestures.open(), 0);

    // The history left every gesture: both edits are steps, and undo restores each.
    ASSERT_EQ (history.getUndoCount(), 2u);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (plain (input), 3.0f, dbTolerance);
    EXPECT_NEAR (plain (output), -3.0f, dbTolerance);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (plain (input), 0.0f, dbTolerance);
    EXPECT_NEAR (plain (output), 0.0f, dbTolerance);
}

TEST_F (LinkFixture, DestroyedDuringADragItEndsTheOutputGesture)
{
    setLinkOn (true);
    history.clear();
    GestureCounter outputGestures (output);

    input.beginChangeGesture();
    setPlain (input, 3.0f);
    link.reset();
    EXPECT_EQ (outputGestures.open(), 0);

    // Without the link the output stays; the drag still ends as one step.
    setPlain (input, 5.0f);
    input.endChangeGesture();
    EXPECT_NEAR (plain (output), -3.0f, dbTolerance);
    ASSERT_EQ (history.getUndoCount(), 1u);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (plain (input), 0.0f, dbTolerance);
    EXPECT_NEAR (plain (output), 0.0f, dbTolerance);
}

TEST_F (LinkFixture, MadeDuringADragItWaitsForTheNextOne)
{
    setLinkOn (true);
    link.reset();
    GestureCounter outputGestures (output);

    input.beginChangeGesture();
    link = std::make_unique<mw::ui::InputOutputLink> (processor.getValueTreeState());
    setPlain (input, 2.0f);
    input.endChangeGesture();
    EXPECT_NEAR (plain (output), 0.0f, dbTolerance);
    EXPECT_EQ (outputGestures.ends, 0);

    input.beginChangeGesture();
    setPlain (input, 3.0f);
    input.endChangeGesture();
    EXPECT_NEAR (plain (output), -1.0f, dbTolerance);
}
TEST_F (LinkFixture, DragsAndResetsOfTheInputKnobMoveTheOutput)
{
    setLinkOn (true);
    history.clear();
    mw::ui::Knob knob (input, "Input gain", juce::Colours::cyan, true);
    knob.setSize (56, 56);

    // 200 pixels sweep the 40 dB range: 15 pixels up are +3 dB.
    const juce::Point<float> start (28.0f, 40.0f), end (28.0f, 25.0f);
    knob.mouseDown (kittest::makeMouseEvent (knob, start));
    knob.mouseDrag (kittest::makeMouseEvent (knob, end, {}, 1, start, true));
    knob.mouseUp (kittest::makeMouseEvent (knob, end, {}, 1, start, true));
    EXPECT_NEAR (plain (input), 3.0f, dbTolerance);
    EXPECT_NEAR (plain (output), -3.0f, dbTolerance);

    // A double-click reset is a gesture of its own: the output moves back by the same 3 dB.
    knob.mouseDoubleClick (kittest::makeMouseEvent (knob, start, {}, 2));
    EXPECT_NEAR (plain (input), 0.0f, dbTolerance);
    EXPECT_NEAR (plain (output), 0.0f, dbTolerance);

    ASSERT_EQ (history.getUndoCount(), 2u);
    ASSERT_TRUE (history.undo());
    EXPECT_NEAR (plain (input), 3.0f, dbTolerance);
    EXPECT_NEAR (plain (output), -3.0f, dbTolerance);
}
} // namespace
