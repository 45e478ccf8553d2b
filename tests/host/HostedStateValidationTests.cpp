// Malformed state blobs that the plug-in's structural check refuses before reading them.
#include "DamagedState.h"

namespace qm::host::test
{
namespace
{
    const Damage malformedBlobs[] {
        { "CutInHalf", [] (const juce::MemoryBlock& blob)
          { return juce::MemoryBlock (blob.getData(), blob.getSize() / 2); } },
        { "TruncatedByOneByte", [] (const juce::MemoryBlock& blob)
          { return juce::MemoryBlock (blob.getData(), blob.getSize() - 1); } },
        { "OnlyTheTypeName", [] (const juce::MemoryBlock&)
          { return juce::MemoryBlock ("Parameters", 11); } },
        { "PropertyCountOfFiveBytes", [] (const juce::MemoryBlock& blob)
          {
              // The size byte after "Parameters\0" announces 5 magnitude bytes; at most 4 are allowed.
              auto damaged = blob;
              damaged[11] = 5;
              return damaged;
          } },
    };

    INSTANTIATE_TEST_SUITE_P (Malformed, DamagedState, ::testing::ValuesIn (malformedBlobs), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
