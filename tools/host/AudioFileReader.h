#pragma once

#include "ProcessorTimeLimit.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>

namespace qm::host
{
/** A WAV or AIFF file opened for reading in order, block by block: the host never holds more of a
    file than one block.

    libsndfile parses and decodes the file: WAV (also extensible, big-endian and RF64) and AIFF or
    AIFF-C, in every encoding whose samples it reads exactly: integers of 8 to 32 bits (12 and 20-bit
    ones in the 16 and 24 bits that hold them), 32 and 64-bit floats, A-law and mu-law. Refused,
    each with a one-line reason: a folder or a socket; a file that is no WAV or AIFF file, or one
    that libsndfile cannot read; a compressed encoding (ADPCM, GSM 6.10, ...); a file with more than two
    channels or without audio; a file whose header claims more audio than the file holds (also
    noticed while reading, should the file shrink meanwhile), which quillhost learns from
    libsndfile's chunk API, never from its log; and a LIST or INFO chunk with an entry that
    libsndfile's count of the chunk's bytes cannot hold, on which its parse would not end (see
    findEndlessListWalk). Metadata of any amount around the audio is read past.
*/
class AudioFileReader
{
public:
    /** Opens and checks a file; nothing with a one-line reason when it is refused.

        processorSeconds: how much processor time opening the file may take on the calling thread
        (libsndfile's parse and the checks), or none for no limit. When it runs out, the process
        ends as a quillhost command that failed: one line "quillhost: cannot read PATH in time: ..."
        and exit code 1, after discardWhenSpent has removed what the caller has half-made (see
        ProcessorTimeLimit). A real header takes microseconds; a parse that takes seconds is one
        that would never end. A limit that cannot be kept (its watcher thread cannot start) refuses
        the file. */
    static std::unique_ptr<AudioFileReader> open (const juce::File& file,
                                                  juce::String& errorMessage,
                                                  std::optional<double> processorSeconds = std::nullopt,
                                                  ProcessorTimeLimit::Discard discardWhenSpent = nullptr);

    ~AudioFileReader();

    double getSampleRate() const noexcept;
    /** 1 or 2. */
    int getNumChannels() const noexcept;
    juce::int64 getLengthInSamples() const noexcept;

    /** Reads the next count sample frames into the first count samples of the destination's first
        getNumChannels() channels; frames after the end of the file read as silence. False with a
        one-line reason when the file came up short. */
    bool readNext (juce::AudioBuffer<float>& destination, int count, juce::String& errorMessage);

private:
    struct Source;
    explicit AudioFileReader (std::unique_ptr<Source>);

    std::unique_ptr<Source> source;
};

/** A whole audio file in memory. */
struct AudioFileContents
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

/** Reads a short WAV or AIFF file whole, with AudioFileReader's checks; on failure returns nothing
    and a one-line reason. */
std::optional<AudioFileContents> readAudioFile (const juce::File& file, juce::String& errorMessage);

} // namespace qm::host
