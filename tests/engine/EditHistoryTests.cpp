/*
 * Tests the processor's edit history through its parameters. A fixture drags controls with begin,
 * set and end gesture calls, counts the history's onChange calls, and counts value notifications
 * per parameter index. Each test makes steps through gestures, bracketed sets or plain host-style
 * sets, then checks the undo and redo counts, the restored values, and which parameters an undo or
 * redo actually sets.
 */
#include "StateTestSupport.h"

using namespace qm::test;

namespace
{
/** A processor with its edit history, plus counters for the history's callback and for how often
    each parameter is set. */
class EditHistoryFixture : public ::testing::Test, private juce::AudioProcessorParameter::Listener
{
protected:
    EditHistoryFixture()
    {
        // Tests zero this counter after their setup drags, so the later asserts count only the
        // calls under test.
        history.onChange = [this]
        { ++changes; };

        for (auto* p : processor.getParameters())
            p->addListener (this);
    }

    ~EditHistoryFixture() override
    {
        for (auto* p : processor.getParameters())
            p->removeListener (this);
    }

    /** One drag on a control: gesture begin, a value, gesture end. */
    void drag (const char* id, float plain)
    {
        auto& p = parameter (processor, id);
        p.beginChangeGesture();
        // setValueNotifyingHost takes a normalised value, so the plain value goes through the
        // parameter's range first.
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        p.endChangeGesture();
    }

    float width() { return plainValue (processor, "Width 1"); }

    // processor is declared before history, so it is built first and the history reference binds
    // to a constructed processor.
    QuillmontAudioProcessor processor;
    EditHistory& history = processor.getEditHistory();
    int changes = 0;
    std::map<int, int> setsPerParameter;

private:
    // Counts every value notification by parameter index, whether it comes from a drag, a set
    // outside a gesture, or an undo or redo.
    void parameterValueChanged (int index, float) override { ++setsPerParameter[index]; }
    void parameterGestureChanged (int, bool) override {}
};

using EditHistoryEdges = EditHistoryFixture;
} // namespace

TEST_F (EditHistoryEdges, GestureWithoutChangeMakesNoStep)
{
    drag ("Width 1", 0.5f);
    ASSERT_TRUE (history.undo());
    ASSERT_EQ (history.getRedoCount(), 1u);
    changes = 0;

    auto& p = parameter (processor, "Width 2");
    p.beginChangeGesture();
    p.endChangeGesture();
    // Width 3 at 1.0 leaves its value as it was, so neither this gesture nor the empty Width 2 one
    // may push a step, drop the pending redo or fire onChange.
    drag ("Width 3", 1.0f); // already at its default

    EXPECT_EQ (history.getUndoCount(), 0u);
    EXPECT_EQ (history.getRedoCount(), 1u);
    EXPECT_EQ (changes, 0);
}

TEST_F (EditHistoryEdges, KeepsTheNewestTwoHundredSteps)
{
    // 201 gestures, each to a spread value of its own: 0.001, 0.002, ... 0.201.
    for (int step = 1; step <= 201; ++step)
        drag ("Spread 1", static_cast<float> (step) * 0.001f);

    // 201 gestures make 201 steps but only maxSteps are kept, so undoing everything stops after
    // gesture 1 and never reaches the default.
    EXPECT_EQ (history.getUndoCount(), EditHistory::maxSteps);

    while (history.undo())
    {
    }

    // The oldest snapshot (the default, 0) is gone: the earliest reachable state is after gesture 1.
    EXPECT_NEAR (plainValue (processor, "Spread 1"), 0.001f, 1.0e-6f);
    EXPECT_EQ (history.getRedoCount(), EditHistory::maxSteps);
}

TEST_F (EditHistoryEdges, NewStepAfterUndoEmptiesRedo)
{
    drag ("Width 1", 0.5f);
    drag ("Width 1", 0.25f);
    ASSERT_TRUE (history.undo());
    ASSERT_EQ (history.getRedoCount(), 1u);

    // This drag becomes the second undo step on top of the first drag; the undone 0.25 step is
    // dropped from redo.
    drag ("Width 2", 0.75f);

    EXPECT_EQ (history.getRedoCount(), 0u);
    EXPECT_EQ (history.getUndoCount(), 2u);
    EXPECT_FALSE (history.redo());
}

TEST_F (EditHistoryEdges, UndoRedoRestoreAndSetOnlyWhatDiffers)
{
    drag ("Width 1", 0.5f);
    drag ("Freq 3", 1200.0f);
    setsPerParameter.clear();
    changes = 0;

    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (width(), 0.5f);
    EXPECT_FLOAT_EQ (plainValue (processor, "Freq 3"), 1000.0f);
    // Only Freq 3 differs between the two snapshots, so undo sets that one parameter once and
    // leaves Width 1 alone.
    EXPECT_EQ (setsPerParameter, (std::map<int, int> { { qm::crossoverFirstIndex + 1, 1 } }));

    setsPerParameter.clear();
    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (plainValue (processor, "Freq 3"), 1200.0f);
    EXPECT_FLOAT_EQ (width(), 0.5f);
    EXPECT_EQ (setsPerParameter, (std::map<int, int> { { qm::crossoverFirstIndex + 1, 1 } }));
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (history.getUndoCount(), 2u);
    EXPECT_EQ (history.getRedoCount(), 0u);
}

TEST_F (EditHistoryEdges, EmptyStacksDoNothing)
{
    EXPECT_FALSE (history.undo());
    EXPECT_FALSE (history.redo());
    EXPECT_EQ (changes, 0);
    EXPECT_TRUE (setsPerParameter.empty());
}

TEST_F (EditHistoryEdges, HostAutomationIsNotRecordedButKeptForRedo)
{
    drag ("Width 1", 0.5f);
    // These sets come outside any gesture, so they record no step; undo still saves them as the
    // state that redo returns to.
    setPlainValue (processor, "Width 1", 0.3f);
    setPlainValue (processor, "Spread 2", 0.4f);
    EXPECT_EQ (history.getUndoCount(), 1u);

    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (width(), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "Spread 2"), 0.0f);

    ASSERT_TRUE (history.redo());
    EXPECT_FLOAT_EQ (width(), 0.3f);
    EXPECT_FLOAT_EQ (plainValue (processor, "Spread 2"), 0.4f);
}

TEST_F (EditHistoryEdges, OverlappingGesturesFormOneStep)
{
    auto& a = parameter (processor, "Width 1");
    auto& b = parameter (processor, "Width 2");

    a.beginChangeGesture();
    a.setValueNotifyingHost (0.2f);
    b.beginChangeGesture();
    b.setValueNotifyingHost (0.3f);
    b.endChangeGesture();
    EXPECT_EQ (history.getUndoCount(), 0u);
    // Only the outer gesture's end closes the group, so both parameters' changes form one step.
    a.endChangeGesture();

    EXPECT_EQ (history.getUndoCount(), 1u);
    EXPECT_EQ (changes, 1);

    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (a.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (b.getValue(), 1.0f);
}

TEST_F (EditHistoryEdges, BracketedLoadOfTenParametersIsOneStep)
{
    // Brackets many sets made outside any drag into a single undo step.
    history.beginGesture();

    for (int band = 0; band < qm::numBands; ++band)
    {
        setPlainValue (processor, qm::ParameterIds::width[band], 0.5f);
        setPlainValue (processor, qm::ParameterIds::spread[band], 0.5f);
    }

    setPlainValue (processor, "Freq 2", 150.0f);
    setPlainValue (processor, "Master Width", 0.8f);
    history.endGesture();

    ASSERT_EQ (history.getUndoCount(), 1u);
    ASSERT_TRUE (history.undo());

    for (int i = 0; i < qm::numParameters; ++i)
    {
        auto* p = processor.getParameters()[i];
        EXPECT_FLOAT_EQ (p->getValue(), p->getDefaultValue()) << QuillmontAudioProcessor::getParameterIDs()[i];
    }
}

TEST_F (EditHistoryEdges, UnbalancedEndAndClear)
{
    // An end with no matching begin records no step and fires no callback.
    history.endGesture();
    EXPECT_EQ (changes, 0);

    drag ("Width 1", 0.5f);
    drag ("Width 1", 0.6f);
    ASSERT_TRUE (history.undo());
    changes = 0;

    // clear empties both stacks and fires onChange once, but keeps the current values, so Width 1
    // stays at 0.5.
    history.clear();

    EXPECT_EQ (history.getUndoCount(), 0u);
    EXPECT_EQ (history.getRedoCount(), 0u);
    EXPECT_EQ (changes, 1);
    EXPECT_FLOAT_EQ (width(), 0.5f);
}

TEST_F (EditHistoryEdges, NotChangedByAStateRestore)
{
    drag ("Width 1", 0.5f);
    const auto saved = hostState (processor);
    drag ("Width 1", 0.2f);

    // A state restore sets the values but records no step and keeps both earlier steps.
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_FLOAT_EQ (width(), 0.5f);
    EXPECT_EQ (history.getUndoCount(), 2u);
}
