#include "AudioFileReader.h"

#include "InputFile.h"
#include "InputFormats.h"

#include <sndfile.h>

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

    /** The audio that a file's header claims, in sample frames, from libsndfile's parse.

        libsndfile shortens the audio that a header claims beyond the end of the file to what the
        file holds, and counts an AIFF file's frames from its sound data chunk whatever the common
        chunk says; it tells of either only in the log of its parse. That log is the one place where
        the parse that decodes the file says what the header claimed, so quillhost reads the
        claim there rather than parse the header a second time: the data chunk's size in a WAV file
        (where libsndfile adds "should be" when the file holds less), the data size of an RF64
        file's "ds64" chunk, and the frame count of an AIFF file's (last) common chunk.

        The log holds the first 2 KB of the parse. Those lines come with the chunks that describe
        the audio, before the metadata that fills a log; a header with so much before them that they
        are missing is refused, as it cannot be checked.
    */
    struct HeaderClaim
    {
        /** The frames that the header claims, or -1 when the log does not show them. */
        juce::int64 frames = -1;
        /** Whether libsndfile found less audio than the header claims. */
        bool beyondFile = false;
    };

    /** The whole number at the start of a text, or -1. */
    juce::int64 leadingNumber (const juce::String& text)
    {
        const auto digits = text.trimStart().initialSectionContainingOnly ("0123456789");

        // 18 digits: every count a 64-bit number holds.
        constexpr int maximumDigits = 18;

        if (digits.isEmpty() || digits.length() > maximumDigits)
            return -1;

        return digits.getLargeIntValue();
    }

    /** The number after the colon of a log line "Name : number", or -1. */
    juce::int64 loggedValue (const juce::String& line)
    {
        return leadingNumber (line.fromFirstOccurrenceOf (":", false, false));
    }

    HeaderClaim readHeaderClaim (SNDFILE* file, int format, juce::int64 framesFound, int bytesPerFrame)
    {
        // libsndfile's log is 2 KB; one more for the terminating zero.
        std::array<char, 2049> log {};
        sf_command (file, SFC_GET_LOG_INFO, log.data(), static_cast<int> (log.size() - 1));

        // The log quotes chunk IDs and names from the file byte for byte, which need not be valid
        // UTF-8 (the framework's decoder overruns on some that are not): only printable ASCII and
        // line ends are kept.
        for (auto& character : log)
            if (character != '\0' && character != '\n' && (character < ' ' || character > '~'))
                character = '?';

        const auto lines = juce::StringArray::fromLines (juce::String (log.data()));

        HeaderClaim claim;

        switch (format & SF_FORMAT_TYPEMASK)
        {
            case SF_FORMAT_AIFF:
                // A common chunk logs its frame count as "Frames : N"; the last one is the one used.
                for (const auto& line : lines)
                    if (line.trim().startsWith ("Frames") && line.contains (":"))
                        claim.frames = loggedValue (line);

                claim.beyondFile = claim.frames > framesFound;
                break;

            case SF_FORMAT_RF64:
                // "Data size : N" in the ds64 chunk.
                for (const auto& line : lines)
                    if (line.trim().startsWith ("Data size") && claim.frames < 0)
                        if (const auto bytes = loggedValue (line); bytes >= 0)
                            claim.frames = bytes / bytesPerFrame;

                claim.beyondFile = claim.frames > framesFound;
                break;

            default:
                // "data : N", with "(should be M)" when the file holds only M bytes of it. A file
                // whose sizes were never written (a RIFF size of 8, a data size of 0) is logged with
                // the size that libsndfile gives it: the rest of the file.
                for (const auto& line : lines)
                    if (line.startsWith ("data :") && claim.frames < 0)
                    {
                        claim.beyondFile = line.contains ("(should be");
                        const auto bytes = loggedValue (line);
                        claim.frames = bytes >= 0 ? bytes / bytesPerFrame : -1;
                    }

                break;
        }

        return claim;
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

    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);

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

    const auto claim = readHeaderClaim (sndfile.get(), info.format, info.frames, info.channels * encoding->bytesPerSample);

    if (claim.frames < 0)
    {
        errorMessage = path + " has more header before its audio than quillhost checks";
        return nullptr;
    }

    if (claim.beyondFile)
    {
        errorMessage = path + " " + claimsMoreThanItHolds (claim.frames, fileSize);
        return nullptr;
    }

    // An AIFF file's common chunk may count fewer frames than its sound data holds: only those are
    // audio, as the framework's reader took them.
    const auto length = juce::jmin<juce::int64> (info.frames, claim.frames);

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
