#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
/** Gives this test process a home of its own inside the scratch home that CTest hands every test,
    so that tests running in parallel processes never share a preferences or presets file. */
juce::File makePrivateHome()
{
    const char* sharedHome = std::getenv ("HOME");
    const juce::File base (sharedHome != nullptr && *sharedHome == '/' ? juce::String (sharedHome) : juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    const auto home = base.getChildFile ("process-" + juce::String (static_cast<int> (::getpid())));
    home.createDirectory();

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    const auto privateHome = makePrivateHome();
    int result = 0;

#if QUILLMONT_TESTS_START_THE_FRAMEWORK
    // These tests start and shut down the framework themselves, as a host loads and unloads a plug-in.
    result = RUN_ALL_TESTS();
#else
    {
        // The message manager exists for the whole run, as it does in a host.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }
#endif

    privateHome.deleteRecursively();
    return result;
}
