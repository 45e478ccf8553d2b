#pragma once

#include "MessageLoop.h"
#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qmtest
{
/** Puts a component on the display in a window of its own and waits until the window system has
    mapped the window (the framework hears of that as the window coming to the front); false when
    that never happened. */
inline bool showOnDisplay (juce::Component& window, int styleFlags = 0)
{
    struct MapWatcher : public juce::ComponentListener
    {
        void componentBroughtToFront (juce::Component&) override { mapped = true; }
        bool mapped = false;
    };

    MapWatcher watcher;
    window.addComponentListener (&watcher);
    window.addToDesktop (styleFlags);
    window.setVisible (true);
    const auto mapped = testsupport::runMessageLoopUntil ([&watcher]
                                                          { return watcher.mapped; });
    window.removeComponentListener (&watcher);
    return mapped;
}

/** Shows a window on the display and gives it the keyboard focus, as clicking it would: true once the
    window system has focused it and the process is the active application (menus close at once
    otherwise). */
inline bool showFocusedOnDisplay (juce::Component& window)
{
    window.setTopLeftPosition (80, 80);
    window.addToDesktop (0);
    window.setVisible (true);
    window.getPeer()->grabFocus();
    window.grabKeyboardFocus();
    return testsupport::runMessageLoopUntil (
        [&window]
        {
            auto* peer = window.getPeer();
            return peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess();
        });
}

/** Prepares the processor as a host does: the rate and block size first, then prepareToPlay. */
inline void prepare (QuillmontAudioProcessor& processor, double sampleRate, int blockSize = 512)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

/** Sets a parameter by ID to a plain value as one complete gesture, the way a control does. */
inline void editParameter (QuillmontAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    parameter->endChangeGesture();
}

/** Sets a parameter's plain value without a gesture, as host automation does. */
inline void setParameter (QuillmontAudioProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Processes `seconds` of a stereo sine (the same on both channels unless `rightGain` differs). */
inline void processSine (QuillmontAudioProcessor& processor, float amplitude, double frequency, double seconds, float rightGain = 1.0f)
{
    constexpr int blockSize = 512;
    const auto rate = processor.getSampleRate();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto total = static_cast<int> (seconds * rate);

    for (int done = 0; done < total; done += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto v = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * (done + i) / rate));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v * rightGain);
        }

        processor.processBlock (buffer, midi);
    }
}
} // namespace qmtest
