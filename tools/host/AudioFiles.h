#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <optional>
#include <vector>

namespace qm::host
{
/** A WAV or AIFF file opened for reading in order, block by block: the host never holds more of a
    file than one block.

    libsndfile parses and decodes the file: WAV (also extensible, big-endian and RF64) and AIFF or
    AIFF-C, in every encoding whose samples it reads exactly: integers of 8 to 32 bits (12 and 20-bit
    ones in the 16 and 24 bits that hold them), 32 and 64-bit floats, A-law and mu-law. Refused,
    each with a one-line reason: a folder; a file that is no WAV or AIFF file, or one that
    libsndfile cannot read; a compressed encoding (ADPCM, GSM 6.10, ...); a file with more than two
    channels or without audio; a file whose header claims more audio than the file holds (also
    noticed while reading, should the file shrink meanwhile); and a LIST or INFO chunk with an entry
    that libsndfile's count of the chunk's bytes cannot hold, on which its parse would not end.
*/
class AudioFileReader
{
public:
    /** Opens and checks a file; nothing with a one-line reason when it is refused. */
    static std::unique_ptr<AudioFileReader> open (const juce::File& file, juce::String& errorMessage);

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

/** A file's samples at a processing rate, read in order in blocks: the file's own samples, or those
    converted to another rate with JUCE's Lagrange interpolator (no anti-alias filter: fine for test
    material, not a mastering-grade converter).

    Converted, the signal has ceil (length x processing rate / file rate) frames, at least one, and the
    interpolator reads silence after the end of the file. Each channel keeps one interpolator for the
    whole file, fed in pieces of a few thousand input samples, so the output is exactly that of one
    interpolator run over the whole file at once, and the memory held does not depend on the length.
*/
class ProcessingRateSource
{
public:
    ProcessingRateSource (AudioFileReader& reader, double processingRate);
    ~ProcessingRateSource();

    bool isResampled() const noexcept { return resampled; }
    juce::int64 getLengthInSamples() const noexcept { return length; }

    /** Fills the next count frames into the first count samples of the destination's first
        reader.getNumChannels() channels; after the end, silence. False with a one-line reason when
        the file came up short. */
    bool readNext (juce::AudioBuffer<float>& destination, int count, juce::String& errorMessage);

private:
    bool refill (int needed, juce::String& errorMessage);

    AudioFileReader& reader;
    bool resampled = false;
    double ratio = 1.0;
    juce::int64 length = 0, inputLeft = 0;
    std::vector<juce::LagrangeInterpolator> interpolators;
    /** Input samples not yet used by the interpolators: from pending to filled. */
    juce::AudioBuffer<float> pendingInput;
    int pending = 0, filled = 0;
};

/** Writes 32-bit float WAV, which keeps any level a plug-in produces, to a stream block by block; for
    use inside writeOutputFile's content writer. The header's sizes are completed by finish(), which
    seeks back to them. */
class FloatWavWriter
{
public:
    FloatWavWriter (juce::OutputStream& stream, int numChannels, double sampleRate);
    ~FloatWavWriter();

    /** The reason the writer could not start, or empty. */
    juce::String getError() const { return error; }

    /** Appends count frames of the buffer's channels from start; false when the write failed. */
    bool write (const juce::AudioBuffer<float>& samples, int start, int count);

    /** Completes the header; the reason for a failure, or empty. */
    juce::String finish();

private:
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::vector<const float*> channels;
    juce::String error;
};

/** Writes a whole buffer as 32-bit float WAV; returns false with a one-line reason. A failed write
    leaves no partial file (see writeOutputFile). */
bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, juce::String& errorMessage);

/** A stereo test signal: one partial in each of the plug-in's default bands, with different phases
    left and right so that the signal has side content to widen or narrow; peaks near -6 dBFS, with
    10 ms fades at both ends. Each sample depends only on its position, so the signal can be made in
    blocks of any size. */
class TestSignal
{
public:
    TestSignal (double sampleRate, double seconds);

    juce::int64 getLengthInSamples() const noexcept { return length; }

    /** Fills count frames from the position start into the first count samples of the
        destination's two channels. */
    void render (juce::AudioBuffer<float>& destination, juce::int64 start, int count) const;

private:
    double sampleRate;
    juce::int64 length, fadeLength;
};

/** The whole test signal in a buffer. */
juce::AudioBuffer<float> makeTestSignal (double sampleRate, double seconds);

/** Writes the test signal as a 32-bit float WAV file in blocks; on success returns the peak
    magnitude of each channel, else nothing with a one-line reason. */
std::optional<std::array<float, 2>> writeTestSignalFile (const juce::File& file, double sampleRate, double seconds, juce::String& errorMessage);

/** A peak magnitude as dBFS text with one decimal, "-inf dBFS" for silence. */
juce::String peakText (float magnitude);

} // namespace qm::host
