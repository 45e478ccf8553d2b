#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace qm::host
{
/** Reads count bytes of the input file from an offset into the destination; the bytes read, fewer
    at the end of the file or on an error. */
using ReadInputAt = std::function<juce::int64 (void* destination, size_t count, juce::int64 offset)>;

/** Walks a LIST chunk of a WAV or RF64 file (or an "INFO" chunk outside one) as libsndfile's parse
    walks it, to find out before libsndfile does whether that walk ends.

    libsndfile counts the bytes of the list's entries that it has read in 32 bits. An entry whose
    size carries that count past 4 GiB sends its walk back over bytes it has read, for ever: a
    187-byte WAV file kept quillhost busy until it was stopped. The chunk's own size is a 32-bit
    number, so no sound file holds such an entry. This walk counts as libsndfile counts, and stops
    where libsndfile's count would wrap; a list that libsndfile walks to its end passes.

    Checked against libsndfile 1.2.0 (Debian 12) and 1.2.2 (Debian 13), whose walks are the same. It
    follows wavlike_subchunk_parse (wavlike.c), which the WAV and RF64 parses (wav_read_header,
    rf64_read_header) call for each "LIST" and "INFO" chunk, and exif_subchunk_parse, which reads
    the fields of an "exif" entry. The walk of another version may differ: the processor-time limit
    on opening an input (ProcessorTimeLimit) ends any walk that does not end, this one included;
    this check only keeps a known loop out of the way, so that the fuzzer sees past it.

    entries: the offset of the list's first entry, right after its ID and size; bigEndian: RIFX.
    Returns empty when libsndfile's walk ends, else why the file is refused, after its path
    ("is damaged: an entry of its LIST chunk at byte 36 claims ...").
*/
juce::String findEndlessListWalk (const ReadInputAt& read, bool bigEndian, juce::int64 fileSize, juce::int64 entries, const juce::String& chunkName);

} // namespace qm::host
