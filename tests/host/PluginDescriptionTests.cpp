// The built bundle as a VST3 host sees it: its classes, identity, buses and the 38 parameters.
#include "ExpectedParameters.h"
#include "HostTestSupport.h"
#include "host/ParameterValues.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    // Reads the loaded module's description without creating an instance. Name and maker must
    // match exactly, while the category only has to contain "Fx" and "Spatial" as substrings, so
    // further category words alongside them still pass.
    TEST (HostedPluginDescription, NamesTheProductAndItsMaker)
    {
        auto& module = getModule();
        // ASSERT stops the test here and prints the loader's error, so no description of a module
        // that failed to load is read.
        ASSERT_TRUE (module.isLoaded()) << module.getError();

        const auto& description = module.getDescription();
        EXPECT_EQ (description.name, "Quillmont");
        EXPECT_EQ (description.manufacturerName, "Kelo Vanta");
        // The project's version, which the build states in one place.
        EXPECT_EQ (description.version, QUILLMONT_VERSION_STRING);
        EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
        EXPECT_TRUE (description.category.contains ("Spatial")) << description.category;
        EXPECT_FALSE (description.isInstrument);
    }

    TEST (HostedPluginDescription, FactoryRegistersTheAudioModuleAndItsController)
    {
        auto instance = createInstance(); // keeps the module in memory while the factory is read
        ASSERT_NE (instance, nullptr);

        const auto classes = getModule().getFactoryClasses();
        const auto hasClass = [&] (const juce::String& category)
        {
            // One factory entry must match all six fields together. An entry with the right
            // category but another vendor or version does not count. Unlike the description's
            // category, subCategories is compared exactly.
            return std::any_of (classes.begin(), classes.end(), [&] (const FactoryClass& c)
                                { return c.category == category && c.name == "Quillmont" && c.vendor == "Kelo Vanta"
                                         && c.version == QUILLMONT_VERSION_STRING && c.subCategories == "Fx|Spatial"; });
        };

        EXPECT_TRUE (hasClass ("Audio Module Class"));
        EXPECT_TRUE (hasClass ("Component Controller Class"));
    }

    TEST (HostedPluginDescription, StereoBusesNoMidiNoLatencyInStandardModes)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
        EXPECT_FALSE (instance->acceptsMidi());
        EXPECT_FALSE (instance->producesMidi());

        // Latency is read only after prepareToPlay at 48 kHz with 512-sample blocks, since a JUCE
        // plug-in may set it there; releaseResources then undoes the preparation.
        instance->prepareToPlay (48000.0, 512);
        EXPECT_EQ (instance->getLatencySamples(), 0);
        instance->releaseResources();
    }

    TEST (HostedPluginDescription, BypassIsTheHostBypassParameter)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        auto* bypass = instance->getBypassParameter();
        ASSERT_NE (bypass, nullptr);
        EXPECT_EQ (bypass->getName (1024), "Bypass");
        // Index 0 makes the host bypass the first entry of the parameter list that the next test
        // walks.
        EXPECT_EQ (bypass->getParameterIndex(), 0);
    }

    //==============================================================================
    TEST (HostedPluginParameters, HostListsThe38ParametersInOrderWithNamesAndDefaultTexts)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        const auto& parameters = instance->getParameters();
        // ASSERT rather than EXPECT, because the loop below indexes the expected table by the
        // host's count and would read past its end if the plug-in had more parameters.
        ASSERT_EQ (parameters.size(), qm::expected::numParameters);

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& row = qm::expected::parameters[i];
            auto* parameter = parameters[i];
            // Each failure inside the loop is tagged with the expected row's name, so a mismatch
            // points at its parameter.
            SCOPED_TRACE (row.name);

            EXPECT_EQ (parameter->getName (1024), row.name);
            // The text is taken at the parameter's default value rather than its current one, so
            // it compares the declared default whatever the instance holds.
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 1024), row.defaultText);
            EXPECT_TRUE (parameter->isAutomatable());
            // The ID reaches the same parameter through the VST3 parameter number.
            EXPECT_EQ (findParameter (*instance, row.id), parameter);
        }
    }
} // namespace
} // namespace qm::host::test
