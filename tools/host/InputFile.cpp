/*
 * Serves libsndfile's virtual I/O from the descriptor with pread at a position kept here, so the
 * descriptor's own offset is never moved. open sets parsing around sf_open_virtual, so the list
 * check in seek acts during the header parse only. read clears the counts of tells and seeks that
 * mayWalkListHere uses to tell a chunk header just read from the file from one taken out of
 * libsndfile's cache. Once a refusal is recorded, every later read returns nothing.
 */
#include "InputFile.h"

#include "SndfileListWalk.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>

#include <unistd.h>

namespace qm::host
{
InputFile::InputFile (int descriptorToOwn, juce::int64 sizeInBytes, bool hasLists, bool bigEndianNumbers) :
    descriptor (descriptorToOwn),
    size (sizeInBytes),
    checksLists (hasLists),
    bigEndian (bigEndianNumbers)
{
}

InputFile::~InputFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

SNDFILE* InputFile::open (SF_INFO& info)
{
    // The callbacks must stand in SF_VIRTUAL_IO's field order: file length, seek, read, write,
    // tell.
    SF_VIRTUAL_IO io { &InputFile::lengthOf, &InputFile::seek, &InputFile::read, &InputFile::write, &InputFile::tell };
    parsing = true;
    auto* file = sf_open_virtual (&io, SFM_READ, &info, this);
    parsing = false;
    return file;
}

sf_count_t InputFile::lengthOf (void* user) { return of (user).size; }

sf_count_t InputFile::tell (void* user)
{
    auto& file = of (user);
    ++file.tellsSinceRead;
    return file.position;
}

sf_count_t InputFile::write (const void*, sf_count_t, void*) { return 0; }

sf_count_t InputFile::seek (sf_count_t offset, int whence, void* user)
{
    auto& file = of (user);

    // libsndfile asks where it stands before it walks a list; where it may not walk one, the answer
    // is the end of the file.
    const auto asksWhereItStands = file.parsing && file.checksLists && offset == 0 && whence == SEEK_CUR;
    // The short circuit means the chunk is read and walked only for the zero-byte seek from the
    // current position; every other seek moves the position as usual.
    const auto mayWalkAList = ! asksWhereItStands || file.mayWalkListHere();
    file.seekedSinceRead = true;

    if (! mayWalkAList)
        return file.size;

    // SEEK_END counts from the size given at construction, not from the descriptor.
    const auto base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? file.position : file.size);

    // As lseek: a position before the start is an error, and one past the end reads nothing.
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset))
        return -1;

    file.position = base + offset;
    return file.position;
}

sf_count_t InputFile::read (void* destination, sf_count_t count, void* user)
{
    auto& file = of (user);
    file.tellsSinceRead = 0;
    file.seekedSinceRead = false;

    // Once the file is refused, libsndfile's parse reads nothing more.
    if (count <= 0 || file.refusal.isNotEmpty())
        return 0;

    const auto got = file.readAt (destination, static_cast<size_t> (count), file.position);
    // The position advances only by the bytes actually read, so a short read near the end leaves
    // it at the end.
    file.position += got;
    return got;
}

juce::int64 InputFile::readAt (void* destination, size_t count, juce::int64 at) const
{
    for (;;)
    {
        const auto got = ::pread (descriptor, destination, count, static_cast<off_t> (at));

        // Any error other than a signal reads as 0 bytes, which libsndfile takes for the end of
        // the file.
        if (got >= 0 || errno != EINTR)
            return juce::jmax<juce::int64> (0, got);
    }
}

bool InputFile::mayWalkListHere()
{
    // Exactly one tell and no seek since the last read means libsndfile has just read the ID and
    // size from the file; a second tell or a seek means those bytes came from its cache.
    const auto readTheSizeJustNow = ! seekedSinceRead && tellsSinceRead == 1;
    // The chunk's ID and size, just read.
    constexpr juce::int64 chunkHeaderSize = 8;
    std::array<char, 4> id {};

    // The ID sits 8 bytes before the position, so a position under 8 leaves no header to read.
    if (refusal.isNotEmpty() || ! readTheSizeJustNow || position < chunkHeaderSize
        || readAt (id.data(), id.size(), position - chunkHeaderSize) != static_cast<juce::int64> (id.size()))
        return false;

    if (memcmp (id.data(), "LIST", id.size()) != 0 && memcmp (id.data(), "INFO", id.size()) != 0)
        return false;

    const ReadInputAt readInput = [this] (void* destination, size_t count, juce::int64 at)
    { return readAt (destination, count, at); };

    // A non-empty refusal also makes read return nothing from here on, which ends the parse.
    refusal = findEndlessListWalk (readInput, bigEndian, size, position, juce::String (id.data(), id.size()));
    return refusal.isEmpty();
}

} // namespace qm::host
