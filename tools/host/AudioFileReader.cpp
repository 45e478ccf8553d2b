#include "AudioFileReader.h"

#include "InputFile.h"
#include "InputFormats.h"
#include "ProcessorTimeLimit.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::host
{
namespace
{
    struct SndfileCloser
    {
        void operator() (SNDFILE* file) const { sf_close (file); }
    };

    using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

    /** libsndfile's last error, as the end of a one-line message: without its full stop. */
    juce::String sndfileError (SNDFILE* file)
    {
        return juce::String (sf_strerror (file)).trim().trimCharactersAtEnd (".");
    }

    /** The chunks that libsndfile's parse met and kept (the chunks of the file's top level, in the
        file's order), through its chunk API: those with one ID, or all of them (a null ID). Each with
        its size as the file gives it and the first bytes of its body, as many as it holds of a
        buffer's.

        The API gives a chunk's ID with its bytes only, and must never be asked for the bytes of an
        empty chunk (it divides by their count): in a walk of all the chunks, an empty one has no ID.
        libsndfile keeps one iterator for a file, and a walk of all takes on the ID of a walk that
        stopped before its end: a walk of all comes before the others. */
    template <size_t bodyBytes>
    struct StoredChunk
    {
        std::optional<std::array<char, 4>> id;
        juce::uint32 size = 0;
        std::array<juce::uint8, bodyBytes> body {};

        /** Whether the chunk's size covers the bytes up to this offset in its body. */
        bool holds (size_t end) const { return size >= end; }

        bool is (const char* wanted) const { return id.has_value() && memcmp (id->data(), wanted, id->size()) == 0; }
    };

    template <size_t bodyBytes>
    std::vector<StoredChunk<bodyBytes>> storedChunks (SNDFILE* file, const char* id)
    {
        SF_CHUNK_INFO wanted {};

        if (id != nullptr)
        {
            std::strncpy (wanted.id, id, sizeof (wanted.id) - 1);
            wanted.id_size = static_cast<unsigned> (strlen (wanted.id));
        }

        std::vector<StoredChunk<bodyBytes>> chunks;

        for (auto* iterator = sf_get_chunk_iterator (file, id != nullptr ? &wanted : nullptr); iterator != nullptr; iterator = sf_next_chunk_iterator (iterator))
        {
            SF_CHUNK_INFO info {};

            if (sf_get_chunk_size (iterator, &info) != SF_ERR_NO_ERROR)
                break;

            StoredChunk<bodyBytes> chunk;
            chunk.size = info.datalen;

            if (id != nullptr)
                chunk.id.emplace (std::array<char, 4> { id[0], id[1], id[2], id[3] });

            // libsndfile reads as much of the body as both the buffer and the chunk's size hold, and
            // divides by that count: it is never asked for nothing (an empty chunk).
            if (bodyBytes > 0 && chunk.size > 0)
            {
                info.datalen = static_cast<unsigned> (bodyBytes);
                info.data = chunk.body.data();

                if (sf_get_chunk_data (iterator, &info) != SF_ERR_NO_ERROR)
                    break;

                // The files that quillhost reads have IDs of four bytes.
                if (info.id_size == 4)
                    chunk.id.emplace (std::array<char, 4> { info.id[0], info.id[1], info.id[2], info.id[3] });
            }

            chunks.push_back (chunk);
        }

        return chunks;
    }

    std::optional<juce::int64> missingChunk (const char* id, juce::String& reason)
    {
        reason = juce::String ("is damaged: its ") + id + " chunk is missing or too short";
        return std::nullopt;
    }

    /** A chunk whose bytes, as the chunk API gives them, are not those that libsndfile's parse read:
        after a chunk that runs past its own size, the parse reads on from its cache of the bytes it
        has read, while it keeps the place where its reads of the file have got to as the next
        chunk's. Such bytes make no claim. */
    std::optional<juce::int64> unreadableChunk (const char* id, juce::String& reason)
    {
        reason = juce::String ("is damaged: its chunks overlap, and its ") + id + " chunk cannot be read where libsndfile read it";
        return std::nullopt;
    }

    /** An AIFF sample rate, an 80-bit extended number, as libsndfile 1.2 makes it a whole number
        (tenbytefloat2int in aiff.c), telling ranges apart by the exponent's bytes: 0 for a negative
        number, 1 below 2, stand-ins of its own from 2^30 up, and otherwise the top 31 bits of the
        mantissa shifted down by what the exponent lacks of 30. */
    int sndfileAiffRate (const juce::uint8* bytes)
    {
        // The sign bit, then the exponent's two bytes, biased by 16383: 0x3fff is 2^0, 0x401d 2^30.
        constexpr juce::uint8 signBit = 0x80, highByteBelowTwo = 0x3f, highByteBelow2To257 = 0x40, largestLowByte = 0x1c;
        // libsndfile's rates for the exponents it does not convert.
        constexpr int rateFrom2To257 = 0x4000000, rateFrom2To30 = 800000000;
        // The low exponent byte at which the mantissa's top 31 bits are the whole number, and where
        // the mantissa starts.
        constexpr int lowByteOfWholeMantissa = 29;
        constexpr size_t mantissaOffset = 2;

        if ((bytes[0] & signBit) != 0)
            return 0;

        if (bytes[0] <= highByteBelowTwo)
            return 1;

        if (bytes[0] > highByteBelow2To257)
            return rateFrom2To257;

        if (bytes[1] > largestLowByte)
            return rateFrom2To30;

        const auto topBits = juce::ByteOrder::bigEndianInt (bytes + mantissaOffset) >> 1;
        return static_cast<int> (topBits >> (lowByteOfWholeMantissa - bytes[1]));
    }

    /** The audio of an RF64 file's header, in sample frames, as rf64_read_header takes it from the
        chunks in the file's order: a data chunk claims the data size of the first ds64 chunk when
        that came before it, else its own size (where that is not 0xffffffff, which keeps the claim
        of the data chunk before it); one of size 0 after a ds64 chunk whose RIFF size is 8 (a writer
        that never finished) claims the rest of the file. The last data chunk's claim counts: its
        samples are the ones libsndfile decodes. */
    std::optional<juce::int64> claimedRf64Frames (SNDFILE* file, const SF_INFO& info, juce::int64 fileSize, int bytesPerFrame, juce::String& reason)
    {
        constexpr size_t riffSizeOffset = 0, dataSizeOffset = 8, dataSizeEnd = 16;
        // The walk of all comes first (see storedChunks).
        const auto chunks = storedChunks<dataSizeEnd> (file, nullptr);
        const auto ds64 = storedChunks<0> (file, "ds64");
        const auto data = storedChunks<0> (file, "data");

        if (data.empty())
            return missingChunk ("data", reason);

        // libsndfile reads the first ds64 chunk's fields where they lie even when its size ends
        // before them: such a chunk claims what no chunk API gives.
        if (! ds64.empty() && ! ds64.front().holds (dataSizeEnd))
            return missingChunk ("ds64", reason);

        const auto indexOf = [&chunks] (const char* id, bool last)
        {
            std::optional<size_t> found;

            for (size_t i = 0; i < chunks.size() && (last || ! found.has_value()); ++i)
                if (chunks[i].is (id))
                    found = i;

            return found;
        };

        const auto firstDs64 = ds64.empty() ? std::nullopt : indexOf ("ds64", false);
        const auto lastDataSize = data.back().size;

        // An empty data chunk has no place in the walk of all. After no ds64 chunk, it claims
        // nothing: libsndfile found audio only if one came before it.
        const auto lastData = indexOf ("data", true);
        const auto ds64First = firstDs64.has_value() && (lastDataSize == 0 ? info.frames > 0 : lastData.has_value() && *firstDs64 < *lastData);
        juce::uint64 bytes = 0;

        if (ds64First)
        {
            const auto* fields = chunks[*firstDs64].body.data();
            // libsndfile's signs of a file whose writer never finished: a RIFF size of 8, an empty
            // data chunk, and more than the 44 bytes of a plain header.
            constexpr juce::uint64 unwrittenRiffSize = 8;
            constexpr juce::int64 plainHeaderSize = 44;

            if (lastDataSize == 0 && juce::ByteOrder::littleEndianInt64 (fields + riffSizeOffset) == unwrittenRiffSize && fileSize > plainHeaderSize)
                return info.frames;

            bytes = juce::ByteOrder::littleEndianInt64 (fields + dataSizeOffset);
        }
        else
        {
            // The size of a data chunk whose size is in a ds64 chunk.
            constexpr juce::uint32 sizeInDs64 = 0xffffffff;
            auto claiming = data.rbegin();

            while (claiming != data.rend() && claiming->size == sizeInDs64)
                ++claiming;

            // Without a claim, libsndfile does not open the file.
            if (claiming == data.rend())
                return missingChunk ("data", reason);

            bytes = claiming->size;
        }

        const auto frames = static_cast<juce::int64> (std::min<juce::uint64> (bytes / static_cast<juce::uint64> (bytesPerFrame), std::numeric_limits<juce::int64>::max()));

        // libsndfile finds the claim, or the part of it that the file holds: never more.
        if (frames < info.frames)
            return unreadableChunk (ds64First ? "ds64" : "data", reason);

        return frames;
    }

    /** The audio that a file's header claims, in sample frames; nothing, with the reason after the
        file's path, when the header does not say.

        libsndfile shortens the audio that a header claims beyond the end of the file to what the
        file holds (info.frames), and counts an AIFF file's frames from its sound data chunk whatever
        the common chunk says. The claim comes from the chunk that libsndfile's parse took it from,
        as its chunk API keeps it (sf_get_chunk_iterator, sf_get_chunk_size, sf_get_chunk_data):
        - WAV: the size of the last "data" chunk, the one whose samples libsndfile decodes; a file
          whose sizes were never written (a RIFF size of 8, a data size of 0) claims the rest of the
          file, as libsndfile takes it (wav_read_header).
        - RF64: the data size (the 8 bytes after the RIFF size) of the first "ds64" chunk when it
          comes before the last "data" chunk, else that data chunk's size, the one libsndfile reads
          (rf64_read_header; see claimedRf64Frames). A file without a ds64 chunk claims the data
          chunk's size.
        - AIFF: the frame count (the 4 bytes after the channel count) of the last "COMM" chunk, the
          one libsndfile keeps (aiff_read_comm_chunk), where the chunk's bytes hold the channel count
          and rate that libsndfile read from it (see unreadableChunk).
        libsndfile reads those fields where they lie even when the chunk's size ends before them, so
        such a chunk claims what no chunk API gives: the file is refused as damaged.

        Claims are counted in whole frames, as libsndfile counts what it finds: it decodes no part of
        a frame, so a claim that the file lacks only part of a frame of loses nothing that it holds.
    */
    std::optional<juce::int64> claimedFrames (SNDFILE* file, const InputContainer& container, const SF_INFO& info, juce::int64 fileSize, int bytesPerFrame, juce::String& reason)
    {
        switch (container.claim)
        {
            case AudioClaim::dataChunk:
            {
                const auto data = storedChunks<0> (file, "data");
                const auto form = storedChunks<0> (file, container.id);

                if (data.empty() || form.empty())
                    return missingChunk ("data", reason);

                // The placeholder sizes of a writer that never finished.
                constexpr juce::uint32 unwrittenFormSize = 8;

                if (data.back().size == 0 && form.front().size == unwrittenFormSize)
                    return info.frames;

                return static_cast<juce::int64> (data.back().size) / bytesPerFrame;
            }

            case AudioClaim::ds64Chunk:
                return claimedRf64Frames (file, info, fileSize, bytesPerFrame, reason);

            case AudioClaim::commonChunk:
            {
                constexpr size_t frameCountOffset = 2, frameCountEnd = 6, rateOffset = 8, rateEnd = 18;
                const auto common = storedChunks<rateEnd> (file, "COMM");

                if (common.empty() || ! common.back().holds (frameCountEnd))
                    return missingChunk ("COMM", reason);

                const auto& last = common.back();
                const auto channels = juce::ByteOrder::bigEndianShort (last.body.data());

                if (channels != info.channels || (last.holds (rateEnd) && sndfileAiffRate (last.body.data() + rateOffset) != info.samplerate))
                    return unreadableChunk ("COMM", reason);

                return juce::ByteOrder::bigEndianInt (last.body.data() + frameCountOffset);
            }
        }

        return missingChunk ("audio", reason);
    }
} // namespace

//==============================================================================
struct AudioFileReader::Source
{
    /** Declared before the libsndfile handle that reads through it, so that it outlives it. */
    std::unique_ptr<InputFile> input;
    SndfileHandle file;
    SampleKind kind = SampleKind::integer;
    juce::String path;
    juce::int64 fileSize = 0, position = 0, length = 0;
    double sampleRate = 0.0;
    int channels = 0;

    /** Frames per read from libsndfile: interleaved samples of one read fill the buffers below. */
    static constexpr int framesPerRead = 4096;
    std::vector<int> integers;
    std::vector<float> floats;
    std::vector<double> doubles;

    /** Reads count interleaved frames into the buffer of the sample kind; the frames it read. */
    juce::int64 readInterleaved (int count)
    {
        switch (kind)
        {
            case SampleKind::float32:
                return sf_readf_float (file.get(), floats.data(), count);
            case SampleKind::float64:
                return sf_readf_double (file.get(), doubles.data(), count);
            case SampleKind::integer:
                break;
        }

        return sf_readf_int (file.get(), integers.data(), count);
    }

    /** One channel of the frames just read, as floats. Integers convert as the framework's readers
        convert them, so that every file that they read renders as before: the 32-bit integer rounded
        to the nearest float, times 2^-31, which is exact. */
    void deinterleave (int channel, float* destination, int count) const
    {
        const auto stride = static_cast<size_t> (channels);
        const auto first = static_cast<size_t> (channel);
        constexpr auto integerScale = 1.0f / 2147483648.0f;

        for (size_t i = 0; i < static_cast<size_t> (count); ++i)
        {
            const auto at = i * stride + first;

            switch (kind)
            {
                case SampleKind::float32:
                    destination[i] = floats[at];
                    break;
                case SampleKind::float64:
                    destination[i] = static_cast<float> (doubles[at]);
                    break;
                case SampleKind::integer:
                    destination[i] = static_cast<float> (integers[at]) * integerScale;
                    break;
            }
        }
    }
};

AudioFileReader::AudioFileReader (std::unique_ptr<Source> sourceToUse) :
    source (std::move (sourceToUse))
{
}

AudioFileReader::~AudioFileReader() = default;

double AudioFileReader::getSampleRate() const noexcept { return source->sampleRate; }
int AudioFileReader::getNumChannels() const noexcept { return source->channels; }
juce::int64 AudioFileReader::getLengthInSamples() const noexcept { return source->length; }

std::unique_ptr<AudioFileReader> AudioFileReader::open (const juce::File& file, juce::String& errorMessage, std::optional<double> processorSeconds, ProcessorTimeLimit::Discard discardWhenSpent)
{
    const auto path = file.getFullPathName();

    struct stat pathStatus
    {
    };

    if (::stat (path.toRawUTF8(), &pathStatus) != 0)
    {
        // As the kernel reasons: "in.wav/" names a folder, which a file in.wav is not.
        const auto reason = errno;
        errorMessage = reason == ENOENT ? "no such input file: " + path : "cannot open " + path + ": " + juce::String (strerror (reason));
        return nullptr;
    }

    // Told apart by the file's type itself: the framework's folder test holds for a socket too,
    // whose type shares a bit with a folder's.
    if (S_ISSOCK (pathStatus.st_mode) || S_ISDIR (pathStatus.st_mode))
    {
        errorMessage = path + (S_ISSOCK (pathStatus.st_mode) ? " is a socket" : " is a folder") + ", not an audio file";
        return nullptr;
    }

    std::optional<ProcessorTimeLimit> timeLimit;

    if (processorSeconds.has_value())
    {
        timeLimit.emplace (*processorSeconds, "quillhost: cannot read " + path + " in time: opening it took more than " + juce::String (*processorSeconds) + " s of processor time", discardWhenSpent);

        if (timeLimit->getStartFailure().isNotEmpty())
        {
            errorMessage = "cannot read " + path + ": the thread that limits the time its opening may take cannot start (" + timeLimit->getStartFailure() + ")";
            return nullptr;
        }
    }

    // Non-blocking: opening a named pipe would wait for a writer (a pipe cannot be read at an offset,
    // and is refused below). Reads of a file are not affected.
    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor < 0)
    {
        errorMessage = "cannot open " + path + ": " + juce::String (strerror (errno));
        return nullptr;
    }

    const auto cannotRead = [&] (const juce::String& reason)
    {
        errorMessage = "cannot read " + path + " as a WAV or AIFF file" + (reason.isNotEmpty() ? ": " + reason : juce::String());
        return nullptr;
    };

    struct stat status
    {
    };
    std::array<char, 12> firstBytes {};
    const auto statusRead = ::fstat (descriptor, &status) == 0;
    const auto firstBytesRead = ::pread (descriptor, firstBytes.data(), firstBytes.size(), 0) == static_cast<ssize_t> (firstBytes.size());
    const auto* container = findInputContainer (firstBytes);

    if (! statusRead || ! firstBytesRead || container == nullptr)
    {
        ::close (descriptor);
        return cannotRead ({});
    }

    const auto fileSize = static_cast<juce::int64> (status.st_size);
    auto input = std::make_unique<InputFile> (descriptor, fileSize, container->hasLists, container->bigEndian);

    SF_INFO info {};
    SndfileHandle sndfile (input->open (info));

    if (input->getRefusal().isNotEmpty())
    {
        errorMessage = path + " " + input->getRefusal();
        return nullptr;
    }

    if (sndfile == nullptr)
        return cannotRead (sndfileError (nullptr));

    const auto major = info.format & SF_FORMAT_TYPEMASK;

    if (major != container->sndfileFormats[0] && major != container->sndfileFormats[1])
        return cannotRead ({});

    const auto subtype = info.format & SF_FORMAT_SUBMASK;
    const auto* encoding = findSampleEncoding (subtype);

    if (encoding == nullptr)
    {
        errorMessage = path + " is " + container->name + " file of " + sndfileEncodingName (subtype) + " samples, which quillhost does not decode (it reads " + decodedEncodingsText + ")";
        return nullptr;
    }

    if (info.channels < 1 || info.channels > 2)
    {
        errorMessage = path + " has " + juce::String (info.channels) + " channels; the host takes mono or stereo";
        return nullptr;
    }

    juce::String reason;
    const auto claim = claimedFrames (sndfile.get(), *container, info, fileSize, info.channels * encoding->bytesPerSample, reason);

    if (! claim.has_value())
    {
        errorMessage = path + " " + reason;
        return nullptr;
    }

    if (*claim > info.frames)
    {
        errorMessage = path + " " + claimsMoreThanItHolds (*claim, fileSize);
        return nullptr;
    }

    // An AIFF file's common chunk may count fewer frames than its sound data holds: only those are
    // audio, as the framework's reader took them.
    const auto length = juce::jmin<juce::int64> (info.frames, *claim);

    // An hour at 384 kHz: the most the host reads, whatever a header claims.
    constexpr juce::int64 maximumLength = 3600LL * 384000LL;

    if (length <= 0 || length > maximumLength || info.samplerate <= 0)
    {
        errorMessage = path + " holds no usable audio";
        return nullptr;
    }

    auto source = std::make_unique<Source>();
    source->input = std::move (input);
    source->file = std::move (sndfile);
    source->kind = encoding->kind;
    source->path = path;
    source->fileSize = fileSize;
    source->length = length;
    source->sampleRate = info.samplerate;
    source->channels = info.channels;

    const auto bufferSize = static_cast<size_t> (Source::framesPerRead * info.channels);

    if (encoding->kind == SampleKind::float32)
        source->floats.resize (bufferSize);
    else if (encoding->kind == SampleKind::float64)
        source->doubles.resize (bufferSize);
    else
        source->integers.resize (bufferSize);

    return std::unique_ptr<AudioFileReader> (new AudioFileReader (std::move (source)));
}

bool AudioFileReader::readNext (juce::AudioBuffer<float>& destination, int count, juce::String& errorMessage)
{
    jassert (destination.getNumChannels() >= getNumChannels() && count <= destination.getNumSamples());

    const auto available = static_cast<int> (juce::jlimit<juce::int64> (0, count, source->length - source->position));

    for (int done = 0; done < available;)
    {
        const auto piece = juce::jmin (Source::framesPerRead, available - done);
        const auto read = source->readInterleaved (piece);

        // Fewer frames than the header promised: the file shrank after it was opened, or a read failed.
        if (read != piece)
        {
            const auto error = sf_error (source->file.get());
            errorMessage = error != SF_ERR_NO_ERROR ? "cannot read the samples of " + source->path + ": " + sndfileError (source->file.get()) : source->path + " " + claimsMoreThanItHolds (source->length, source->fileSize);
            return false;
        }

        for (int channel = 0; channel < getNumChannels(); ++channel)
            source->deinterleave (channel, destination.getWritePointer (channel, done), piece);

        done += piece;
    }

    for (int channel = 0; channel < getNumChannels(); ++channel)
        destination.clear (channel, available, count - available);

    source->position += count;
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

} // namespace qm::host
