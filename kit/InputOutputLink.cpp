/*
 * Moves the output gain opposite to the input gain while the link switch is on.
 * parameterGestureChanged counts nested input gestures and opens one output gesture with the
 * outermost of them. parameterValueChanged then subtracts each input change, in plain units, from
 * the output. Both callbacks ignore calls made off the message thread.
 */
#include "InputOutputLink.h"

namespace mw::ui
{
namespace
{
    bool onMessageThread()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager != nullptr && messageManager->isThisTheMessageThread();
    }

    float plainValue (const juce::RangedAudioParameter& parameter)
    {
        // getValue is normalised, and this turns it back into the parameter's own units.
        return parameter.convertFrom0to1 (parameter.getValue());
    }
} // namespace

InputOutputLink::InputOutputLink (juce::AudioProcessorValueTreeState& parameters) :
    input (parameters.getParameter (inputGainId)),
    output (parameters.getParameter (outputGainId)),
    link (parameters.getParameter (linkId))
{
    jassert (input != nullptr && output != nullptr && link != nullptr);
    input->addListener (this);
}

InputOutputLink::~InputOutputLink()
{
    input->removeListener (this);

    if (outputGestureOpen)
        output->endChangeGesture();
}

void InputOutputLink::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (! onMessageThread())
        return;

    if (gestureIsStarting)
    {
        // Every starting gesture resets the reference, so the next change is measured from where
        // this gesture began.
        lastInputDb = plainValue (*input);

        // Only the outermost start reads the switch, so toggling it in the middle of a gesture
        // takes effect with the next outermost gesture.
        if (inputGestureDepth++ == 0 && link->getValue() >= 0.5f)
        {
            output->beginChangeGesture();
            outputGestureOpen = true;
        }

        return;
    }

    // An end without a start seen here (the link was made during a gesture) closes nothing.
    if (inputGestureDepth == 0 || --inputGestureDepth > 0)
        return;

    if (outputGestureOpen)
    {
        outputGestureOpen = false;
        output->endChangeGesture();
    }
}

void InputOutputLink::parameterValueChanged (int, float newValue)
{
    if (! onMessageThread() || inputGestureDepth == 0 || ! outputGestureOpen || updating)
        return;

    const auto db = input->convertFrom0to1 (newValue);
    const auto delta = db - lastInputDb;
    lastInputDb = db;

    if (juce::approximatelyEqual (delta, 0.0f))
        return;

    const auto& range = output->getNormalisableRange();
    // Example: the input moves from -6 to -3, so delta is 3, and an output at -2 becomes -5,
    // limited to the output's range.
    const auto target = juce::jlimit (range.start, range.end, plainValue (*output) - delta);

    const juce::ScopedValueSetter<bool> writing (updating, true);
    output->setValueNotifyingHost (output->convertTo0to1 (target));
}
} // namespace mw::ui
