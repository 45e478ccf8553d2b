// prepareToPlay on the host's thread and the latency timer on the plug-in's own message thread both
// report the latency: they must not race.
#include "HostTestSupport.h"
#include "host/PluginLatency.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    // The plug-in reports a latency change from its own message thread; the host takes the
    // notification in its message loop.
    TEST (ThreadedHostedLatency, HighQualityModeSetBeforePreparationReachesTheHost)
    {
        auto instance = createInstance (48000.0, 512);
        ASSERT_NE (instance, nullptr);

        parameterNamed (*instance, "Crossover High Quality").setValueNotifyingHost (1.0f);
        instance->prepareToPlay (48000.0, 512);

        EXPECT_EQ (waitForHostLatency (*instance, 2304, 0), 2304);
    }

} // namespace
} // namespace qm::host::test
