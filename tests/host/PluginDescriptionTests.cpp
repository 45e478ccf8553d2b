// The built bundle as a VST3 host sees it: its classes, identity, buses and the 38 parameters.
#include "HostTestSupport.h"
#include "host/ParameterValues.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    TEST (HostedPluginDescription, NamesTheProductAndItsMaker)
    {
        auto& module = getModule();
        ASSERT_TRUE (module.isLoaded()) << module.getError();

        const auto& description = module.getDescription();
        EXPECT_EQ (description.name, "Quillmont");
        EXPECT_EQ (description.manufacturerName, "Kelo Vanta");
        EXPECT_EQ (description.version, QUILLMONT_VERSION_STRING);
        EXPECT_EQ (description.version, "1.0.1");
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
            return std::any_of (classes.begin(), classes.end(), [&] (const FactoryClass& c)
                                { return c.category == category && c.name == "Quillmont" && c.vendor == "Kelo Vanta"
                                         && c.version == "1.0.1" && c.subCategories == "Fx|Spatial"; });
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
        EXPECT_EQ (bypass->getParameterIndex(), 0);
    }

    //==============================================================================
    struct ParameterRow
    {
        const char* id;
        const char* name;
        const char* defaultText;
    };

    // Host order, with the texts of the default values.
    constexpr ParameterRow parameterTable[] {
        { "Bypass", "Bypass", "Enabled" },
        { "Master Gain (Pre)", "Input", "0.0 dB" },
        { "MasterGain (Post)", "Output", "0.0 dB" },
        { "IO Link", "Input/Output Link", "Off" },
        { "Freq 2", "Crossover 1", "200 Hz" },
        { "Freq 3", "Crossover 2", "1.00 kHz" },
        { "Freq 4", "Crossover 3", "5.00 kHz" },
        { "Band Gain (Post) 1", "Band 1 Level", "0.0 dB" },
        { "Band Gain (Post) 2", "Band 2 Level", "0.0 dB" },
        { "Band Gain (Post) 3", "Band 3 Level", "0.0 dB" },
        { "Band Gain (Post) 4", "Band 4 Level", "0.0 dB" },
        { "Width 1", "Band 1 Width", "100 %" },
        { "Width 2", "Band 2 Width", "100 %" },
        { "Width 3", "Band 3 Width", "100 %" },
        { "Width 4", "Band 4 Width", "100 %" },
        { "Spread 1", "Band 1 Spread", "0 %" },
        { "Spread 2", "Band 2 Spread", "0 %" },
        { "Spread 3", "Band 3 Spread", "0 %" },
        { "Spread 4", "Band 4 Spread", "0 %" },
        { "Band Solo 1", "Band 1 Solo", "Off" },
        { "Band Solo 2", "Band 2 Solo", "Off" },
        { "Band Solo 3", "Band 3 Solo", "Off" },
        { "Band Solo 4", "Band 4 Solo", "Off" },
        { "Band Mute 1", "Band 1 Mute", "Off" },
        { "Band Mute 2", "Band 2 Mute", "Off" },
        { "Band Mute 3", "Band 3 Mute", "Off" },
        { "Band Mute 4", "Band 4 Mute", "Off" },
        { "Band Bypass 1", "Band 1 Bypass", "Off" },
        { "Band Bypass 2", "Band 2 Bypass", "Off" },
        { "Band Bypass 3", "Band 3 Bypass", "Off" },
        { "Band Bypass 4", "Band 4 Bypass", "Off" },
        { "Mono Below", "Spread Mono Below", "120 Hz" },
        { "Source Mono Below", "Source Mono Below", "Off" },
        { "Spread Amount", "Spread Amount", "100 %" },
        { "Master Width", "Master Width", "100 %" },
        { "Spread HQ", "Spread High Quality", "Off" },
        { "Crossover HQ", "Crossover High Quality", "Off" },
        { "Limiter", "Output Limiter", "On" },
    };

    TEST (HostedPluginParameters, HostListsThe38ParametersInOrderWithNamesAndDefaultTexts)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        const auto& parameters = instance->getParameters();
        ASSERT_EQ (parameters.size(), static_cast<int> (std::size (parameterTable)));

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& row = parameterTable[i];
            auto* parameter = parameters[i];
            SCOPED_TRACE (row.name);

            EXPECT_EQ (parameter->getName (1024), row.name);
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 1024), row.defaultText);
            EXPECT_TRUE (parameter->isAutomatable());
            // The ID reaches the same parameter through the VST3 parameter number.
            EXPECT_EQ (findParameter (*instance, row.id), parameter);
        }
    }
} // namespace
} // namespace qm::host::test
