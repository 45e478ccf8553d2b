/*
 * Turns parameter gestures into undo steps that hold whole snapshots of every parameter's value.
 * The outermost beginGesture takes a snapshot. The matching endGesture pushes that snapshot as an
 * undo step if the values changed, and empties the redo stack. Undo and redo move the current
 * snapshot onto the opposite stack and apply the target. While a target is applied, `applying` is
 * set so that the gestures this causes are ignored.
 */
#include "EditHistory.h"

namespace
{
/** Exact comparison in which a NaN differs from everything, itself included. */
bool sameSnapshot (const EditHistory::Snapshot& a, const EditHistory::Snapshot& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (! (a[i] == b[i]))
            return false;

    return true;
}
} // namespace

EditHistory::EditHistory (juce::AudioProcessor& processorToTrack) :
    parameters (processorToTrack.getParameters())
{
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void EditHistory::parameterValueChanged (int, float)
{
}

void EditHistory::parameterGestureChanged (int, bool gestureIsStarting)
{
    // These are gestures triggered by apply setting values, and they must not become new steps.
    if (applying)
        return;

    if (gestureIsStarting)
        beginGesture();
    else
        endGesture();
}

void EditHistory::beginGesture()
{
    if (applying)
        return;

    // Only the outermost begin takes a snapshot. Nested begins just raise the depth.
    if (gestureDepth++ == 0)
        gestureSnapshot = takeSnapshot();
}

void EditHistory::endGesture()
{
    // An end without a matching begin is ignored, so the depth never goes below zero.
    if (applying || gestureDepth == 0)
        return;

    if (--gestureDepth > 0)
        return;

    // A gesture that left every value unchanged adds no step and leaves the redo stack intact.
    if (! sameSnapshot (takeSnapshot(), gestureSnapshot))
    {
        pushUndo (std::move (gestureSnapshot));
        redoStack.clear();
        notifyChange();
    }

    gestureSnapshot.clear();
}

bool EditHistory::undo()
{
    if (undoStack.empty())
        return false;

    // The current state goes onto the redo stack first, which is trimmed to maxSteps by dropping
    // its oldest entry.
    redoStack.push_back (takeSnapshot());

    while (redoStack.size() > maxSteps)
        redoStack.pop_front();

    const auto target = std::move (undoStack.back());
    undoStack.pop_back();
    apply (target);
    notifyChange();
    return true;
}

bool EditHistory::redo()
{
    if (redoStack.empty())
        return false;

    // Unlike a new edit, this does not empty the redo stack, so further redos stay available.
    pushUndo (takeSnapshot());

    const auto target = std::move (redoStack.back());
    redoStack.pop_back();
    apply (target);
    notifyChange();
    return true;
}

void EditHistory::clear()
{
    undoStack.clear();
    redoStack.clear();
    notifyChange();
}

EditHistory::Snapshot EditHistory::takeSnapshot() const
{
    Snapshot snapshot;
    snapshot.reserve (static_cast<size_t> (parameters.size()));

    for (auto* parameter : parameters)
        snapshot.push_back (parameter->getValue());

    return snapshot;
}

void EditHistory::pushUndo (Snapshot snapshot)
{
    undoStack.push_back (std::move (snapshot));

    while (undoStack.size() > maxSteps)
        undoStack.pop_front();
}

void EditHistory::apply (const Snapshot& snapshot)
{
    // A snapshot whose size differs from the parameter count is not applied at all.
    if (snapshot.size() != static_cast<size_t> (parameters.size()))
        return;

    // The setter restores the previous value of `applying` when apply returns.
    const juce::ScopedValueSetter<bool> applyingScope (applying, true);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto value = snapshot[static_cast<size_t> (i)];

        // Only values that differ are set, so unchanged parameters send no host notification.
        if (! (parameters[i]->getValue() == value))
            parameters[i]->setValueNotifyingHost (value);
    }
}

void EditHistory::notifyChange()
{
    if (onChange != nullptr)
        onChange();
}
