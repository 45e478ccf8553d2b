#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <deque>
#include <functional>
#include <vector>

/** Undo and redo of parameter edits as whole snapshots of every parameter's normalised value.

    Every completed change gesture that changed any value becomes one undo step; gestures may nest or
    overlap, and only the end of the outermost one compares values, so a preset load bracketed by
    beginGesture and endGesture is one step. Value changes without a gesture (host automation, state
    restores) are not recorded. Each stack keeps at most maxSteps snapshots, dropping the oldest.

    Message thread only; takes no lock. The stacks are not part of the plug-in state.
*/
class EditHistory : public juce::AudioProcessorParameter::Listener
{
public:
    static constexpr size_t maxSteps = 200;

    using Snapshot = std::vector<float>;

    /** Listens to every parameter the processor has now; parameters added later are not tracked. */
    explicit EditHistory (juce::AudioProcessor& processorToTrack);
    ~EditHistory() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    void beginGesture();
    void endGesture();

    /** Returns false, and calls nothing, when there is nothing to undo. */
    bool undo();
    /** Returns false, and calls nothing, when there is nothing to redo. */
    bool redo();

    /** Empties both stacks. */
    void clear();

    size_t getUndoCount() const noexcept { return undoStack.size(); }
    size_t getRedoCount() const noexcept { return redoStack.size(); }

    /** Called after every change of the stacks; may be empty. */
    std::function<void()> onChange;

private:
    Snapshot takeSnapshot() const;
    void pushUndo (Snapshot snapshot);
    void apply (const Snapshot& snapshot);
    void notifyChange();

    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::deque<Snapshot> undoStack, redoStack;
    Snapshot gestureSnapshot;
    int gestureDepth = 0;
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditHistory)
};
