#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the editor frame, the product editor and the preset manager reach the processor through.

    Operations are listed in slot order; every one is called on the message thread.
*/
class ProductHost
{
public:
    virtual ~ProductHost() = default;

    virtual juce::AudioProcessor& getProcessor() = 0;
    virtual juce::AudioProcessorValueTreeState& getValueTreeState() = 0;

    /** The editor frame writes its width here on every resize, so a reopened editor keeps its size. */
    int lastEditorWidth = 1040;
};
