// The host-level stress run on the built bundle, one test per check so that a failure names it.
#include "HostTestSupport.h"
#include "host/StressRun.h"

#include <gtest/gtest.h>

namespace qm::host
{
void PrintTo (const StressCheck& check, std::ostream* stream)
{
    *stream << check.name;
}
} // namespace qm::host

namespace qm::host::test
{
namespace
{
    std::vector<StressCheck> checksThat (bool useThreads)
    {
        std::vector<StressCheck> selected;

        for (const auto& check : getStressChecks())
            if (check.usesThreads == useThreads)
                selected.push_back (check);

        return selected;
    }

    struct HostStress : public ::testing::TestWithParam<StressCheck>
    {
    };

    // The thread sanitizer build runs these: their subject is more than one thread.
    struct ThreadedHostStress : public HostStress
    {
    };

    void runCheck (const StressCheck& check)
    {
        auto& module = getModule();
        ASSERT_TRUE (module.isLoaded()) << module.getError();

        // Every check with its own fixed seed, so that it fails the same way alone and in the whole run.
        juce::Random random (20261212);
        const auto result = check.run (module, random);
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
    }

    TEST_P (HostStress, Passes)
    {
        runCheck (GetParam());
    }

    TEST_P (ThreadedHostStress, Passes)
    {
        runCheck (GetParam());
    }

    INSTANTIATE_TEST_SUITE_P (BuiltBundle, HostStress, ::testing::ValuesIn (checksThat (false)), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.name); });

    INSTANTIATE_TEST_SUITE_P (BuiltBundle, ThreadedHostStress, ::testing::ValuesIn (checksThat (true)), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.name); });
} // namespace
} // namespace qm::host::test
