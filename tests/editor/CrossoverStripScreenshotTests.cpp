#include "CrossoverStrip.h"
#include "EditorTestSupport.h"
#include "FrequencyAxis.h"
#include "MouseEvents.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerTick = 1600; // 33 ms at 48 kHz
constexpr int stripWidth = 380;
constexpr int stripHeight = 58;

/** Pink noise (-3 dB per octave) from white noise through a sum of three one-pole low-passes, a
    well-known economical approximation that holds within about 0.5 dB over the audio band. */
class PinkNoise
{
public:
    float next()
    {
        const auto white = random.nextFloat() * 2.0f - 1.0f;
        b0 = 0.99765f * b0 + white * 0.0990460f;
        b1 = 0.96300f * b1 + white * 0.2965164f;
        b2 = 0.57000f * b2 + white * 1.0526913f;
        return (b0 + b1 + b2 + white * 0.1848f) * 0.1f;
    }

private:
    juce::Random random { 17 };
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
};

/** While it exists, X errors are reported as harmless. JUCE installs its own lenient X error handler
    only in a standalone application; in a plug-in the host's handler serves. A test binary has
    neither, and on a virtual display without a window manager JUCE's queries for window-manager
    properties fail with errors that Xlib's default handler turns into an exit. */
class ScopedLenientXErrors
{
public:
    ScopedLenientXErrors()
    {
        // JUCE loaded the library when it opened the display; look it up without loading it again.
        if (auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        {
            setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler"));

            if (setErrorHandler != nullptr)
                previous = setErrorHandler (ignore);

            dlclose (library);
        }
    }

    ~ScopedLenientXErrors()
    {
        if (setErrorHandler != nullptr)
            setErrorHandler (previous);
    }

    ScopedLenientXErrors (const ScopedLenientXErrors&) = delete;
    ScopedLenientXErrors& operator= (const ScopedLenientXErrors&) = delete;

private:
    using Handler = int (*) (void*, void*);
    using SetErrorHandler = Handler (*) (Handler);

    static int ignore (void*, void*) { return 0; }

    SetErrorHandler setErrorHandler = nullptr;
    Handler previous = nullptr;
};

/** The strip in a window of its own on the (virtual) display, over a processor playing pink noise. */
class CrossoverStripOnDisplay : public ::testing::Test
{
protected:
    CrossoverStripOnDisplay()
    {
        qmtest::prepare (processor, sampleRate, blockSize);
        processor.getInputScope().active = true;
        qmtest::editParameter (processor, "Mono Below", 150.0f);
        qmtest::editParameter (processor, "Source Mono Below", 0.0f);

        strip.setSize (stripWidth, stripHeight);
        strip.setOpaque (false);
    }

    ~CrossoverStripOnDisplay() override
    {
        if (strip.isOnDesktop())
            strip.removeFromDesktop();
    }

    /** Plays one tick's worth of noise through the processor, then runs the strip's tick. */
    void playTick()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int done = 0; done < samplesPerTick; done += blockSize)
        {
            const auto n = std::min (blockSize, samplesPerTick - done);
            buffer.setSize (2, n, false, false, true);

            for (int i = 0; i < n; ++i)
            {
                const auto sample = noise.next();
                buffer.setSample (0, i, sample);
                buffer.setSample (1, i, sample);
            }

            processor.processBlock (buffer, midi);
        }

        strip.update();
    }

    // Set once the display is open; outlives the strip's window.
    std::unique_ptr<ScopedLenientXErrors> lenientXErrors;
    QuillmontAudioProcessor processor;
    qm::ui::CrossoverStrip strip { processor, processor.getValueTreeState() };
    PinkNoise noise;
};
} // namespace

TEST_F (CrossoverStripOnDisplay, ShowsTheLiveSpectrumOfPinkNoiseAndFadesTheFieldsInUnderThePointer)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();

    if (display == nullptr)
        GTEST_SKIP() << "no display";

    // In the bottom-right corner, where the windows of other tests run at the same time on the
    // same display do not cover it.
    constexpr int cornerMargin = 10;
    strip.setTopLeftPosition (display->totalArea.getBottomRight() - juce::Point<int> (stripWidth + cornerMargin, stripHeight + cornerMargin));

    lenientXErrors = std::make_unique<ScopedLenientXErrors>();

    ASSERT_TRUE (qmtest::showOnDisplay (strip, juce::ComponentPeer::windowIsTemporary)) << "the window was never mapped";

    // Rest the pointer in the band area, between two crossovers: the display's pointer for the
    // strip's position queries, and a move through the window's input path for the component
    // under the mouse.
    const auto restingPoint = juce::Point<float> (170.0f, 30.0f);
    ASSERT_NE (strip.getPeer(), nullptr);
    testsupport::movePointerTo (strip, restingPoint);
    ASSERT_TRUE (testsupport::runMessageLoopUntil ([this]
                                                   { return strip.isMouseOver (true); }));

    for (int t = 0; t < 30; ++t)
    {
        playTick();

        if (t == 3)
        {
            EXPECT_FLOAT_EQ (strip.getFieldAlpha(), 1.0f) << "the fields fade in within 4 ticks";
        }
    }

    // The curve lives: the octaves around 200 Hz and around 5 kHz read far above the -90 dB floor.
    const auto& levels = strip.getAnalyser().getLevels();
    const auto averageLevel = [&levels] (float lowHz, float highHz)
    {
        auto sum = 0.0f;
        auto count = 0;

        for (size_t i = 0; i < levels.size(); ++i)
        {
            const auto hz = qm::ui::FrequencyAxis::xToFrequency (2.0f * static_cast<float> (i), static_cast<float> (stripWidth));

            if (hz >= lowHz && hz <= highHz)
            {
                sum += levels[i];
                ++count;
            }
        }

        return sum / static_cast<float> (std::max (count, 1));
    };

    const auto low = averageLevel (141.0f, 283.0f);
    const auto high = averageLevel (3536.0f, 7071.0f);
    EXPECT_GT (low, -50.0f);
    EXPECT_GT (high, -50.0f);

    constexpr float scale = 3.0f;
    const auto image = strip.createComponentSnapshot (strip.getLocalBounds(), true, scale);

    // The spectrum line crosses the middle of the band area (not the floor along the bottom).
    const auto middleX = juce::roundToInt (qm::ui::FrequencyAxis::frequencyToX (1000.0f, stripWidth) * scale);
    int brightRows = 0;

    for (int y = juce::roundToInt (11 * scale); y < juce::roundToInt (46 * scale); ++y)
        if (image.getPixelAt (middleX, y).getBrightness() > 0.6f)
            ++brightRows;

    EXPECT_GT (brightRows, 0);

    const juce::File folder (QUILLMONT_SCREENSHOT_DIR);
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("crossover-strip-pink-noise.png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}
