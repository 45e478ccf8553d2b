#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace qm::host
{
/** The latency that the plug-in reports right now, asked through its VST3 audio-processor interface.

    JUCE's VST3 host updates the instance's own latency (getLatencySamples of the instance) only
    when the plug-in's restart notification has come through the host's message loop, which is
    after prepareToPlay has returned. This asks the plug-in directly, as hosts do after activating
    it. Falls back to the instance's own value for other formats. Message thread only.
*/
int queryLatencySamples (juce::AudioPluginInstance& instance);

/** Runs the host's message loop for the given time, delivering the plug-in's notifications
    (latency and parameter changes). Message thread only. */
void dispatchHostMessages (int milliseconds);

} // namespace qm::host
