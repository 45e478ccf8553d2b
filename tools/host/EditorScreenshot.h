#pragma once

#include "PluginModule.h"

#include <optional>

namespace qm::host
{
struct EditorOptions
{
    /** The window's width; 0 keeps the size the editor opens at. */
    int width = 0;
    /** "Name=value" settings applied before the editor opens. */
    juce::StringArray settings;
    /** Seconds of a -6 dBFS 100 Hz sine processed while the editor is open; 0 for none. */
    double toneSeconds = 0.0;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

/** Opens the plug-in's editor through the VST3 editor interface in a top-level window on the X
    display, as a DAW does; optionally plays a test tone through the instance on an audio thread
    so that the editor's meters move; waits for a few editor refreshes; writes the window's pixels
    as the user sees them to a PNG; and closes the editor. Returns the report lines, or nothing with
    a one-line reason (no display, no editor, a file that cannot be written). Message thread only.
*/
std::optional<juce::StringArray> writeEditorScreenshot (PluginModule& module,
                                                        const juce::File& png,
                                                        const EditorOptions& options,
                                                        juce::String& errorMessage);

/** The test tone's level: -6 dBFS. */
constexpr float editorToneAmplitude = 0.5011872f;
constexpr double editorToneFrequency = 100.0;

} // namespace qm::host
