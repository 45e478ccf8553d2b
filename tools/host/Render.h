#pragma once

#include "PluginModule.h"

namespace qm::host
{
struct RenderOptions
{
    /** The processing and output rate; 0 keeps the input file's rate. */
    double sampleRate = 0.0;
    int blockSize = 512;
    /** "Name=value" settings applied before the plug-in is prepared. */
    juce::StringArray settings;
    /** The processor time that opening the input may take before the process ends, or none for no
        limit (see AudioFileReader::open). */
    std::optional<double> inputOpeningSeconds;
};

/** Processes a WAV or AIFF file through a new instance and writes the result as a 32-bit float
    stereo WAV file of the same length, with the plug-in's latency removed. The input is resampled
    when the processing rate differs from the file's; a mono file feeds both channels. The file is
    read, processed and written one block at a time, so memory does not grow with its length; a
    failure at any point leaves no output file (see writeOutputFile).

    Returns the report lines (module, settings, input, processing, latency, peaks, output file),
    or nothing with a one-line reason.
*/
std::optional<juce::StringArray> renderFile (PluginModule& module,
                                             const juce::File& input,
                                             const juce::File& output,
                                             const RenderOptions& options,
                                             juce::String& errorMessage);

/** A peak magnitude as dBFS text with one decimal, "-inf dBFS" for silence. */
juce::String peakText (float magnitude);

/** The smallest and largest rates and block sizes the host accepts. */
constexpr double minimumSampleRate = 8000.0, maximumSampleRate = 768000.0;
constexpr int maximumBlockSize = 65536;

} // namespace qm::host
