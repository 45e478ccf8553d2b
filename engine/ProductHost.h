#pragma once

#include "AnalysisFeeds.h"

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

    /** The analysis rings of the input and output; the caller switches each on and off through its
        `active` flag. */
    virtual qm::ScopeBuffer& getInputScope() = 0;
    virtual qm::ScopeBuffer& getOutputScope() = 0;
    virtual qm::PeakMeter& getInputPeakMeter() = 0;
    virtual qm::PeakMeter& getOutputPeakMeter() = 0;
    /** Whether the output clipped since the previous call; clears the indicator. */
    virtual bool takeClipIndicator() = 0;

    /** The editor frame writes its width here on every resize, so a reopened editor keeps its size. */
    int lastEditorWidth = 1040;
};
