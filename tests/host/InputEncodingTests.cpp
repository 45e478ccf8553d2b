// The sample encodings of WAV and AIFF files that `quillhost render` meets. Each file is written byte
// by byte here and rendered through the bypassed plug-in, which passes its input through untouched:
// an encoding that the host reads must come out exactly as this file's own decode of the bytes, and
// one that it does not decode must be refused with one line naming it, leaving nothing behind.
#include "AudioFileBytes.h"
#include "HostTestSupport.h"

#include <gtest/gtest.h>

namespace qm::host::test
{
namespace
{
    const juce::String bundlePath { QUILLMONT_VST3_BUNDLE };

    enum class Container
    {
        wave,
        waveExtensible,
        /** A WAV file with big-endian numbers ("RIFX"). */
        waveBigEndian,
        aiff,
        aifc
    };

    struct Encoding
    {
        const char* label;
        Container container;
        /** The WAV format tag (for an extensible file, its sub-format's), or the AIFF-C compression
            type. */
        juce::uint16 waveTag;
        const char* compression;
        /** The bits per sample that the header declares. */
        int bits;
        /** Extensible files: the valid bits inside each sample, 0 when all are. */
        int validBits;
        int channels;
        /** Nothing for an encoding that must render exactly; else what its refusal names. */
        const char* refusal;
    };

    void PrintTo (const Encoding& encoding, std::ostream* stream)
    {
        *stream << encoding.label;
    }

    constexpr juce::uint16 integerTag = 1, msAdpcmTag = 2, floatTag = 3, aLawTag = 6, muLawTag = 7, imaAdpcmTag = 0x11;

    bool isAiff (const Encoding& e) { return e.container == Container::aiff || e.container == Container::aifc; }
    bool isFloat (const Encoding& e)
    {
        const juce::String compression (e.compression);
        return (! isAiff (e) && e.waveTag == floatTag) || (e.container == Container::aifc && (compression.equalsIgnoreCase ("fl32") || compression.equalsIgnoreCase ("fl64")));
    }
    bool isALaw (const Encoding& e) { return isAiff (e) ? juce::String (e.compression).equalsIgnoreCase ("alaw") : e.waveTag == aLawTag; }
    bool isMuLaw (const Encoding& e) { return isAiff (e) ? juce::String (e.compression).equalsIgnoreCase ("ulaw") : e.waveTag == muLawTag; }
    /** Bytes per sample in a frame: samples that are not whole bytes are stored in the next whole
        number; A-law and mu-law take one byte whatever size an AIFF-C header gives (16, the size
        they decode to). */
    int sampleBytes (const Encoding& e) { return isALaw (e) || isMuLaw (e) ? 1 : (e.bits + 7) / 8; }
    bool samplesAreBigEndian (const Encoding& e)
    {
        return e.container == Container::waveBigEndian || (isAiff (e) && juce::String (e.compression) != "sowt");
    }

    const Encoding encodings[] {
        // Integers of 8 to 32 bits and 32-bit floats, mono and stereo.
        { "Wav8BitMono", Container::wave, integerTag, "", 8, 0, 1, nullptr },
        { "Wav8BitStereo", Container::wave, integerTag, "", 8, 0, 2, nullptr },
        { "Wav16BitMono", Container::wave, integerTag, "", 16, 0, 1, nullptr },
        { "Wav16BitStereo", Container::wave, integerTag, "", 16, 0, 2, nullptr },
        { "Wav24BitMono", Container::wave, integerTag, "", 24, 0, 1, nullptr },
        { "Wav24BitStereo", Container::wave, integerTag, "", 24, 0, 2, nullptr },
        { "Wav32BitMono", Container::wave, integerTag, "", 32, 0, 1, nullptr },
        { "Wav32BitStereo", Container::wave, integerTag, "", 32, 0, 2, nullptr },
        { "WavFloat32Mono", Container::wave, floatTag, "", 32, 0, 1, nullptr },
        { "WavFloat32Stereo", Container::wave, floatTag, "", 32, 0, 2, nullptr },
        { "WavExtensible16BitMono", Container::waveExtensible, integerTag, "", 16, 16, 1, nullptr },
        { "WavExtensible24In32BitStereo", Container::waveExtensible, integerTag, "", 32, 24, 2, nullptr },
        { "WavExtensibleFloat32Stereo", Container::waveExtensible, floatTag, "", 32, 0, 2, nullptr },
        { "Aiff8BitMono", Container::aiff, 0, "", 8, 0, 1, nullptr },
        { "Aiff8BitStereo", Container::aiff, 0, "", 8, 0, 2, nullptr },
        { "Aiff16BitMono", Container::aiff, 0, "", 16, 0, 1, nullptr },
        { "Aiff16BitStereo", Container::aiff, 0, "", 16, 0, 2, nullptr },
        { "Aiff24BitMono", Container::aiff, 0, "", 24, 0, 1, nullptr },
        { "Aiff24BitStereo", Container::aiff, 0, "", 24, 0, 2, nullptr },
        { "Aiff32BitMono", Container::aiff, 0, "", 32, 0, 1, nullptr },
        { "Aiff32BitStereo", Container::aiff, 0, "", 32, 0, 2, nullptr },
        { "AifcNone16BitStereo", Container::aifc, 0, "NONE", 16, 0, 2, nullptr },
        { "AifcTwos24BitMono", Container::aifc, 0, "twos", 24, 0, 1, nullptr },
        { "AifcLittleEndian8BitMono", Container::aifc, 0, "sowt", 8, 0, 1, nullptr },
        { "AifcLittleEndian16BitStereo", Container::aifc, 0, "sowt", 16, 0, 2, nullptr },
        { "AifcLittleEndian24BitMono", Container::aifc, 0, "sowt", 24, 0, 1, nullptr },
        { "AifcLittleEndian32BitStereo", Container::aifc, 0, "sowt", 32, 0, 2, nullptr },
        { "AifcFloat32Mono", Container::aifc, 0, "fl32", 32, 0, 1, nullptr },
        { "AifcFloat32Stereo", Container::aifc, 0, "fl32", 32, 0, 2, nullptr },

        // Refused before libsndfile read them; they render exactly now.
        { "Wav12Bit", Container::wave, integerTag, "", 12, 0, 1, nullptr },
        { "Wav20BitStereo", Container::wave, integerTag, "", 20, 0, 2, nullptr },
        { "WavFloat64", Container::wave, floatTag, "", 64, 0, 2, nullptr },
        { "WavALaw", Container::wave, aLawTag, "", 8, 0, 1, nullptr },
        { "WavMuLaw", Container::wave, muLawTag, "", 8, 0, 2, nullptr },
        { "WavExtensible20Bit", Container::waveExtensible, integerTag, "", 20, 20, 1, nullptr },
        { "WavExtensibleALaw", Container::waveExtensible, aLawTag, "", 8, 8, 1, nullptr },
        { "WavExtensibleFloat64", Container::waveExtensible, floatTag, "", 64, 64, 1, nullptr },
        { "WavBigEndian16BitMono", Container::waveBigEndian, integerTag, "", 16, 0, 1, nullptr },
        { "WavBigEndian24BitStereo", Container::waveBigEndian, integerTag, "", 24, 0, 2, nullptr },
        { "Aiff12Bit", Container::aiff, 0, "", 12, 0, 1, nullptr },
        { "Aiff20BitStereo", Container::aiff, 0, "", 20, 0, 2, nullptr },
        { "AifcFloat64", Container::aifc, 0, "fl64", 64, 0, 2, nullptr },
        { "AifcALaw", Container::aifc, 0, "alaw", 16, 0, 1, nullptr },
        { "AifcMuLaw", Container::aifc, 0, "ulaw", 16, 0, 2, nullptr },

        // Sizes that libsndfile does not read (its reason after quillhost's words changes between its
        // versions), and compressed encodings.
        { "Wav33Bit", Container::wave, integerTag, "", 33, 0, 1, "as a WAV or AIFF file" },
        { "Wav64Bit", Container::wave, integerTag, "", 64, 0, 1, "as a WAV or AIFF file" },
        { "WavFloat16", Container::wave, floatTag, "", 16, 0, 1, "as a WAV or AIFF file" },
        { "WavMicrosoftAdpcm", Container::wave, msAdpcmTag, "", 4, 0, 1, "as a WAV or AIFF file" },
        { "WavImaAdpcm", Container::wave, imaAdpcmTag, "", 4, 0, 1, "as a WAV or AIFF file" },
        { "Aiff33Bit", Container::aiff, 0, "", 33, 0, 1, "as a WAV or AIFF file" },
        { "Aiff64Bit", Container::aiff, 0, "", 64, 0, 1, "as a WAV or AIFF file" },
        // 32-bit floats by their compression type in a header that gives 16 bits: the sound data
        // holds half the frames that the header counts.
        { "AifcFloat16", Container::aifc, 0, "fl32", 16, 0, 1, "is damaged: its header claims 300 sample frames" },
        { "AifcImaAdpcm", Container::aifc, 0, "ima4", 16, 0, 2, "IMA ADPCM samples, which quillhost does not decode" },
    };

    constexpr juce::uint32 sampleRate = 48000;
    constexpr int frames = 300;

    /** The sample bytes: full-scale extremes first, then random values. Integers whose valid bits
        are fewer than the sample's keep the rest zero; floats are random numbers in -1.5 to 1.5;
        A-law and mu-law files hold every code in turn. */
    juce::MemoryBlock makeSampleBytes (const Encoding& e)
    {
        ByteWriter w;
        const auto bytes = sampleBytes (e);
        const auto containerBits = 8 * bytes;
        const auto valid = e.validBits > 0 ? juce::jmin (e.validBits, containerBits) : containerBits;
        juce::Random random (juce::String (e.label).hashCode64());

        for (int i = 0; i < frames * e.channels; ++i)
        {
            if (isALaw (e) || isMuLaw (e))
            {
                constexpr int codes = 256;
                w.integer (static_cast<juce::uint64> (i % codes), 1, false);
                continue;
            }

            if (isFloat (e) && e.bits == 64)
            {
                const auto value = (random.nextDouble() * 2.0 - 1.0) * 1.5;
                juce::uint64 pattern;
                memcpy (&pattern, &value, 8);
                w.integer (pattern, 8, samplesAreBigEndian (e));
                continue;
            }

            if (isFloat (e) && e.bits == 32)
            {
                const auto value = (random.nextFloat() * 2.0f - 1.0f) * 1.5f;
                juce::uint32 pattern;
                memcpy (&pattern, &value, 4);
                w.integer (pattern, 4, samplesAreBigEndian (e));
                continue;
            }

            // The most negative, the largest, zero, -1 and 1 in the valid bits; then anything.
            const auto lowest = juce::uint64 { 1 } << (valid - 1);
            const juce::uint64 extremes[] { lowest, lowest - 1, 0, ~juce::uint64 {}, 1 };
            auto value = i < 5 ? extremes[i] : static_cast<juce::uint64> (random.nextInt64());
            value <<= containerBits - valid;

            if (containerBits < 64)
                value &= (juce::uint64 { 1 } << containerBits) - 1;

            // 8-bit WAV samples are unsigned, centred on 128; 8-bit AIFF samples are signed.
            if (! isAiff (e) && bytes == 1)
                value ^= 0x80;

            w.integer (value, bytes, samplesAreBigEndian (e));
        }

        return w.bytes;
    }

    /** A G.711 A-law code as a 16-bit value: the code has its even bits inverted and its sign bit
        set for positive values; the magnitude is (2 x mantissa + 1) in the first segment and
        (2 x mantissa + 33) << (segment - 1) above it, in steps of 8 on the 16-bit scale. */
    int decodeALaw (juce::uint8 code)
    {
        const auto bits = static_cast<juce::uint8> (code ^ 0x55);
        const auto segment = (bits >> 4) & 0x7;
        const auto mantissa = bits & 0xf;
        const auto magnitude = segment == 0 ? 2 * mantissa + 1 : (2 * mantissa + 33) << (segment - 1);
        constexpr int step = 8;
        return (bits & 0x80) != 0 ? step * magnitude : -step * magnitude;
    }

    /** A G.711 mu-law code as a 16-bit value: the code is stored inverted, its sign bit set for
        negative values; the magnitude is ((2 x mantissa + 33) << segment) - 33, in steps of 4 on the
        16-bit scale. */
    int decodeMuLaw (juce::uint8 code)
    {
        const auto bits = static_cast<juce::uint8> (~code);
        const auto segment = (bits >> 4) & 0x7;
        const auto mantissa = bits & 0xf;
        const auto magnitude = ((2 * mantissa + 33) << segment) - 33;
        constexpr int step = 4;
        return (bits & 0x80) != 0 ? -step * magnitude : step * magnitude;
    }

    /** This test's own decode of sample bytes into the values a float decoder gives: integers
        divided by 2 to the power of their bits less one, floats as they are (64-bit ones rounded to
        the nearest 32-bit float), A-law and mu-law by the G.711 tables on the 16-bit scale. */
    std::vector<float> referenceDecode (const Encoding& e, const juce::MemoryBlock& sampleData)
    {
        const auto* data = static_cast<const juce::uint8*> (sampleData.getData());
        const auto bytes = sampleBytes (e);
        const auto bigEndian = samplesAreBigEndian (e);
        std::vector<float> values;

        for (size_t at = 0; at + static_cast<size_t> (bytes) <= sampleData.getSize(); at += static_cast<size_t> (bytes))
        {
            juce::uint64 raw = 0;

            for (int i = 0; i < bytes; ++i)
                raw = (raw << 8) | data[at + static_cast<size_t> (bigEndian ? i : bytes - 1 - i)];

            if (isALaw (e) || isMuLaw (e))
            {
                const auto code = static_cast<juce::uint8> (raw);
                constexpr int sixteenBitExponent = -15;
                values.push_back (static_cast<float> (std::ldexp (isALaw (e) ? decodeALaw (code) : decodeMuLaw (code), sixteenBitExponent)));
                continue;
            }

            if (isFloat (e) && bytes == 8)
            {
                double value;
                memcpy (&value, &raw, 8);
                values.push_back (static_cast<float> (value));
                continue;
            }

            if (isFloat (e))
            {
                const auto pattern = static_cast<juce::uint32> (raw);
                float value;
                memcpy (&value, &pattern, 4);
                values.push_back (value);
                continue;
            }

            if (! isAiff (e) && bytes == 1)
                raw ^= 0x80;

            const auto unusedBits = 64 - 8 * bytes;
            const auto signedValue = static_cast<juce::int64> (raw << unusedBits) >> unusedBits;
            values.push_back (static_cast<float> (std::ldexp (static_cast<double> (signedValue), 1 - 8 * bytes)));
        }

        return values;
    }

    juce::MemoryBlock makeWave (const Encoding& e, const juce::MemoryBlock& sampleData)
    {
        const auto bigEndian = e.container == Container::waveBigEndian;
        const auto extensible = e.container == Container::waveExtensible;
        const auto blockAlign = static_cast<juce::uint64> (e.channels * sampleBytes (e));
        constexpr int plainFormatSize = 16, formatWithExtensionSize = 18, extensibleFormatSize = 40;
        const auto formatSize = extensible ? extensibleFormatSize : (e.waveTag == integerTag ? plainFormatSize : formatWithExtensionSize);

        ByteWriter w;
        w.text (bigEndian ? "RIFX" : "RIFF");
        w.integer (0, 4, bigEndian); // patched below
        w.text ("WAVE");
        w.text ("fmt ");
        w.integer (static_cast<juce::uint64> (formatSize), 4, bigEndian);
        w.integer (extensible ? 0xfffe : e.waveTag, 2, bigEndian);
        w.integer (static_cast<juce::uint64> (e.channels), 2, bigEndian);
        w.integer (sampleRate, 4, bigEndian);
        w.integer (sampleRate * blockAlign, 4, bigEndian);
        w.integer (blockAlign, 2, bigEndian);
        w.integer (static_cast<juce::uint64> (e.bits), 2, bigEndian);

        if (extensible)
        {
            constexpr juce::uint64 frontLeftRight = 0x3, frontCentre = 0x4;
            // The sub-format GUID: the format tag, then the fixed tail of every such GUID.
            constexpr juce::uint8 guidTail[] { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
            w.littleEndian (22, 2);
            w.littleEndian (static_cast<juce::uint64> (e.validBits > 0 ? e.validBits : e.bits), 2);
            w.littleEndian (e.channels == 2 ? frontLeftRight : frontCentre, 4);
            w.littleEndian (e.waveTag, 2);
            w.add (guidTail, sizeof (guidTail));
        }
        else if (formatSize == formatWithExtensionSize)
        {
            w.integer (0, 2, bigEndian);
        }

        w.text ("data");
        w.integer (sampleData.getSize(), 4, bigEndian);
        w.add (sampleData.getData(), sampleData.getSize());

        if ((sampleData.getSize() & 1) != 0)
            w.repeat (0, 1);

        w.patch32 (4, static_cast<juce::uint32> (w.size() - 8), bigEndian);
        return w.bytes;
    }

    juce::MemoryBlock makeAiff (const Encoding& e, const juce::MemoryBlock& sampleData)
    {
        const auto aifc = e.container == Container::aifc;
        ByteWriter w;
        w.text ("FORM");
        w.bigEndian (0, 4); // patched below
        w.text (aifc ? "AIFC" : "AIFF");

        if (aifc)
        {
            constexpr juce::uint64 aifcVersion1 = 0xa2805140;
            w.text ("FVER");
            w.bigEndian (4, 4);
            w.bigEndian (aifcVersion1, 4);
        }

        // An AIFF-C compression type is followed by its name as a Pascal string, padded to even.
        constexpr int commonSize = 18;
        const juce::String name ("test");
        const auto nameSize = 1 + name.length() + ((1 + name.length()) & 1);
        w.text ("COMM");
        w.bigEndian (static_cast<juce::uint64> (aifc ? commonSize + 4 + nameSize : commonSize), 4);
        w.bigEndian (static_cast<juce::uint64> (e.channels), 2);
        w.bigEndian (frames, 4);
        w.bigEndian (static_cast<juce::uint64> (e.bits), 2);
        writeExtendedRate (w, sampleRate);

        if (aifc)
        {
            w.text (e.compression);
            w.bigEndian (static_cast<juce::uint64> (name.length()), 1);
            w.add (name.toRawUTF8(), static_cast<size_t> (name.length()));
            w.repeat (0, static_cast<size_t> (nameSize - 1 - name.length()));
        }

        w.text ("SSND");
        w.bigEndian (8 + sampleData.getSize(), 4);
        w.bigEndian (0, 4); // offset
        w.bigEndian (0, 4); // block size
        w.add (sampleData.getData(), sampleData.getSize());

        if ((sampleData.getSize() & 1) != 0)
            w.repeat (0, 1);

        w.patch32 (4, static_cast<juce::uint32> (w.size() - 8), true);
        return w.bytes;
    }

    struct InputEncoding : public ::testing::TestWithParam<Encoding>
    {
        ScratchFolder scratch;
    };

    TEST_P (InputEncoding, RendersAsTheReferenceDecodeOrIsRefusedByName)
    {
        const auto& e = GetParam();
        const auto input = scratch.file (isAiff (e) ? "in.aiff" : "in.wav");
        const auto output = scratch.file ("out.wav");
        const auto sampleData = makeSampleBytes (e);
        const auto file = isAiff (e) ? makeAiff (e, sampleData) : makeWave (e, sampleData);
        ASSERT_TRUE (input.replaceWithData (file.getData(), file.getSize()));

        const auto result = runQuillhost ({ "render", bundlePath, input.getFullPathName(), output.getFullPathName(), "--set", "Bypass=Bypassed" },
                                          e.refusal == nullptr ? Stream::standardOutput : Stream::standardError);

        if (e.refusal != nullptr)
        {
            expectOneLineError (result, e.refusal);
            EXPECT_TRUE (result.text.contains (input.getFullPathName())) << result.text;
            EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
            EXPECT_FALSE (output.exists());
            return;
        }

        ASSERT_EQ (result.exitCode, 0) << result.text;
        const auto expected = referenceDecode (e, sampleData);
        ASSERT_EQ (expected.size(), static_cast<size_t> (frames * e.channels));

        const auto written = readFloatWav (output);
        ASSERT_TRUE (written.has_value()) << "the output is no 32-bit float WAV file";
        EXPECT_EQ (written->sampleRate, sampleRate);
        ASSERT_EQ (written->channels, 2);
        ASSERT_EQ (written->frames(), static_cast<size_t> (frames));

        int mismatches = 0;

        for (size_t frame = 0; frame < static_cast<size_t> (frames); ++frame)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                // A mono file feeds both channels.
                const auto want = expected[frame * static_cast<size_t> (e.channels) + static_cast<size_t> (juce::jmin (channel, e.channels - 1))];
                const auto got = written->sample (frame, channel);

                if (memcmp (&want, &got, sizeof (float)) != 0 && ++mismatches <= 3)
                    ADD_FAILURE() << "frame " << frame << ", channel " << channel << ": " << got << " where the file holds " << want;
            }
        }

        EXPECT_EQ (mismatches, 0);
    }

    INSTANTIATE_TEST_SUITE_P (Render, InputEncoding, ::testing::ValuesIn (encodings), [] (const auto& caseInfo)
                              { return std::string (caseInfo.param.label); });
} // namespace
} // namespace qm::host::test
