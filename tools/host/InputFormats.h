#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace qm::host
{
/** Where a container's header claims the length of its audio (see AudioFileReader). */
enum class AudioClaim
{
    /** The size of the "data" chunk (WAV). */
    dataChunk,
    /** The data size in the "ds64" chunk (RF64). */
    ds64Chunk,
    /** The frame count of the common chunk, "COMM" (AIFF). */
    commonChunk
};

/** A container that quillhost reads: the ID and form type its file begins with, as libsndfile's
    parse knows it. */
struct InputContainer
{
    /** The first four bytes, and the form type at bytes 8 to 11. */
    const char* id;
    const char* form;
    /** Whether its numbers (sizes, counts) are big-endian: RIFX and AIFF. */
    bool bigEndian;
    /** Whether libsndfile's parse walks its LIST and INFO chunks (see SndfileListWalk): the WAV
        family. */
    bool hasLists;
    /** The major format that libsndfile's parse gives it, and a second one it may give (extensible
        WAV), or 0. */
    std::array<int, 2> sndfileFormats;
    AudioClaim claim;
    /** "a WAV", "an AIFF", with the article. */
    const char* name;
};

/** The container that a file's first 12 bytes begin, or nothing for any other: WAV ("RIFF", and
    "RIFX" with big-endian numbers) and RF64 with the form type "WAVE", AIFF and AIFF-C ("FORM" with
    "AIFF" or "AIFC"). libsndfile picks its parser by a file's content among every container it
    knows (FLAC, Ogg, MP3, CAF, AU, 8SVX, ...), so this is checked before it sees the file: no other
    container's parser or decoder ever reads an input. */
const InputContainer* findInputContainer (const std::array<char, 12>& firstBytes);

/** How quillhost takes a sample encoding from libsndfile. */
enum class SampleKind
{
    /** Integers of 8 to 32 bits, A-law and mu-law: libsndfile's integer read gives each sample
        left-aligned in 32 bits, exactly. */
    integer,
    float32,
    float64
};

/** An encoding that quillhost decodes: libsndfile's subtype, how it is read, and the bytes of one
    sample in the file (libsndfile stores 12-bit samples in 16 bits and 20-bit ones in 24, as the
    files do). */
struct SampleEncoding
{
    int sndfileSubtype;
    SampleKind kind;
    int bytesPerSample;
};

/** The encoding of a libsndfile subtype, or nothing for one that quillhost refuses: the compressed
    encodings (IMA and Microsoft ADPCM, GSM 6.10, G.721 and G.723, DWVW, MPEG, ...). The lossy ones
    decode to whatever their decoder approximates, with no exact value to check a render against,
    and DWVW, though exact, has no decode of quillhost's own tests to check libsndfile's against. */
const SampleEncoding* findSampleEncoding (int sndfileSubtype);

/** The encodings that findSampleEncoding knows, for a refusal: "integer samples of 8 to 32 bits,
    ...". */
extern const char* const decodedEncodingsText;

/** libsndfile's name of a sample encoding: "IMA ADPCM", "GSM 6.10", ... */
juce::String sndfileEncodingName (int sndfileSubtype);

/** The refusal of a file whose header claims more audio than the file holds, after its path. */
juce::String claimsMoreThanItHolds (juce::int64 claimedFrames, juce::int64 fileSize);

} // namespace qm::host
