#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace qm::host::test
{
/** One way of damaging the plug-in's own state blob. */
struct Damage
{
    const char* label;
    std::function<juce::MemoryBlock (const juce::MemoryBlock& blob)> apply;
};

inline void PrintTo (const Damage& damage, std::ostream* stream)
{
    *stream << damage.label;
}

/** Loads a damaged blob, wrapped as the host and JUCE's VST3 client wrap it, into an instance whose
    parameters are all away from their defaults; instantiated with tables of damages. */
struct DamagedState : public ::testing::TestWithParam<Damage>
{
};

} // namespace qm::host::test
