/*
 * Renders gallery shots of the frequency display and a band readout from a test host's parameters.
 * The display page sets five crossover edges and each band's drive and level, wires a complete
 * FrequencyDisplay through AssembledDisplay and feeds synthetic signals into the host's input and
 * output scopes. It then walks the display through selected, muted, mono-region, at-rest and
 * bypassed states. After each change, refresh brings the snapshot, spectra and layout in line with
 * the parameters before the render. The readout page does the same for one BandReadout on band 2,
 * varying its idle amount, height and open text box.
 */
#include "GalleryPages.h"

#include "MurkwellLookAndFeel.h"
#include "Palette.h"
#include "SpectrumAnalyser.h"
#include "ValueFormat.h"
#include "sibling/BandReadout.h"
#include "sibling/FrequencyDisplay.h"
#include "sibling/SiblingCallbacks.h"
#include "sibling/SiblingParameterIds.h"

#include <cmath>

namespace gallery
{
namespace ids = mw::ui::siblingIds;
using kelo::testing::SiblingTestHost;

namespace
{
    // Used only to turn a sample index into seconds in makeSignal.
    constexpr double sampleRate = 48000.0;

    void setPlain (juce::RangedAudioParameter& p, float plain)
    {
        // Converts a plain value (Hz or dB) to normalised through the parameter's own range, so
        // callers can write values in units.
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    /** A sum of sines at the given frequencies and amplitudes, over a low noise floor. */
    std::vector<float> makeSignal (std::initializer_list<std::pair<float, float>> partials, float noise)
    {
        std::vector<float> samples (qm::ScopeBuffer::size);
        // A fixed seed gives the same noise on every run, so the shots repeat exactly.
        juce::Random random (42);

        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto t = static_cast<float> (i) / static_cast<float> (sampleRate);
            // The noise is uniform between -noise and +noise; a noise of 0 gives pure sines.
            auto sample = noise * (random.nextFloat() * 2.0f - 1.0f);

            for (const auto& [hz, amplitude] : partials)
                sample += amplitude * std::sin (juce::MathConstants<float>::twoPi * hz * t);

            samples[i] = sample;
        }

        return samples;
    }

    /** The display as a four-band product would assemble it: every handle, three buttons per band
        bound to solo, mute and bypass, and both analysers fed from the host's rings. */
    struct AssembledDisplay
    {
        explicit AssembledDisplay (SiblingTestHost& hostToUse) :
            host (hostToUse)
        {
            display.setLookAndFeel (&lookAndFeel);
            display.host = &host;
            display.parameters = &host.getValueTreeState();
            display.outerEdgesFromParameters = true;
            // The edge handles sit above the plot, the band buttons inside it.
            display.layout.leftMargin = 8.0f;
            display.layout.rightMargin = 8.0f;
            display.layout.topMargin = 24.0f;
            display.layout.bottomMargin = 22.0f;
            // An empty handler is installed so selecting a band has somewhere to report to.
            display.onBandSelected = [] (int) {};

            // There are five edge handles, on edge parameters 1 to 5. Each handle's constraint
            // comes from makeDisplayCrossoverLimit with its zero-based index e.
            for (int e = 0; e < 5; ++e)
            {
                auto& handle = display.edgeHandles[static_cast<size_t> (e)];
                handle = std::make_unique<mw::ui::EdgeHandle> (host.parameter (ids::edge (e + 1)), "Band edge " + juce::String (e + 1), display);
                handle->constraint = mw::ui::makeDisplayCrossoverLimit (display, e);
                display.addAndMakeVisible (*handle);
            }

            // The texts follow the order of switchIds: S for solo, M for mute, B for bypass.
            const char* const buttonTexts[] = { "S", "M", "B" };

            for (int b = 0; b < 4; ++b)
            {
                const auto band = static_cast<size_t> (b);
                auto& dot = display.driveDots[band];
                // The drive dot is bound to both the band's drive and its level parameter.
                dot = std::make_unique<mw::ui::DriveDot> (host.parameter (ids::bandDrive (b + 1)), host.parameter (ids::bandLevel (b + 1)), b, display, "Drive");
                dot->constraint = mw::ui::makeDriveRange();
                dot->levelView = mw::ui::makeLevelViewProvider (host);
                dot->onPress = mw::ui::makeBandSelection (display);
                display.addAndMakeVisible (*dot);

                auto& bar = display.levelBars[band];
                bar = std::make_unique<mw::ui::LevelBar> (host.parameter (ids::bandLevel (b + 1)), b, display, "Level");
                bar->constraint = mw::ui::makeLevelRange();
                bar->levelView = mw::ui::makeLevelViewProvider (host);
                display.addAndMakeVisible (*bar);

                const juce::String switchIds[] = { ids::bandSolo (b + 1), ids::bandMute (b + 1), ids::bandBypass (b + 1) };

                for (size_t k = 0; k < 3; ++k)
                {
                    auto button = std::make_unique<juce::TextButton> (buttonTexts[k]);
                    button->setClickingTogglesState (true);
                    button->setColour (juce::TextButton::buttonOnColourId, mw::ui::Palette::bandColours[band].withAlpha (0.6f));
                    // The attachments form one flat array indexed band * 3 + k; for example, band
                    // 2's mute (b = 1, k = 1) is at 4.
                    display.buttonAttachments[band * 3 + k] = std::make_unique<juce::ButtonParameterAttachment> (
                        *static_cast<juce::RangedAudioParameter*> (&host.parameter (switchIds[k])), *button);
                    // The buttons are added without being made visible, unlike the handles, dots
                    // and bars.
                    display.addChildComponent (*button);
                    display.bandButtons[band][k] = std::move (button);
                }
            }

            display.dimSpectrum = std::make_unique<mw::ui::SpectrumAnalyser> (host.getInputScope());
            display.brightSpectrum = std::make_unique<mw::ui::SpectrumAnalyser> (host.getOutputScope());
            display.setSize (640, 260);
        }

        // The display drops its pointer to lookAndFeel in the destructor body, before either
        // member is destroyed.
        ~AssembledDisplay() { display.setLookAndFeel (nullptr); }

        /** The owner's refresh: a fresh snapshot, the analysers on new samples, the layout. */
        void refresh()
        {
            display.state = display.readState();
            display.updateSpectra();
            display.layoutBandControls();
            display.setSelectedBand (display.getSelectedBand());
        }

        /** A test signal into both rings, analysed until the curves settle. */
        void feedTestSine()
        {
            // The input: a 110 Hz fundamental with overtones over noise; the output: the same
            // tone, a 1 kHz sine.
            const auto input = makeSignal ({ { 110.0f, 0.4f }, { 220.0f, 0.2f }, { 440.0f, 0.1f }, { 3000.0f, 0.05f } }, 0.01f);
            const auto output = makeSignal ({ { 1000.0f, 0.5f } }, 0.0f);

            // Twelve rounds refill both scopes with the same samples, and each round refreshes;
            // this is the settling the comment above means.
            for (int tick = 0; tick < 12; ++tick)
            {
                SiblingTestHost::fillScope (host.getInputScope(), input);
                SiblingTestHost::fillScope (host.getOutputScope(), output);
                refresh();
            }
        }

        SiblingTestHost& host;
        mw::ui::MurkwellLookAndFeel lookAndFeel;
        mw::ui::FrequencyDisplay display;
    };
} // namespace

std::vector<Shot> drawFrequencyDisplayPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;

    // The edges ascend in Hz, so four bands lie between consecutive edges.
    // outerEdgesFromParameters makes the first and fifth count too.
    setPlain (host.parameter (ids::edge (1)), 30.0f);
    setPlain (host.parameter (ids::edge (2)), 160.0f);
    setPlain (host.parameter (ids::edge (3)), 1200.0f);
    setPlain (host.parameter (ids::edge (4)), 5200.0f);
    setPlain (host.parameter (ids::edge (5)), 18000.0f);

    const float drives[] = { 4.5f, -3.0f, 0.0f, 8.0f };
    // The fourth band's 18 dB level is the one the muted-band shot shows above the view.
    const float levels[] = { 0.0f, -6.0f, 3.0f, 18.0f };

    for (int b = 0; b < 4; ++b)
    {
        setPlain (host.parameter (ids::bandDrive (b + 1)), drives[b]);
        setPlain (host.parameter (ids::bandLevel (b + 1)), levels[b]);
    }

    AssembledDisplay assembled (host);
    auto& display = assembled.display;
    assembled.feedTestSine();

    // Four coloured bands with both spectra, band 2 selected, the controls shown as on hover.
    display.setSelectedBand (1);
    display.controlsPinned = true;
    display.advanceAnimation (1.0);
    assembled.refresh();
    shots.push_back ({ "bands", render (display) });

    // A muted band, and the fourth band's level above the view.
    setPlain (host.parameter (ids::bandMute (3)), 1.0f);
    assembled.refresh();
    shots.push_back ({ "muted-band", render (display) });
    // Mute is reset so the later shots show no muted band.
    setPlain (host.parameter (ids::bandMute (3)), 0.0f);

    // The mono regions over the bands.
    setPlain (host.parameter (ids::monoBelow), 180.0f);
    setPlain (host.parameter (ids::sourceMonoBelow), 90.0f);
    display.showMonoRegions = true;
    display.advanceAnimation (2.0);
    assembled.refresh();
    shots.push_back ({ "mono-regions", render (display) });
    display.showMonoRegions = false;
    // Zeroing monoFade after hiding the regions keeps the overlay out of the next shot.
    display.monoFade = 0.0f;

    // At rest, without hover: the band buttons and the dB labels are gone.
    display.controlsPinned = false;
    // The fade is zeroed directly and the buttons updated at once, instead of animating them out.
    display.controlsFade = 0.0f;
    display.updateBandButtons();
    assembled.refresh();
    shots.push_back ({ "at-rest", render (display) });

    // Bypassed: the whole display shaded under the word.
    setPlain (host.parameter (ids::bypass), 1.0f);
    assembled.refresh();
    shots.push_back ({ "bypassed", render (display) });

    // Bypass, the mono settings and the edge, drive and level values are still set on the host
    // when this returns.
    return shots;
}

std::vector<Shot> drawBandReadoutPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    setPlain (host.parameter (ids::bandDrive (2)), 6.5f);
    setPlain (host.parameter (ids::bandLevel (2)), -3.0f);

    mw::ui::MurkwellLookAndFeel lookAndFeel;
    mw::ui::BandReadout readout;
    readout.setLookAndFeel (&lookAndFeel);
    // Each field holds a parameter pointer, a name, a value format and an empty last member.
    readout.drive = { &host.parameter (ids::bandDrive (2)), "Drive", mw::ui::decibelFormat(), {} };
    readout.level = { &host.parameter (ids::bandLevel (2)), "Level", mw::ui::levelDecibelFormat(), {} };
    // The touched entry is a copy of level, so the first shot shows the level as the touched
    // value.
    readout.touched = readout.level;
    readout.accentColour = mw::ui::Palette::bandColours[1];
    readout.setSize (150, 40);

    shots.push_back ({ "touched", render (readout) });

    readout.idleAmount = 1.0f;
    shots.push_back ({ "idle", render (readout) });

    // The readout is rendered once at 28 px high, then restored to 40 px for the text-box shot.
    readout.setSize (150, 28);
    shots.push_back ({ "idle-short", render (readout) });
    readout.setSize (150, 40);

    readout.showTextEditor (1);
    shots.push_back ({ "box-open", render (readout) });

    // The readout drops its pointer to the local look-and-feel before both go out of scope.
    readout.setLookAndFeel (nullptr);
    return shots;
}
} // namespace gallery
