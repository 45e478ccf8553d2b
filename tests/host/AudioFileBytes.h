#pragma once

// WAV and AIFF files written and read byte by byte, without the framework's audio formats: the
// tests that check the host's reader build their inputs and read its outputs with these, so that
// they never trust the code they check.

#include <juce_core/juce_core.h>

#include <cstring>
#include <optional>
#include <vector>

namespace qm::host::test
{
/** Bytes in the order a file format wants them. */
struct ByteWriter
{
    juce::MemoryBlock bytes;

    void add (const void* data, size_t size) { bytes.append (data, size); }

    void text (const char* fourCharacters) { add (fourCharacters, 4); }

    void repeat (juce::uint8 value, size_t count)
    {
        const std::vector<juce::uint8> run (count, value);
        add (run.data(), run.size());
    }

    /** The low `size` bytes of value, least significant first or last. */
    void integer (juce::uint64 value, int size, bool bigEndian)
    {
        for (int i = 0; i < size; ++i)
        {
            const auto shift = 8 * (bigEndian ? size - 1 - i : i);
            const auto byte = static_cast<juce::uint8> ((value >> shift) & 0xff);
            add (&byte, 1);
        }
    }

    void littleEndian (juce::uint64 value, int size) { integer (value, size, false); }
    void bigEndian (juce::uint64 value, int size) { integer (value, size, true); }

    /** Overwrites 4 bytes at an offset (a chunk size known only at the end). */
    void patch32 (size_t offset, juce::uint32 value, bool bigEndianOrder)
    {
        for (int i = 0; i < 4; ++i)
        {
            const auto shift = 8 * (bigEndianOrder ? 3 - i : i);
            static_cast<juce::uint8*> (bytes.getData())[offset + static_cast<size_t> (i)] = static_cast<juce::uint8> ((value >> shift) & 0xff);
        }
    }

    size_t size() const { return bytes.getSize(); }
};

/** An AIFF sample rate: an 80-bit IEEE extended number, big-endian. Whole rates only. */
inline void writeExtendedRate (ByteWriter& writer, juce::uint32 rate)
{
    int exponent = 31;

    while ((rate & 0x80000000u) == 0)
    {
        rate <<= 1;
        --exponent;
    }

    constexpr int extendedBias = 16383;
    writer.bigEndian (static_cast<juce::uint64> (extendedBias + exponent), 2);
    writer.bigEndian (static_cast<juce::uint64> (rate) << 32, 8);
}

/** A chunk: its ID, its size (the body's unless given), the body and a pad byte to even length. */
inline juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, bool bigEndian, std::optional<juce::uint32> size = {})
{
    ByteWriter w;
    w.text (id);
    w.integer (size.value_or (static_cast<juce::uint32> (body.getSize())), 4, bigEndian);
    w.add (body.getData(), body.getSize());

    if ((body.getSize() & 1) != 0)
        w.repeat (0, 1);

    return w.bytes;
}

/** A container of chunks: "RIFF", "RIFX" or "RF64" with "WAVE", or "FORM" with "AIFF"; the size
    field counts what follows it unless given. */
inline juce::MemoryBlock container (const char* id, const char* form, std::initializer_list<juce::MemoryBlock> chunks, std::optional<juce::uint32> size = {})
{
    const auto bigEndian = memcmp (id, "FORM", 4) == 0 || memcmp (id, "RIFX", 4) == 0;
    ByteWriter body;
    body.text (form);

    for (const auto& c : chunks)
        body.add (c.getData(), c.getSize());

    ByteWriter w;
    w.text (id);
    w.integer (size.value_or (static_cast<juce::uint32> (body.size())), 4, bigEndian);
    w.add (body.bytes.getData(), body.size());
    return w.bytes;
}

/** A "fmt " chunk's body: format tag, channels, rate, bytes per second, block align, bits. */
inline juce::MemoryBlock formatBody (juce::uint16 tag, int channelCount, juce::uint32 sampleRate, int bits, int blockAlign, bool bigEndian = false)
{
    ByteWriter w;
    w.integer (tag, 2, bigEndian);
    w.integer (static_cast<juce::uint64> (channelCount), 2, bigEndian);
    w.integer (sampleRate, 4, bigEndian);
    w.integer (sampleRate * static_cast<juce::uint32> (channelCount * bits / 8), 4, bigEndian);
    w.integer (static_cast<juce::uint64> (blockAlign), 2, bigEndian);
    w.integer (static_cast<juce::uint64> (bits), 2, bigEndian);
    return w.bytes;
}

/** An AIFF common chunk's body: channels, frames, bits, the rate as an 80-bit float. */
inline juce::MemoryBlock commonBody (int channelCount, juce::uint32 frameCount, int bits, juce::uint32 sampleRate)
{
    ByteWriter w;
    w.bigEndian (static_cast<juce::uint64> (channelCount), 2);
    w.bigEndian (frameCount, 4);
    w.bigEndian (static_cast<juce::uint64> (bits), 2);
    writeExtendedRate (w, sampleRate);
    return w.bytes;
}

/** A LIST chunk of a type ("INFO", "adtl") and its entries, each an ID, a size and a body. */
inline juce::MemoryBlock listChunk (const char* type, std::initializer_list<juce::MemoryBlock> entries, bool bigEndian = false)
{
    ByteWriter body;
    body.text (type);

    for (const auto& entry : entries)
        body.add (entry.getData(), entry.getSize());

    return chunk ("LIST", body.bytes, bigEndian);
}

/** Text with its terminating zero, as a list entry holds it. */
inline juce::MemoryBlock text (const char* characters)
{
    ByteWriter w;
    w.add (characters, strlen (characters) + 1);
    return w.bytes;
}

inline juce::MemoryBlock repeated (juce::uint8 value, size_t count)
{
    ByteWriter w;
    w.repeat (value, count);
    return w.bytes;
}

/** Several blocks one after the other. */
inline juce::MemoryBlock joined (const std::vector<juce::MemoryBlock>& blocks)
{
    ByteWriter w;

    for (const auto& block : blocks)
        w.add (block.getData(), block.getSize());

    return w.bytes;
}

/** An 8-bit mono WAV file whose sample bytes are 0x80 + (frame % 64): a long input made fast. */
inline juce::MemoryBlock makeEightBitMonoWav (juce::uint32 frames, juce::uint32 sampleRate)
{
    ByteWriter w;
    w.text ("RIFF");
    w.littleEndian (36 + frames + (frames & 1), 4);
    w.text ("WAVE");
    w.text ("fmt ");
    w.littleEndian (16, 4);
    w.littleEndian (1, 2); // integer PCM
    w.littleEndian (1, 2);
    w.littleEndian (sampleRate, 4);
    w.littleEndian (sampleRate, 4);
    w.littleEndian (1, 2);
    w.littleEndian (8, 2);
    w.text ("data");
    w.littleEndian (frames, 4);

    std::vector<juce::uint8> samples (frames);

    for (juce::uint32 i = 0; i < frames; ++i)
        samples[i] = static_cast<juce::uint8> (0x80 + (i % 64));

    w.add (samples.data(), samples.size());

    if ((frames & 1) != 0)
        w.repeat (0, 1);

    return w.bytes;
}

/** A 32-bit float WAV file as the host writes it (plain or extensible format chunk). */
struct FloatWav
{
    int channels = 0;
    juce::uint32 sampleRate = 0;
    /** Interleaved. */
    std::vector<float> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t> (channels) : 0; }
    float sample (size_t frame, int channel) const { return samples[frame * static_cast<size_t> (channels) + static_cast<size_t> (channel)]; }
};

/** Reads a 32-bit float WAV file, or nothing when it is not one. */
inline std::optional<FloatWav> readFloatWav (const juce::MemoryBlock& file)
{
    const auto* bytes = static_cast<const juce::uint8*> (file.getData());
    const auto size = file.getSize();
    const auto u16 = [bytes] (size_t at)
    { return static_cast<juce::uint32> (bytes[at] | (bytes[at + 1] << 8)); };
    const auto u32 = [bytes] (size_t at)
    { return static_cast<juce::uint32> (bytes[at]) | (static_cast<juce::uint32> (bytes[at + 1]) << 8) | (static_cast<juce::uint32> (bytes[at + 2]) << 16) | (static_cast<juce::uint32> (bytes[at + 3]) << 24); };

    constexpr size_t riffHeaderSize = 12, chunkHeaderSize = 8;

    if (size < riffHeaderSize || memcmp (bytes, "RIFF", 4) != 0 || memcmp (bytes + 8, "WAVE", 4) != 0)
        return std::nullopt;

    FloatWav wav;
    bool isFloat = false;

    for (size_t at = riffHeaderSize; at + chunkHeaderSize <= size;)
    {
        const auto chunkSize = static_cast<size_t> (u32 (at + 4));
        const auto body = at + chunkHeaderSize;

        if (body + chunkSize > size)
            return std::nullopt;

        if (memcmp (bytes + at, "fmt ", 4) == 0)
        {
            constexpr juce::uint32 floatTag = 3, extensibleTag = 0xfffe;
            constexpr size_t subFormatOffset = 24;
            const auto tag = u16 (body);
            wav.channels = static_cast<int> (u16 (body + 2));
            wav.sampleRate = u32 (body + 4);
            isFloat = u16 (body + 14) == 32 && (tag == floatTag || (tag == extensibleTag && chunkSize >= 40 && u16 (body + subFormatOffset) == floatTag));
        }
        else if (memcmp (bytes + at, "data", 4) == 0)
        {
            if (! isFloat || wav.channels < 1 || chunkSize % (4 * static_cast<size_t> (wav.channels)) != 0)
                return std::nullopt;

            wav.samples.resize (chunkSize / 4);

            for (size_t i = 0; i < wav.samples.size(); ++i)
            {
                const auto bits = u32 (body + 4 * i);
                memcpy (&wav.samples[i], &bits, 4);
            }

            return wav;
        }

        at = body + chunkSize + (chunkSize & 1);
    }

    return std::nullopt;
}

inline std::optional<FloatWav> readFloatWav (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return std::nullopt;

    return readFloatWav (bytes);
}

} // namespace qm::host::test
