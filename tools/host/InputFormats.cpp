/*
 * Tables of the containers and sample encodings that quillhost accepts, searched in order. Each
 * lookup returns the first entry that matches, or nullptr when none does.
 */
#include "InputFormats.h"

#include <sndfile.h>

#include <cstring>

namespace qm::host
{
namespace
{
    // Fields in order: ID, form, big-endian, has lists, libsndfile formats, where the audio length
    // is claimed, and name. The AIFF entries have no lists, so InputFile skips its list check for
    // them.
    constexpr InputContainer containers[] {
        { "RIFF", "WAVE", false, true, { SF_FORMAT_WAV, SF_FORMAT_WAVEX }, AudioClaim::dataChunk, "a WAV" },
        { "RIFX", "WAVE", true, true, { SF_FORMAT_WAV, SF_FORMAT_WAVEX }, AudioClaim::dataChunk, "a big-endian WAV" },
        { "RF64", "WAVE", false, true, { SF_FORMAT_RF64, 0 }, AudioClaim::ds64Chunk, "an RF64" },
        { "FORM", "AIFF", true, false, { SF_FORMAT_AIFF, 0 }, AudioClaim::commonChunk, "an AIFF" },
        { "FORM", "AIFC", true, false, { SF_FORMAT_AIFF, 0 }, AudioClaim::commonChunk, "an AIFF" },
    };

    // A-law and mu-law are 1 byte in the file but are read as integers, like PCM.
    constexpr SampleEncoding encodings[] {
        { SF_FORMAT_PCM_S8, SampleKind::integer, 1 },
        { SF_FORMAT_PCM_U8, SampleKind::integer, 1 },
        { SF_FORMAT_PCM_16, SampleKind::integer, 2 },
        { SF_FORMAT_PCM_24, SampleKind::integer, 3 },
        { SF_FORMAT_PCM_32, SampleKind::integer, 4 },
        { SF_FORMAT_ALAW, SampleKind::integer, 1 },
        { SF_FORMAT_ULAW, SampleKind::integer, 1 },
        { SF_FORMAT_FLOAT, SampleKind::float32, 4 },
        { SF_FORMAT_DOUBLE, SampleKind::float64, 8 },
    };
} // namespace

// This must stay in step with the encodings table above.
const char* const decodedEncodingsText = "integer samples of 8 to 32 bits, 32 and 64-bit floating-point, A-law and mu-law samples";

const InputContainer* findInputContainer (const std::array<char, 12>& firstBytes)
{
    // After the ID and the 4-byte size of the whole.
    constexpr size_t formOffset = 8;

    // Bytes 4 to 7, the size of the whole, are not compared: "RIFF", any size, then "WAVE" matches
    // the first entry.
    for (const auto& container : containers)
        if (memcmp (firstBytes.data(), container.id, 4) == 0 && memcmp (firstBytes.data() + formOffset, container.form, 4) == 0)
            return &container;

    return nullptr;
}

const SampleEncoding* findSampleEncoding (int sndfileSubtype)
{
    for (const auto& encoding : encodings)
        if (encoding.sndfileSubtype == sndfileSubtype)
            return &encoding;

    return nullptr;
}

juce::String sndfileEncodingName (int sndfileSubtype)
{
    SF_FORMAT_INFO info {};
    info.format = sndfileSubtype;

    // A nonzero return or a null name falls back to the subtype in hex: a subtype of 0x12 gives
    // "encoding 0x12".
    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.name == nullptr)
        return "encoding 0x" + juce::String::toHexString (sndfileSubtype);

    return info.name;
}

juce::String claimsMoreThanItHolds (juce::int64 claimedFrames, juce::int64 fileSize)
{
    // For example, 1000 claimed frames in a 44-byte file give "is damaged: its header claims 1000
    // sample frames, more than its 44 bytes hold".
    return "is damaged: its header claims " + juce::String (claimedFrames) + " sample frames, more than its " + juce::String (fileSize) + " bytes hold";
}

} // namespace qm::host
