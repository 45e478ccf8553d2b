#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // The message manager exists for the whole run, as it does in a host.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    return RUN_ALL_TESTS();
}
