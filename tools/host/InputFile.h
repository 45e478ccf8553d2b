#pragma once

#include <juce_core/juce_core.h>

#include <sndfile.h>

namespace qm::host
{
/** The input file as libsndfile reads it: a descriptor, closed with the object, read through
    libsndfile's virtual I/O so that each list that its WAV or RF64 parse walks passes a check first
    (see findEndlessListWalk).

    libsndfile begins that walk by asking for the current position with a seek of 0 bytes from it,
    right after it has read the chunk's ID and size and noted where it stands. The chunk is walked
    here at that moment exactly as libsndfile walks it, and the file is refused where libsndfile's
    count would wrap and its walk go on.

    libsndfile reads the header through a cache. After it has gone back over bytes it had read
    (chunks that overlap), it can read a list's ID and size, and then its entries, from that cache,
    where no read reaches this class and no list can be seen. Such a list is told that it begins at
    the end of the file: wavlike_subchunk_parse then cuts the list's length to the rest of the file,
    nothing, walks none of it, and the parse reads on right after the list's size, taking the list's
    entries for chunks. libsndfile's other seeks of 0 bytes (past an empty data chunk, and in its
    cache) do not use the answer.
*/
class InputFile
{
public:
    /** hasLists: a RIFF, RIFX or RF64 file, whose parse may walk lists. bigEndianNumbers: RIFX and
        AIFF. */
    InputFile (int descriptorToOwn, juce::int64 sizeInBytes, bool hasLists, bool bigEndianNumbers);
    ~InputFile();

    InputFile (const InputFile&) = delete;
    InputFile& operator= (const InputFile&) = delete;

    /** Opens the file with libsndfile; the lists are checked during the parse only. */
    SNDFILE* open (SF_INFO& info);

    /** Why the parse was stopped, after the file's path ("is damaged: ..."); empty if it was not. */
    const juce::String& getRefusal() const noexcept { return refusal; }

private:
    static InputFile& of (void* user) { return *static_cast<InputFile*> (user); }
    static sf_count_t lengthOf (void* user);
    static sf_count_t tell (void* user);
    static sf_count_t write (const void*, sf_count_t, void*);
    static sf_count_t seek (sf_count_t offset, int whence, void* user);
    static sf_count_t read (void* destination, sf_count_t count, void* user);

    /** pread, resumed after a signal; the bytes read, 0 at the end of the file or on an error. */
    juce::int64 readAt (void* destination, size_t count, juce::int64 at) const;

    /** Whether libsndfile, asking where it stands, may walk a list from here: only a list whose ID
        and size it has just read from the file (it notes the chunk's position once, then asks), and
        whose walk ends. */
    bool mayWalkListHere();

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

} // namespace qm::host
