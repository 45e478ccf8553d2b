// The default preset that a new instance of the built bundle starts with.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    TEST (HostedPluginPreset, NewInstanceReportsTheBasicPreset)
    {
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        const std::pair<const char*, const char*> expected[] {
            { "Band 1 Spread", "0 %" },
            { "Band 2 Spread", "15 %" },
            { "Band 3 Spread", "30 %" },
            { "Band 4 Spread", "35 %" },
            { "Spread Mono Below", "150 Hz" },
            { "Crossover 1", "200 Hz" },
            { "Crossover High Quality", "Off" },
        };

        for (const auto& [name, text] : expected)
            EXPECT_EQ (parameterNamed (*instance, name).getCurrentValueAsText(), text) << name;
    }
} // namespace
} // namespace qm::host::test
