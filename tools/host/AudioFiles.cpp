#include "AudioFiles.h"

#include "OutputFile.h"

#include <array>
#include <limits>

namespace qm::host
{
namespace
{
    /** A file input stream that notices a read coming up short. The framework's readers fill what is
        missing with silence, so a header that claims more audio than the file holds would otherwise
        read as a longer file. */
    class ShortReadWatcher final : public juce::InputStream
    {
    public:
        explicit ShortReadWatcher (std::unique_ptr<juce::FileInputStream> streamToWatch) :
            source (std::move (streamToWatch))
        {
        }

        juce::int64 getTotalLength() override { return source->getTotalLength(); }
        bool isExhausted() override { return source->isExhausted(); }
        juce::int64 getPosition() override { return source->getPosition(); }
        bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

        int read (void* destination, int size) override
        {
            const auto count = source->read (destination, size);

            if (watching && count < size)
                cameUpShort = true;

            return count;
        }

        /** Set while the samples are read; the header's parser may read past the end on purpose. */
        bool watching = false;
        bool cameUpShort = false;

    private:
        std::unique_ptr<juce::FileInputStream> source;
    };

    /** Passes everything on to a stream that it does not own: the framework's writers delete the
        stream they are given. */
    class StreamReference final : public juce::OutputStream
    {
    public:
        explicit StreamReference (juce::OutputStream& streamToUse) :
            target (streamToUse)
        {
        }

        void flush() override { target.flush(); }
        bool setPosition (juce::int64 newPosition) override { return target.setPosition (newPosition); }
        juce::int64 getPosition() override { return target.getPosition(); }
        bool write (const void* data, size_t size) override { return target.write (data, size); }

    private:
        juce::OutputStream& target;
    };

    //==============================================================================
    /** What a file's header says about how its samples are stored, read from its bytes.

        The framework's readers take any bit depth a header declares and decode only 8, 16, 24 and
        32 bits, as integers, or 32-bit floats: other sizes leave the samples unwritten, a float
        format with another size is read as integers, and frames padded beyond their samples are read
        at the wrong places. So the host reads the header itself and decodes only what the reader
        decodes exactly.
    */
    struct HeaderFacts
    {
        /** "WAV", "AIFF" or "AIFF-C", with its article. */
        juce::String container;
        /** A WAV file, else an AIFF one. */
        bool wave = false;
        /** "16-bit integer samples", "A-law samples", "format tag 0x0050", ... */
        juce::String encoding;
        /** Whether the header describes its samples at all: a file without a format chunk (or
            with one too short to hold the encoding) is not read. */
        bool described = false;
        bool decodable = false;
        int channels = 0, bits = 0;
        bool floatingPoint = false;

        /** A chunk that the reader allocates at its stated size without checking the allocation,
            when it is larger than such a chunk can be: with it, a failed allocation would crash. */
        juce::String oversizedChunk;
        juce::int64 oversizedChunkSize = 0;
    };

    /** The largest chunk of the kinds the framework's readers allocate unchecked (WAV "bext",
        "smpl", "inst", "cue ", AIFF "INST"): broadcast descriptions, sampler loops, instrument
        settings and cue points take a few hundred bytes to a few kilobytes in real files, so 1 MiB
        leaves room a hundred times over. */
    constexpr juce::uint32 maximumUncheckedChunkBytes = 1024 * 1024;

    using ChunkId = std::array<char, 4>;

    bool is (const ChunkId& id, const char* name) { return memcmp (id.data(), name, 4) == 0; }

    juce::String chunkIdText (const ChunkId& id)
    {
        juce::String text;

        for (auto character : id)
            text << (character >= ' ' && character <= '~' ? juce::String::charToString (static_cast<juce::juce_wchar> (character)) : juce::String ("?"));

        return text;
    }

    std::optional<ChunkId> readChunkId (juce::InputStream& in)
    {
        ChunkId id {};
        return in.read (id.data(), 4) == 4 ? std::optional<ChunkId> (id) : std::nullopt;
    }

    bool isDecodableIntegerSize (int bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

    juce::String sizedEncoding (int bits, bool floatingPoint)
    {
        return juce::String (bits) + (floatingPoint ? "-bit floating-point samples" : "-bit integer samples");
    }

    void noteUncheckedChunk (HeaderFacts& facts, const ChunkId& id, juce::uint32 size)
    {
        if (size > maximumUncheckedChunkBytes && facts.oversizedChunk.isEmpty())
        {
            facts.oversizedChunk = chunkIdText (id);
            facts.oversizedChunkSize = size;
        }
    }

    std::optional<HeaderFacts> inspectWave (juce::InputStream& in, juce::int64 fileSize, bool rf64)
    {
        // The rest of the RIFF header: its size (unused in an RF64 file), and the form type.
        const auto riffSize = static_cast<juce::uint32> (in.readInt());
        const auto form = readChunkId (in);

        if (! form.has_value() || ! is (*form, "WAVE"))
            return std::nullopt;

        constexpr juce::int64 riffHeaderSize = 8;
        auto end = rf64 ? fileSize : juce::jmin (fileSize, riffHeaderSize + riffSize);
        juce::int64 rf64DataSize = -1;

        HeaderFacts facts;
        facts.container = "a WAV";
        facts.wave = true;

        // WAVE_FORMAT_PCM, _IEEE_FLOAT and _EXTENSIBLE; the others are only named.
        constexpr int integerTag = 1, floatTag = 3, extensibleTag = 0xfffe;
        constexpr juce::uint32 plainFormatSize = 16, extensibleFormatSize = 40, noSize = 0xffffffff;

        for (auto position = in.getPosition(); position + 8 <= end; position = in.getPosition())
        {
            const auto id = readChunkId (in);

            if (! id.has_value())
                break;

            const auto size = static_cast<juce::uint32> (in.readInt());
            const auto body = in.getPosition();
            auto bodySize = static_cast<juce::int64> (size);

            if (is (*id, "ds64") && rf64)
            {
                // The 64-bit sizes of an RF64 file: the RIFF form's, then the data chunk's.
                const auto formSize = in.readInt64();
                rf64DataSize = in.readInt64();
                end = juce::jmin (fileSize, riffHeaderSize + formSize);
            }
            else if (is (*id, "fmt "))
            {
                facts.described = size >= plainFormatSize;

                if (facts.described)
                {
                    auto tag = static_cast<int> (static_cast<juce::uint16> (in.readShort()));
                    facts.channels = static_cast<juce::uint16> (in.readShort());
                    in.skipNextBytes (8); // the sample rate and the bytes per second
                    const auto blockAlign = static_cast<juce::uint16> (in.readShort());
                    facts.bits = static_cast<juce::uint16> (in.readShort());
                    auto knownTag = true;

                    if (tag == extensibleTag)
                    {
                        // The sub-format GUID after the extension's size, valid bits and channel
                        // mask: the format tag, then the fixed tail that every such GUID shares.
                        constexpr juce::uint8 guidTail[] { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
                        std::array<juce::uint8, sizeof (guidTail)> tail {};

                        in.skipNextBytes (8);
                        const auto subFormat = static_cast<juce::uint32> (in.readInt());
                        const auto tailRead = in.read (tail.data(), static_cast<int> (tail.size()));
                        knownTag = size >= extensibleFormatSize && tailRead == static_cast<int> (tail.size()) && memcmp (tail.data(), guidTail, tail.size()) == 0 && subFormat <= 0xffff;
                        tag = knownTag ? static_cast<int> (subFormat) : -1;
                    }

                    facts.floatingPoint = tag == floatTag;
                    const auto frameBytes = facts.channels * facts.bits / 8;

                    if (tag == integerTag || tag == floatTag)
                    {
                        facts.encoding = sizedEncoding (facts.bits, facts.floatingPoint);
                        facts.decodable = (facts.floatingPoint ? facts.bits == 32 : isDecodableIntegerSize (facts.bits)) && blockAlign == frameBytes;

                        if (blockAlign != frameBytes)
                            facts.encoding << " in frames of " << juce::String (blockAlign) << " bytes";
                    }
                    else
                    {
                        struct NamedTag
                        {
                            int tag;
                            const char* name;
                        };

                        constexpr NamedTag namedTags[] { { 2, "Microsoft ADPCM samples" }, { 6, "A-law samples" }, { 7, "mu-law samples" }, { 0x11, "IMA ADPCM samples" }, { 0x31, "GSM 6.10 samples" }, { 0x50, "MPEG audio" }, { 0x55, "MPEG layer 3 audio" } };

                        facts.encoding = knownTag ? "format tag 0x" + juce::String::toHexString (tag).paddedLeft ('0', 4) : juce::String ("an unknown extensible sub-format");
                        facts.decodable = false;

                        for (const auto& named : namedTags)
                            if (named.tag == tag)
                                facts.encoding = named.name;
                    }
                }
            }
            else if (is (*id, "data"))
            {
                if (rf64 && size == noSize && rf64DataSize >= 0)
                    bodySize = rf64DataSize;
            }
            else if (is (*id, "bext") || is (*id, "smpl") || is (*id, "inst") || is (*id, "INST") || is (*id, "cue "))
            {
                noteUncheckedChunk (facts, *id, size);
            }

            // Chunks start at even offsets.
            if (! in.setPosition (body + bodySize + (bodySize & 1)))
                break;
        }

        return facts;
    }

    std::optional<HeaderFacts> inspectAiff (juce::InputStream& in, juce::int64 fileSize)
    {
        const auto formSize = static_cast<juce::uint32> (in.readIntBigEndian());
        const auto form = readChunkId (in);

        if (! form.has_value() || ! (is (*form, "AIFF") || is (*form, "AIFC")))
            return std::nullopt;

        constexpr juce::int64 formHeaderSize = 8;
        const auto end = juce::jmin (fileSize, formHeaderSize + formSize);

        HeaderFacts facts;
        facts.container = is (*form, "AIFC") ? "an AIFF-C" : "an AIFF";

        // The common chunk without a compression type; with one, AIFF-C adds its four characters.
        constexpr juce::uint32 commonSize = 18;

        for (auto position = in.getPosition(); position + 8 <= end; position = in.getPosition())
        {
            const auto id = readChunkId (in);

            if (! id.has_value())
                break;

            const auto size = static_cast<juce::uint32> (in.readIntBigEndian());
            const auto body = in.getPosition();

            if (is (*id, "COMM"))
            {
                facts.described = size >= commonSize;

                if (facts.described)
                {
                    facts.channels = static_cast<juce::uint16> (in.readShortBigEndian());
                    in.skipNextBytes (4); // the frame count
                    facts.bits = static_cast<juce::uint16> (in.readShortBigEndian());
                    in.skipNextBytes (10); // the sample rate

                    // As the reader does, a compression type is read wherever the chunk has room.
                    ChunkId compression { 'N', 'O', 'N', 'E' };

                    if (size > commonSize)
                        compression = readChunkId (in).value_or (ChunkId { ' ', ' ', ' ', ' ' });

                    const auto integer = is (compression, "NONE") || is (compression, "twos") || is (compression, "sowt");
                    facts.floatingPoint = is (compression, "fl32") || is (compression, "FL32") || is (compression, "fl64") || is (compression, "FL64");

                    if (integer || facts.floatingPoint)
                    {
                        facts.encoding = sizedEncoding (facts.bits, facts.floatingPoint);
                        facts.decodable = integer ? isDecodableIntegerSize (facts.bits) : (facts.bits == 32 && (is (compression, "fl32") || is (compression, "FL32")));
                    }
                    else
                    {
                        struct NamedType
                        {
                            const char* type;
                            const char* name;
                        };

                        constexpr NamedType namedTypes[] { { "alaw", "A-law samples" }, { "ALAW", "A-law samples" }, { "ulaw", "mu-law samples" }, { "ULAW", "mu-law samples" }, { "ima4", "IMA ADPCM samples" } };

                        facts.encoding = "compression type '" + chunkIdText (compression) + "'";
                        facts.decodable = false;

                        for (const auto& named : namedTypes)
                            if (is (compression, named.type))
                                facts.encoding = named.name;
                    }
                }
            }
            else if (is (*id, "INST"))
            {
                noteUncheckedChunk (facts, *id, size);
            }

            // The reader aligns each chunk to an even offset in the file.
            const auto next = body + static_cast<juce::int64> (size);

            if (! in.setPosition (next + (next & 1)))
                break;
        }

        return facts;
    }

    /** The header's facts, or nothing when the file is no WAV or AIFF file at all. */
    std::optional<HeaderFacts> inspectHeader (juce::InputStream& in, juce::int64 fileSize)
    {
        const auto container = readChunkId (in);

        if (! container.has_value())
            return std::nullopt;

        if (is (*container, "RIFF") || is (*container, "RF64"))
            return inspectWave (in, fileSize, is (*container, "RF64"));

        if (is (*container, "FORM"))
            return inspectAiff (in, fileSize);

        if (is (*container, "RIFX"))
        {
            // The framework reads no big-endian WAV file.
            HeaderFacts facts;
            facts.container = "a big-endian WAV (RIFX)";
            facts.described = true;
            return facts;
        }

        return std::nullopt;
    }
} // namespace

//==============================================================================
struct AudioFileReader::Source
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    ShortReadWatcher* watch = nullptr; // owned by the reader
    juce::String path;
    juce::int64 fileSize = 0, position = 0;

    juce::String damagedMessage() const
    {
        return path + " is damaged: its header claims " + juce::String (reader->lengthInSamples) + " sample frames, more than its " + juce::String (fileSize) + " bytes hold";
    }
};

AudioFileReader::AudioFileReader (std::unique_ptr<Source> sourceToUse) :
    source (std::move (sourceToUse))
{
}

AudioFileReader::~AudioFileReader() = default;

double AudioFileReader::getSampleRate() const noexcept { return source->reader->sampleRate; }
int AudioFileReader::getNumChannels() const noexcept { return static_cast<int> (source->reader->numChannels); }
juce::int64 AudioFileReader::getLengthInSamples() const noexcept { return source->reader->lengthInSamples; }

std::unique_ptr<AudioFileReader> AudioFileReader::open (const juce::File& file, juce::String& errorMessage)
{
    const auto path = file.getFullPathName();

    if (file.isDirectory())
    {
        errorMessage = path + " is a folder, not an audio file";
        return nullptr;
    }

    if (! file.existsAsFile())
    {
        errorMessage = "no such input file: " + path;
        return nullptr;
    }

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
    {
        errorMessage = "cannot open " + path + ": " + stream->getStatus().getErrorMessage();
        return nullptr;
    }

    const auto fileSize = stream->getTotalLength();
    const auto facts = inspectHeader (*stream, fileSize);

    if (facts.has_value() && facts->oversizedChunk.isNotEmpty())
    {
        errorMessage = path + " has a '" + facts->oversizedChunk + "' chunk of " + juce::String (facts->oversizedChunkSize) + " bytes, more than such a chunk holds (quillhost reads up to "
                       + juce::String (maximumUncheckedChunkBytes) + " bytes)";
        return nullptr;
    }

    if (facts.has_value() && facts->described && ! facts->decodable)
    {
        errorMessage = path + " is " + facts->container + " file" + (facts->encoding.isNotEmpty() ? " of " + facts->encoding : juce::String())
                       + ", which quillhost cannot decode (it reads 8, 16, 24 and 32-bit integer and 32-bit floating-point samples)";
        return nullptr;
    }

    const auto cannotRead = [&]
    {
        errorMessage = "cannot read " + path + " as a WAV or AIFF file";
        return nullptr;
    };

    // Only what the header's own reading has vouched for is decoded.
    if (! facts.has_value() || ! facts->described || ! stream->setPosition (0))
        return cannotRead();

    auto source = std::make_unique<Source>();
    source->path = path;
    source->fileSize = fileSize;
    source->watch = new ShortReadWatcher (std::move (stream));

    // The reader owns the stream from here on, and deletes it when it fails to open. Its formats'
    // own entry points are used: the format manager's would delete the stream a second time when
    // the reader's constructor throws (it runs out of memory loading a metadata chunk).
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::AudioFormat& format = facts->wave ? static_cast<juce::AudioFormat&> (wav) : aiff;
    source->reader.reset (format.createReaderFor (source->watch, true));
    auto* reader = source->reader.get();

    // The reader must have read the same encoding from the header.
    if (reader == nullptr || static_cast<int> (reader->numChannels) != facts->channels
        || static_cast<int> (reader->bitsPerSample) != facts->bits || reader->usesFloatingPointData != facts->floatingPoint)
        return cannotRead();

    // An hour at 384 kHz: the most the host reads, whatever a header claims.
    constexpr juce::int64 maximumLength = 3600LL * 384000LL;

    if (reader->lengthInSamples <= 0 || reader->lengthInSamples > maximumLength || reader->sampleRate <= 0.0)
    {
        errorMessage = path + " holds no usable audio";
        return nullptr;
    }

    if (reader->numChannels < 1 || reader->numChannels > 2)
    {
        errorMessage = path + " has " + juce::String (reader->numChannels) + " channels; the host takes mono or stereo";
        return nullptr;
    }

    // Nothing is read for more frames than the file's bytes can hold. What the header and the chunks
    // before the audio take shows when the last frame is read: the watcher sees the read come up short.
    const auto bytesPerFrame = juce::jmax<juce::int64> (1, static_cast<juce::int64> (reader->numChannels * reader->bitsPerSample / 8));

    if (reader->lengthInSamples > fileSize / bytesPerFrame)
    {
        errorMessage = source->damagedMessage();
        return nullptr;
    }

    source->watch->watching = true;
    juce::AudioBuffer<float> lastFrame (static_cast<int> (reader->numChannels), 1);
    reader->read (&lastFrame, 0, 1, reader->lengthInSamples - 1, true, true);

    if (source->watch->cameUpShort)
    {
        errorMessage = source->damagedMessage();
        return nullptr;
    }

    return std::unique_ptr<AudioFileReader> (new AudioFileReader (std::move (source)));
}

bool AudioFileReader::readNext (juce::AudioBuffer<float>& destination, int count, juce::String& errorMessage)
{
    jassert (destination.getNumChannels() >= getNumChannels() && count <= destination.getNumSamples());

    const auto available = static_cast<int> (juce::jlimit<juce::int64> (0, count, getLengthInSamples() - source->position));
    juce::AudioBuffer<float> channels (destination.getArrayOfWritePointers(), getNumChannels(), 0, count);

    if (available > 0 && ! source->reader->read (&channels, 0, available, source->position, true, true))
    {
        errorMessage = "cannot read the samples of " + source->path;
        return false;
    }

    for (int channel = 0; channel < getNumChannels(); ++channel)
        channels.clear (channel, available, count - available);

    source->position += count;

    if (source->watch->cameUpShort)
    {
        errorMessage = source->damagedMessage();
        return false;
    }

    return true;
}

std::optional<AudioFileContents> readAudioFile (const juce::File& file, juce::String& errorMessage)
{
    auto reader = AudioFileReader::open (file, errorMessage);

    if (reader == nullptr)
        return std::nullopt;

    if (reader->getLengthInSamples() > std::numeric_limits<int>::max())
    {
        errorMessage = file.getFullPathName() + " is too long to read whole";
        return std::nullopt;
    }

    AudioFileContents contents;
    contents.sampleRate = reader->getSampleRate();
    contents.samples.setSize (reader->getNumChannels(), static_cast<int> (reader->getLengthInSamples()));

    if (! reader->readNext (contents.samples, contents.samples.getNumSamples(), errorMessage))
        return std::nullopt;

    return contents;
}

//==============================================================================
namespace
{
    /** Input samples fed to the interpolators per call; a call needs up to about this many more
        for the interpolator's look-ahead and the rounding of the read position. */
    constexpr int resamplerInputPiece = 4096;
} // namespace

ProcessingRateSource::ProcessingRateSource (AudioFileReader& readerToUse, double processingRate) :
    reader (readerToUse),
    resampled (! juce::approximatelyEqual (processingRate, readerToUse.getSampleRate())),
    ratio (readerToUse.getSampleRate() / processingRate),
    length (readerToUse.getLengthInSamples())
{
    if (! resampled)
        return;

    length = juce::jmax<juce::int64> (1, static_cast<juce::int64> (std::ceil (static_cast<double> (reader.getLengthInSamples()) / ratio)));
    interpolators.resize (static_cast<size_t> (reader.getNumChannels()));

    // A call for m outputs uses at most (m + 1) x ratio + 1 inputs (see readNext).
    constexpr int slack = 8;
    pendingInput.setSize (reader.getNumChannels(), resamplerInputPiece + 2 * static_cast<int> (std::ceil (ratio)) + slack);
}

ProcessingRateSource::~ProcessingRateSource() = default;

bool ProcessingRateSource::refill (int needed, juce::String& errorMessage)
{
    if (filled - pending >= needed)
        return true;

    const auto kept = filled - pending;

    for (int channel = 0; channel < pendingInput.getNumChannels(); ++channel)
        memmove (pendingInput.getWritePointer (channel), pendingInput.getReadPointer (channel, pending), static_cast<size_t> (kept) * sizeof (float));

    pending = 0;
    filled = kept;

    // The reader gives silence after the end of the file, as the whole-file conversion padded it.
    const auto count = pendingInput.getNumSamples() - filled;
    juce::AudioBuffer<float> space (pendingInput.getArrayOfWritePointers(), pendingInput.getNumChannels(), filled, count);

    if (! reader.readNext (space, count, errorMessage))
        return false;

    filled += count;
    return true;
}

bool ProcessingRateSource::readNext (juce::AudioBuffer<float>& destination, int count, juce::String& errorMessage)
{
    if (! resampled)
        return reader.readNext (destination, count, errorMessage);

    // Before each output the interpolator takes inputs while its read position is at least one
    // sample ahead; the position then starts below 1 + ratio and moves by ratio per output, so m
    // outputs take at most 1 + m x ratio inputs. The guard covers the rounding of the position.
    const auto outputsPerCall = juce::jmax (1, static_cast<int> (resamplerInputPiece / ratio));
    constexpr int guard = 2;

    for (int produced = 0; produced < count;)
    {
        const auto outputs = juce::jmin (outputsPerCall, count - produced);

        if (! refill (static_cast<int> (std::ceil ((outputs + 1) * ratio)) + guard, errorMessage))
            return false;

        int used = 0;

        for (size_t channel = 0; channel < interpolators.size(); ++channel)
        {
            const auto index = static_cast<int> (channel);
            used = interpolators[channel].process (ratio, pendingInput.getReadPointer (index, pending), destination.getWritePointer (index, produced), outputs);
        }

        // The channels' interpolators move in step: each used the same number of inputs.
        pending += used;
        jassert (pending <= filled);
        produced += outputs;
    }

    return true;
}

//==============================================================================
FloatWavWriter::FloatWavWriter (juce::OutputStream& stream, int numChannels, double sampleRate)
{
    auto reference = std::make_unique<StreamReference> (stream);
    juce::WavAudioFormat wav;
    constexpr int floatBits = 32;
    writer.reset (wav.createWriterFor (reference.get(), sampleRate, static_cast<unsigned int> (numChannels), floatBits, {}, 0));

    if (writer == nullptr)
    {
        error = "no WAV writer for " + juce::String (numChannels) + " channels at " + juce::String (sampleRate) + " Hz";
        return;
    }

    reference.release(); // the writer owns it now
    channels.resize (static_cast<size_t> (numChannels) + 1, nullptr);
}

FloatWavWriter::~FloatWavWriter() = default;

bool FloatWavWriter::write (const juce::AudioBuffer<float>& samples, int start, int count)
{
    jassert (writer != nullptr && samples.getNumChannels() >= static_cast<int> (writer->getNumChannels()));

    // The writer takes one pointer per channel of its own, and stops at a null one.
    for (size_t channel = 0; channel + 1 < channels.size(); ++channel)
        channels[channel] = samples.getReadPointer (static_cast<int> (channel), start);

    return writer->writeFromFloatArrays (channels.data(), static_cast<int> (writer->getNumChannels()), count);
}

juce::String FloatWavWriter::finish()
{
    // The writer completes the header as it closes.
    writer.reset();
    return {};
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& errorMessage)
{
    return writeOutputFile (
        file,
        [&] (juce::OutputStream& stream) -> juce::String
        {
            FloatWavWriter writer (stream, samples.getNumChannels(), sampleRate);

            if (writer.getError().isNotEmpty())
                return writer.getError();

            if (! writer.write (samples, 0, samples.getNumSamples()))
                return "the samples could not be written";

            return writer.finish();
        },
        errorMessage);
}

//==============================================================================
TestSignal::TestSignal (double rate, double seconds) :
    sampleRate (rate),
    length (juce::jmax (1, juce::roundToInt (seconds * rate))),
    // 10 ms fades keep the ends free of clicks.
    fadeLength (juce::jmax (1, juce::roundToInt (0.01 * rate)))
{
}

void TestSignal::render (juce::AudioBuffer<float>& destination, juce::int64 start, int count) const
{
    struct Partial
    {
        double frequency, level, rightPhase;
    };

    // One partial per default band (crossovers at 200 Hz, 1 kHz and 5 kHz); the summed levels stay
    // near 0.5, about -6 dBFS.
    constexpr Partial partials[] { { 110.0, 0.18, 0.0 }, { 440.0, 0.14, 0.8 }, { 2200.0, 0.1, 1.9 }, { 8800.0, 0.08, 2.7 } };

    for (int offset = 0; offset < count; ++offset)
    {
        const auto i = start + offset;
        const auto t = static_cast<double> (i) / sampleRate;
        double left = 0.0, right = 0.0;

        for (const auto& partial : partials)
        {
            const auto phase = juce::MathConstants<double>::twoPi * partial.frequency * t;
            left += partial.level * std::sin (phase);
            right += partial.level * std::sin (phase + partial.rightPhase);
        }

        const auto fade = juce::jmin (1.0, static_cast<double> (juce::jmin (i, length - 1 - i)) / static_cast<double> (fadeLength));
        destination.setSample (0, offset, static_cast<float> (left * fade));
        destination.setSample (1, offset, static_cast<float> (right * fade));
    }
}

juce::AudioBuffer<float> makeTestSignal (double sampleRate, double seconds)
{
    const TestSignal signal (sampleRate, seconds);
    juce::AudioBuffer<float> buffer (2, static_cast<int> (signal.getLengthInSamples()));
    signal.render (buffer, 0, buffer.getNumSamples());
    return buffer;
}

std::optional<std::array<float, 2>> writeTestSignalFile (const juce::File& file, double sampleRate, double seconds, juce::String& errorMessage)
{
    const TestSignal signal (sampleRate, seconds);
    std::array<float, 2> peaks {};

    const auto written = writeOutputFile (
        file,
        [&] (juce::OutputStream& stream) -> juce::String
        {
            // Caught here, so that the output file is removed like after any other failure.
            try
            {
                FloatWavWriter writer (stream, 2, sampleRate);

                if (writer.getError().isNotEmpty())
                    return writer.getError();

                constexpr int blockSize = 4096;
                juce::AudioBuffer<float> block (2, blockSize);

                for (juce::int64 position = 0; position < signal.getLengthInSamples(); position += blockSize)
                {
                    const auto count = static_cast<int> (juce::jmin<juce::int64> (blockSize, signal.getLengthInSamples() - position));
                    signal.render (block, position, count);

                    for (int channel = 0; channel < 2; ++channel)
                        peaks[static_cast<size_t> (channel)] = juce::jmax (peaks[static_cast<size_t> (channel)], block.getMagnitude (channel, 0, count));

                    if (! writer.write (block, 0, count))
                        return "the samples could not be written";
                }

                return writer.finish();
            }
            catch (const std::bad_alloc&)
            {
                return "out of memory";
            }
        },
        errorMessage);

    if (! written)
        return std::nullopt;

    return peaks;
}

juce::String peakText (float magnitude)
{
    if (magnitude <= 0.0f)
        return "-inf dBFS";

    return juce::String (juce::Decibels::gainToDecibels (magnitude, -1000.0f), 1) + " dBFS";
}

} // namespace qm::host
