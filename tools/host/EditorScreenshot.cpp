/*
 * Opens a plug-in instance's editor in a native top-level window, lets it paint, optionally feeds
 * a sine through the instance from a second thread, then copies the window's pixels and saves them
 * as a PNG. writeEditorScreenshot drives each step on the message thread and runs the dispatch
 * loop between steps, so that X events, timers and repaints are served. The X error handler goes
 * in first. Teardown runs in a fixed order: the tone thread stops before the editor loses focus,
 * and the window closes before the editor is destroyed. The image is written only after the
 * instance has released its resources.
 */
#include "EditorScreenshot.h"

#include "DawErrorHandler.h"
#include "OutputFile.h"
#include "ParameterValues.h"
#include "ViewFocus.h"
#include "WindowPixels.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cmath>

// Xlib defines these as macros; they collide with framework names.
#undef Bool
#undef None
#undef Status

namespace qm::host
{
namespace
{
    /** Time for the window to map and the editor to paint, and for a few 33 ms editor refreshes. */
    constexpr int settleMs = 400;
    /** Time for the plug-in to hear that its window lost the keyboard focus, before the window goes. */
    constexpr int focusOutMs = 100;

    /** Processes a stereo sine through the instance in real time on its own thread, as a DAW's
        audio thread does, until stopped. */
    class TonePlayer : private juce::Thread
    {
    public:
        TonePlayer (juce::AudioPluginInstance& pluginToPlay, double rate, int block) :
            juce::Thread ("quillhost audio"),
            plugin (pluginToPlay),
            sampleRate (rate),
            blockSize (block)
        {
            // The thread starts at once, so processBlock can be called as soon as the constructor
            // returns; writeEditorScreenshot has prepared the instance by then.
            startThread (juce::Thread::Priority::high);
        }

        // Asks the loop to exit and waits up to 2000 ms for it, so that no processBlock call
        // overlaps the teardown that follows.
        ~TonePlayer() override { stopThread (2000); }

    private:
        void run() override
        {
            // At least two channels, since the sine is written to channels 0 and 1; any further
            // input or output channels stay silent.
            juce::AudioBuffer<float> buffer (std::max (2, std::max (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels())), blockSize);
            juce::MidiBuffer midi;
            // One block's duration: 512 samples at 48000 Hz give about 10.67 ms.
            const auto blockMs = 1000.0 * blockSize / sampleRate;
            auto next = juce::Time::getMillisecondCounterHiRes();
            juce::int64 position = 0;

            while (! threadShouldExit())
            {
                buffer.clear();

                for (int i = 0; i < blockSize; ++i)
                {
                    // The phase comes from the absolute sample position, so the sine continues
                    // across blocks without a jump; at 100 Hz and 48000 Hz one cycle is 480
                    // samples.
                    const auto phase = juce::MathConstants<double>::twoPi * editorToneFrequency * static_cast<double> (position + i) / sampleRate;
                    const auto v = editorToneAmplitude * static_cast<float> (std::sin (phase));
                    buffer.setSample (0, i, v);
                    buffer.setSample (1, i, v);
                }

                position += blockSize;
                plugin.processBlock (buffer, midi);

                // The deadline advances by whole blocks from the start time, so the truncated
                // sleeps do not add up to drift; when processing runs late, wait is 1 ms or less
                // and blocks follow back to back until the schedule catches up.
                next += blockMs;
                const auto wait = next - juce::Time::getMillisecondCounterHiRes();

                if (wait > 1.0)
                    juce::Thread::sleep (static_cast<int> (wait));
            }
        }

        juce::AudioPluginInstance& plugin;
        const double sampleRate;
        const int blockSize;
    };

    /** A plain top-level window holding the editor, as a DAW's plug-in window does. */
    class HostWindow : public juce::DocumentWindow
    {
    public:
        explicit HostWindow (const juce::String& title) :
            juce::DocumentWindow (title, juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar (true);
        }

        // Left empty so that the window closes only when it leaves its scope.
        void closeButtonPressed() override {}
    };

    bool hasDisplay()
    {
        // A probe connection is opened and closed at once to confirm that the server answers, and
        // then the framework must also report a primary display.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;

        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        XCloseDisplay (display);
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    void runMessageLoop (int ms)
    {
        // Every wait in this file is spent here, so the window maps, the editor paints and its
        // timers run during the wait.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }
} // namespace

std::optional<juce::StringArray> writeEditorScreenshot (PluginModule& module,
                                                        const juce::File& png,
                                                        const EditorOptions& options,
                                                        juce::String& errorMessage)
{
    if (! hasDisplay())
    {
        errorMessage = "no display: the editor needs an X display (set DISPLAY, e.g. under Xvfb)";
        return {};
    }

    // Declared before the instance, so it outlives the editor and the instance.
    const ScopedDawErrorHandler errorHandler;
    // Created after the error handler, so X errors raised while the instance loads are already
    // handled.
    auto instance = module.createInstance (options.sampleRate, options.blockSize, errorMessage);

    if (instance == nullptr)
        return {};

    juce::StringArray report;
    report.add ("Module:   " + module.getBundle().getFullPathName());

    // Settings go in before preparing and before the editor opens, so the editor shows them from
    // its first paint.
    const auto applied = applySettings (*instance, options.settings, errorMessage);

    if (! applied.has_value())
        return {};

    for (const auto& line : *applied)
        report.add ("Set:      " + line);

    instance->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    instance->prepareToPlay (options.sampleRate, options.blockSize);

    if (! instance->hasEditor())
    {
        errorMessage = module.getDescription().name + " has no editor";
        return {};
    }

    // The editor is owned here; the window below only borrows it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

    if (editor == nullptr)
    {
        errorMessage = module.getDescription().name + " gave no editor view";
        return {};
    }

    std::optional<juce::Image> shot;
    {
        HostWindow window (module.getDescription().name);
        // Passing true makes the window size itself to the editor.
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
        window.toFront (false);
        runMessageLoop (settleMs);

        if (options.width > 0)
        {
            // The plug-in keeps its aspect ratio: ask for the width at the ratio of its current size.
            const auto height = juce::roundToInt (static_cast<float> (editor->getHeight()) * static_cast<float> (options.width) / static_cast<float> (editor->getWidth()));
            // Example: an editor that opened at 800 x 500 and is asked for width 1200 gets height
            // 500 * 1200 / 800 = 750.
            editor->setSize (options.width, height);
            runMessageLoop (settleMs);
        }

        std::unique_ptr<TonePlayer> tone;

        if (options.toneSeconds > 0.0)
        {
            tone = std::make_unique<TonePlayer> (*instance, options.sampleRate, options.blockSize);
            // The loop runs for the whole tone time while the thread plays, so 1.5 s gives 1500 ms
            // and the meters have moved before the capture.
            runMessageLoop (static_cast<int> (options.toneSeconds * 1000.0));
            report.add ("Tone:     " + juce::String (options.toneSeconds) + " s of a -6 dBFS " + juce::String (editorToneFrequency) + " Hz sine on both channels");
        }
        else
        {
            runMessageLoop (settleMs);
        }

        // Returning here leaves the block, which destroys the tone thread before the window.
        auto* peer = window.getPeer();

        if (peer == nullptr)
        {
            errorMessage = "the editor window has no native window";
            return {};
        }

        // The editor's bounds in window coordinates are scaled to physical pixels: an editor at 0,
        // 0 of 600 x 400 with a platform scale of 2 is grabbed as 1200 x 800.
        const auto area = window.getLocalArea (editor.get(), editor->getLocalBounds());
        const auto scale = static_cast<float> (peer->getPlatformScaleFactor());
        // A failed grab leaves shot empty with errorMessage set; teardown still runs before shot
        // is checked below.
        shot = grabWindowArea (reinterpret_cast<unsigned long> (peer->getNativeHandle()), (area.toFloat() * scale).toNearestInt(), errorMessage);

        tone.reset();

        // As a DAW's XEmbed socket tells the view while it hides the plug-in window.
        tellViewItLostTheFocus (*editor);
        runMessageLoop (focusOutMs);
        // The editor was given to the window non-owned, so clearing the content detaches it
        // without deleting it.
        window.clearContentComponent();
    }

    editor.reset();
    // Reached only after the tone thread has stopped, so no processBlock call overlaps it.
    instance->releaseResources();

    if (! shot.has_value())
        return {};

    // The writer returns an empty string when encoding worked and a reason otherwise.
    const auto written = writeOutputFile (
        png,
        [&shot] (juce::OutputStream& stream)
        { return juce::PNGImageFormat().writeImageToStream (*shot, stream) ? juce::String() : juce::String ("the image could not be encoded"); },
        errorMessage);

    if (! written)
        return {};

    // The reported size is the grabbed image's size, in physical pixels.
    report.add ("Editor:   " + juce::String (shot->getWidth()) + " x " + juce::String (shot->getHeight()));
    report.add ("Saved:    " + png.getFullPathName());
    return report;
}

} // namespace qm::host
