#include "CrossoverStrip.h"

#include "ProductHost.h"

namespace qm::ui
{
CrossoverStrip::CrossoverStrip (ProductHost& productHost, juce::AudioProcessorValueTreeState& parameterTree) :
    host (productHost),
    parameters (parameterTree)
{
    setTitle ("Crossover");
}

CrossoverStrip::~CrossoverStrip() = default;

void CrossoverStrip::update()
{
}
} // namespace qm::ui
