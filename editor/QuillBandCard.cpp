#include "QuillBandCard.h"

namespace qm::ui
{
QuillBandCard::QuillBandCard (juce::AudioProcessorValueTreeState& parameterTree, int band) :
    parameters (parameterTree),
    bandIndex (band)
{
    setTitle ("Band " + juce::String (band + 1));
}

QuillBandCard::~QuillBandCard() = default;

void QuillBandCard::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    repaint();
}
} // namespace qm::ui
