#include "AudioFiles.h"

#include "OutputFile.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::host
{
namespace
{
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
    /** The input file as libsndfile reads it: a descriptor, closed with the object, read through
        libsndfile's virtual I/O so that the lists that its WAV and RF64 parse walks pass a check
        first.

        libsndfile 1.2.0 walks the entries of a LIST chunk (and of an "INFO" chunk outside one)
        counting the bytes it has read in 32 bits. An entry whose size carries that count past
        4 GiB sends the walk back over bytes it has read, for ever: a 187-byte WAV file kept
        quillhost busy until it was stopped. The chunk's own size is a 32-bit number, so no sound
        file holds such an entry.

        libsndfile begins that walk by asking for the current position with a seek of 0 bytes from
        it, right after it has read the chunk's ID and size and noted where it stands. The chunk is
        walked here at that moment exactly as libsndfile walks it (see listFits), and the file is
        refused where libsndfile's count would wrap and its walk go on.

        libsndfile reads the header through a cache. After it has gone back over bytes it had read
        (chunks that overlap), it can read a list's ID and size, and then its entries, from that
        cache, where no read reaches this class. Such a list is told that it begins at the end of
        the file: libsndfile then takes it to hold nothing and walks none of it. Its other seeks of
        0 bytes (past an empty data chunk, and in its cache) do not use the answer.
    */
    class InputFile
    {
    public:
        /** wavFamily: a RIFF, RIFX or RF64 file, whose parse may walk lists. bigEndianNumbers:
            RIFX and AIFF. */
        InputFile (int descriptorToOwn, juce::int64 sizeInBytes, bool wavFamily, bool bigEndianNumbers) :
            descriptor (descriptorToOwn),
            size (sizeInBytes),
            checksLists (wavFamily),
            bigEndian (bigEndianNumbers)
        {
        }

        ~InputFile()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        InputFile (const InputFile&) = delete;
        InputFile& operator= (const InputFile&) = delete;

        /** Opens the file with libsndfile; the lists are checked during the parse only. */
        SNDFILE* open (SF_INFO& info)
        {
            SF_VIRTUAL_IO io { &InputFile::lengthOf, &InputFile::seek, &InputFile::read, &InputFile::write, &InputFile::tell };
            parsing = true;
            auto* file = sf_open_virtual (&io, SFM_READ, &info, this);
            parsing = false;
            return file;
        }

        /** Why the parse was stopped, after the file's path ("is damaged: ..."); empty if it was not. */
        const juce::String& getRefusal() const noexcept { return refusal; }

    private:
        static InputFile& of (void* user) { return *static_cast<InputFile*> (user); }

        static sf_count_t lengthOf (void* user) { return of (user).size; }

        static sf_count_t tell (void* user)
        {
            auto& file = of (user);
            ++file.tellsSinceRead;
            return file.position;
        }

        static sf_count_t write (const void*, sf_count_t, void*) { return 0; }

        static sf_count_t seek (sf_count_t offset, int whence, void* user)
        {
            auto& file = of (user);

            // libsndfile asks where it stands before it walks a list; where it may not walk one, the
            // answer is the end of the file.
            const auto asksWhereItStands = file.parsing && file.checksLists && offset == 0 && whence == SEEK_CUR;
            const auto mayWalkAList = ! asksWhereItStands || file.mayWalkListHere();
            file.seekedSinceRead = true;

            if (! mayWalkAList)
                return file.size;

            const auto base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? file.position : file.size);

            // As lseek: a position before the start is an error, and one past the end reads nothing.
            if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset))
                return -1;

            file.position = base + offset;
            return file.position;
        }

        static sf_count_t read (void* destination, sf_count_t count, void* user)
        {
            auto& file = of (user);
            file.tellsSinceRead = 0;
            file.seekedSinceRead = false;

            // Once the file is refused, libsndfile's parse reads nothing more.
            if (count <= 0 || file.refusal.isNotEmpty())
                return 0;

            const auto got = file.readAt (destination, static_cast<size_t> (count), file.position);
            file.position += got;
            return got;
        }

        /** pread, resumed after a signal; the bytes read, 0 at the end of the file or on an error. */
        sf_count_t readAt (void* destination, size_t count, juce::int64 at) const
        {
            for (;;)
            {
                const auto got = ::pread (descriptor, destination, count, static_cast<off_t> (at));

                if (got >= 0 || errno != EINTR)
                    return juce::jmax<sf_count_t> (0, got);
            }
        }

        std::optional<juce::uint32> numberAt (juce::int64 at) const
        {
            std::array<juce::uint8, 4> bytes {};

            if (at < 0 || readAt (bytes.data(), bytes.size(), at) != static_cast<sf_count_t> (bytes.size()))
                return std::nullopt;

            return bigEndian ? juce::ByteOrder::bigEndianInt (bytes.data()) : juce::ByteOrder::littleEndianInt (bytes.data());
        }

        std::optional<std::array<char, 4>> idAt (juce::int64 at) const
        {
            std::array<char, 4> id {};

            if (at < 0 || readAt (id.data(), id.size(), at) != static_cast<sf_count_t> (id.size()))
                return std::nullopt;

            return id;
        }

        static bool isOneOf (const std::array<char, 4>& id, std::initializer_list<const char*> names)
        {
            return std::any_of (names.begin(), names.end(), [&id] (const char* name)
                                { return memcmp (id.data(), name, id.size()) == 0; });
        }

        /** Whether libsndfile, asking where it stands, may walk a list from here: only a list whose
            ID and size it has just read from the file (it notes the chunk's position once, then
            asks), and whose walk ends. */
        bool mayWalkListHere()
        {
            const auto readTheSizeJustNow = ! seekedSinceRead && tellsSinceRead == 1;

            if (refusal.isNotEmpty() || ! readTheSizeJustNow)
                return false;

            const auto id = idAt (position - 8);
            return id.has_value() && isOneOf (*id, { "LIST", "INFO" }) && listFits (position, juce::String (id->data(), id->size()));
        }

        /** Where a walk through a list reads, and the bytes that libsndfile counts for it in 32 bits. */
        struct Walk
        {
            juce::int64 at;
            juce::uint32 counted = 0;

            void skip (juce::uint32 bytes)
            {
                at += bytes;
                counted += bytes;
            }
        };

        std::optional<std::array<char, 4>> nextId (Walk& walk) const
        {
            const auto id = idAt (walk.at);

            if (id.has_value())
                walk.skip (4);

            return id;
        }

        std::optional<juce::uint32> nextNumber (Walk& walk) const
        {
            const auto number = numberAt (walk.at);

            if (number.has_value())
                walk.skip (4);

            return number;
        }

        /** Walks the list whose entries begin at the offset as libsndfile 1.2.0 does, with its 32-bit
            count of the bytes read; false, with the reason, where that count would wrap and the walk
            go on. */
        bool listFits (juce::int64 entries, const juce::String& name)
        {
            const auto claimed = numberAt (entries - 4);

            // libsndfile skips a chunk of 8 bytes or fewer, and walks no further than the file's end.
            if (! claimed.has_value() || *claimed <= 8)
                return true;

            const auto chunkLength = static_cast<juce::uint32> (juce::jlimit<juce::int64> (0, *claimed, size - entries));
            Walk walk { entries };

            while (walk.counted < chunkLength)
            {
                const auto id = nextId (walk);

                if (! id.has_value())
                    break;

                // Markers without a size.
                if (isOneOf (*id, { "adtl", "INFO" }))
                    continue;

                if (isOneOf (*id, { "exif" }))
                {
                    if (chunkLength > walk.counted)
                    {
                        Walk fields { walk.at };
                        walkExif (fields, chunkLength - walk.counted);
                        walk.at = fields.at;
                        walk.counted += fields.counted;
                    }

                    continue;
                }

                // Four zero bytes end the walk, and an audio chunk inside the list ends it before its ID.
                if (isOneOf (*id, { "data" }) || *id == std::array<char, 4> {})
                    break;

                auto entrySize = nextNumber (walk);

                if (! entrySize.has_value())
                    break;

                if (isOneOf (*id, { "ISFT", "ICOP", "IARL", "IART", "ICMT", "ICRD", "IENG", "IGNR", "INAM", "IPRD", "ISBJ", "ISRC", "IAUT", "ITRK", "labl" }))
                {
                    // Text, read into a buffer of 2048 bytes; a label begins with a 4-byte cue point ID.
                    const auto isLabel = isOneOf (*id, { "labl" });

                    if (isLabel)
                    {
                        walk.skip (4);
                        *entrySize -= 4;
                    }

                    const auto text = *entrySize + (*entrySize & 1);

                    if ((isLabel && text < 1) || text >= 2048 || static_cast<juce::uint32> (walk.counted + text) > chunkLength)
                        break;

                    walk.skip (text);
                    continue;
                }

                // Entries whose walk ends the list's.
                if (isOneOf (*id, { "DISP", "ltxt", "note" }))
                    break;

                // Any other entry is skipped by its size, which libsndfile pads in 32 bits too.
                const auto skipped = *entrySize + (*entrySize & 1);

                if (static_cast<juce::uint64> (walk.counted) + skipped > std::numeric_limits<juce::uint32>::max()
                    && static_cast<juce::uint32> (walk.counted + skipped) <= chunkLength)
                {
                    refusal = "is damaged: an entry of its " + name + " chunk at byte " + juce::String (entries - 8) + " claims " + juce::String (*entrySize)
                              + " bytes, more than the chunk can hold";
                    return false;
                }

                if (static_cast<juce::uint32> (walk.counted + skipped) > chunkLength)
                    break;

                walk.skip (skipped);
            }

            return true;
        }

        /** Walks an "exif" entry's fields as libsndfile does, counting them as it does (some twice). */
        void walkExif (Walk& walk, juce::uint32 length) const
        {
            while (walk.counted < length)
            {
                const auto id = nextId (walk);

                if (! id.has_value())
                    return;

                if (isOneOf (*id, { "ever" }))
                {
                    walk.skip (8);
                }
                else if (isOneOf (*id, { "olym" }))
                {
                    const auto fieldSize = nextNumber (walk);

                    if (! fieldSize.has_value())
                        return;

                    if (*fieldSize <= length && static_cast<juce::uint32> (walk.counted + *fieldSize) <= length)
                        walk.skip (*fieldSize + (*fieldSize & 1));
                }
                else if (isOneOf (*id, { "emnt", "emdl", "ecor", "etim", "erel", "eucm" }))
                {
                    const auto fieldSize = nextNumber (walk);

                    if (! fieldSize.has_value())
                        return;

                    walk.counted += 4; // the size, counted a second time
                    const auto text = *fieldSize + (*fieldSize & 1);

                    if (text >= 4096)
                        return;

                    // A model name that fills its field is followed by two more bytes.
                    std::vector<char> field (text);

                    if (readAt (field.data(), field.size(), walk.at) != static_cast<sf_count_t> (field.size()))
                        return;

                    walk.skip (text);

                    if (isOneOf (*id, { "emdl" }) && std::find (field.begin(), field.end(), 0) == field.end())
                        walk.skip (2);

                    if (text > length)
                        return;
                }
            }
        }

        const int descriptor;
        const juce::int64 size;
        const bool checksLists;
        const bool bigEndian;
        juce::int64 position = 0;
        bool parsing = false;
        juce::String refusal;
        /** What libsndfile asked of the file since its last read. */
        int tellsSinceRead = 0;
        bool seekedSinceRead = true;
    };

    struct SndfileCloser
    {
        void operator() (SNDFILE* file) const { sf_close (file); }
    };

    using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

    /** Whether a file begins as the containers that quillhost reads: WAV ("RIFF", and "RIFX" with
        big-endian numbers), RF64, and AIFF or AIFF-C ("FORM"). libsndfile picks its parser by a
        file's content among every container it knows (FLAC, Ogg, MP3, CAF, AU, ...), so this is
        checked before it sees the file: no other container's parser or decoder ever reads an
        input. */
    bool beginsAsWavOrAiff (const std::array<char, 4>& magic)
    {
        for (const auto* name : { "RIFF", "RIFX", "RF64", "FORM" })
            if (memcmp (magic.data(), name, magic.size()) == 0)
                return true;

        return false;
    }

    /** How quillhost takes a sample encoding from libsndfile. */
    enum class SampleKind
    {
        /** Integers of 8 to 32 bits, A-law and mu-law: libsndfile's integer read gives each
            sample left-aligned in 32 bits, exactly. */
        integer,
        float32,
        float64,
        /** Compressed encodings (IMA and Microsoft ADPCM, GSM 6.10, G.721 and G.723, DWVW, MPEG,
            ...), refused: the lossy ones decode to whatever their decoder approximates, with no
            exact value to check a render against, and DWVW, though exact, has no decode of
            quillhost's own tests to check libsndfile's against. */
        refused
    };

    SampleKind kindOf (int subtype)
    {
        switch (subtype)
        {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_PCM_16:
            case SF_FORMAT_PCM_24:
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_ALAW:
            case SF_FORMAT_ULAW:
                return SampleKind::integer;
            case SF_FORMAT_FLOAT:
                return SampleKind::float32;
            case SF_FORMAT_DOUBLE:
                return SampleKind::float64;
            default:
                return SampleKind::refused;
        }
    }

    /** The bytes of one sample in the file, for the encodings that quillhost decodes. libsndfile
        stores 12-bit samples in 16 bits and 20-bit ones in 24, as the files do. */
    int bytesPerSample (int subtype)
    {
        switch (subtype)
        {
            case SF_FORMAT_PCM_16:
                return 2;
            case SF_FORMAT_PCM_24:
                return 3;
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT:
                return 4;
            case SF_FORMAT_DOUBLE:
                return 8;
            default:
                return 1;
        }
    }

    /** "a WAV", "an RF64", "an AIFF", with the article. */
    juce::String containerName (int format)
    {
        switch (format & SF_FORMAT_TYPEMASK)
        {
            case SF_FORMAT_RF64:
                return "an RF64";
            case SF_FORMAT_AIFF:
                return "an AIFF";
            default:
                return (format & SF_FORMAT_ENDMASK) == SF_ENDIAN_BIG ? "a big-endian WAV" : "a WAV";
        }
    }

    /** libsndfile's name of a sample encoding: "IMA ADPCM", "GSM 6.10", ... */
    juce::String encodingName (int subtype)
    {
        SF_FORMAT_INFO info {};
        info.format = subtype;

        if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.name == nullptr)
            return "encoding 0x" + juce::String::toHexString (subtype);

        return info.name;
    }

    /** libsndfile's last error, as the end of a one-line message: without its full stop. */
    juce::String sndfileError (SNDFILE* file)
    {
        return juce::String (sf_strerror (file)).trim().trimCharactersAtEnd (".");
    }

    //==============================================================================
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

    juce::String damagedMessage (juce::int64 claimedFrames) const
    {
        return path + " is damaged: its header claims " + juce::String (claimedFrames) + " sample frames, more than its " + juce::String (fileSize) + " bytes hold";
    }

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
            case SampleKind::refused:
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
                case SampleKind::refused:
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
    std::array<char, 4> magic {};
    const auto statusRead = ::fstat (descriptor, &status) == 0;
    const auto magicRead = ::pread (descriptor, magic.data(), magic.size(), 0) == static_cast<ssize_t> (magic.size());
    // RIFX and AIFF files hold big-endian numbers.
    auto input = std::make_unique<InputFile> (descriptor,
                                              statusRead ? static_cast<juce::int64> (status.st_size) : 0,
                                              memcmp (magic.data(), "FORM", 4) != 0,
                                              memcmp (magic.data(), "RIFX", 4) == 0 || memcmp (magic.data(), "FORM", 4) == 0);

    if (! statusRead || ! magicRead || ! beginsAsWavOrAiff (magic))
        return cannotRead ({});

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

    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64 && major != SF_FORMAT_AIFF)
        return cannotRead ({});

    const auto subtype = info.format & SF_FORMAT_SUBMASK;
    const auto kind = kindOf (subtype);

    if (kind == SampleKind::refused)
    {
        errorMessage = path + " is " + containerName (info.format) + " file of " + encodingName (subtype)
                       + " samples, which quillhost does not decode (it reads integer samples of 8 to 32 bits, 32 and 64-bit floating-point, A-law and mu-law samples)";
        return nullptr;
    }

    if (info.channels < 1 || info.channels > 2)
    {
        errorMessage = path + " has " + juce::String (info.channels) + " channels; the host takes mono or stereo";
        return nullptr;
    }

    const auto claim = readHeaderClaim (sndfile.get(), info.format, info.frames, info.channels * bytesPerSample (subtype));
    const auto fileSize = static_cast<juce::int64> (status.st_size);

    if (claim.frames < 0)
    {
        errorMessage = path + " has more header before its audio than quillhost checks";
        return nullptr;
    }

    if (claim.beyondFile)
    {
        errorMessage = path + " is damaged: its header claims " + juce::String (claim.frames) + " sample frames, more than its " + juce::String (fileSize) + " bytes hold";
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
    source->kind = kind;
    source->path = path;
    source->fileSize = fileSize;
    source->length = length;
    source->sampleRate = info.samplerate;
    source->channels = info.channels;

    const auto bufferSize = static_cast<size_t> (Source::framesPerRead * info.channels);

    if (kind == SampleKind::float32)
        source->floats.resize (bufferSize);
    else if (kind == SampleKind::float64)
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
            errorMessage = error != SF_ERR_NO_ERROR ? "cannot read the samples of " + source->path + ": " + sndfileError (source->file.get()) : source->damagedMessage (source->length);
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
