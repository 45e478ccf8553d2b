#pragma once

#include "DriveDot.h"
#include "EdgeHandle.h"
#include "FallbackSampleRate.h"
#include "LevelBar.h"
#include "SiblingCallbacks.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class ProductHost;

namespace mw::ui
{
class SpectrumAnalyser;
class FrequencyDisplay;

/** Draws one line of text so that the outline of its glyphs, not the font's line box, is centred
    in `area`: digits and capitals sit in the optical middle of a small handle whatever the font's
    ascent and descent. */
void drawCentredGlyphs (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area);

/** The curve of an analyser's levels across the display's plot: point i at x = left margin + 2i,
    -90 dB at the plot bottom and 0 dB at its top. The analyser is expected to have been updated
    for the plot's width and frequency axis (`FrequencyDisplay::updateSpectra`). A closed path runs
    along the plot bottom for filling. Empty when the analyser has no levels or the display's axes
    are degenerate. */
juce::Path makeSpectrumPath (const SpectrumAnalyser& analyser, const FrequencyDisplay& display, bool closed);

/** Each channel moved toward white so that its distance to 255 is multiplied by `keep`, truncated;
    the alpha is kept. The display's and its handles' highlights. */
juce::Colour lightened (juce::Colour colour, float keep);

//==============================================================================
/** The band display of a four-band product with a drive and a level per band: the bands on a
    logarithmic frequency axis over a dB scale, two spectrum curves, the crossover slopes, draggable
    band edges, a drive dot and a level bar per band, three small buttons per band, the mono-below
    regions and a bypass overlay.

    The display reads the sibling product's band edges, band drives and levels, band solos and mutes,
    its filter order, bypass and the two mono-below frequencies, by the IDs in `siblingIds`; a
    product without them cannot use it.

    The owner sets the public members, creates the handles, buttons, attachments and analysers,
    stores `readState()` into `state` and calls `updateSpectra` on its refresh, and sets `hovered`
    and `showMonoRegions`; the display fades its band controls and mono regions on every vertical
    blank. Axes that cannot be drawn (a lowest frequency not above 0, a frequency range or plot of no
    size, a dB range that does not hold 0) leave the display empty and its handles still.
    Message thread only.
*/
class FrequencyDisplay : public juce::Component
{
public:
    /** The snapshot that paint draws. Band i lies between edgesHz[i] and edgesHz[i + 1]. */
    struct State
    {
        /** The sample rate assumed while the processor was never prepared (it reports 0). */
        static constexpr double fallbackSampleRate = qm::fallbackSampleRate;

        std::array<float, 5> edgesHz {};
        std::array<float, 4> preGainDb {};
        std::array<float, 4> postGainDb {};
        std::array<bool, 4> bandActive {};
        int filterOrder = 4;
        int levelViewDb = fallbackLevelViewDb;
        bool bypassed = false;
        double sampleRate = fallbackSampleRate;
    };

    /** The display's size (set by resized) and the plot's margins inside it. */
    struct Layout
    {
        float width = 0.0f;
        float height = 0.0f;
        float leftMargin = 0.0f;
        float rightMargin = 0.0f;
        float topMargin = 0.0f;
        float bottomMargin = 20.0f;
    };

    /** Where `layoutBandControls` puts the children, computed from the members alone. */
    struct ControlBounds
    {
        std::array<juce::Rectangle<int>, 5> edgeHandles;
        std::array<juce::Rectangle<int>, 4> driveDots;
        std::array<juce::Rectangle<int>, 4> levelBars;
        std::array<std::array<juce::Rectangle<int>, 3>, 4> bandButtons;
        /** A band at least 96 pixels wide has room for its buttons. */
        std::array<bool, 4> roomForButtons {};
    };

    FrequencyDisplay();
    ~FrequencyDisplay() override;

    /** A fresh snapshot of the parameters and the host; `host` and `parameters` must be set. */
    State readState() const;

    /** Selects a band (limited to 0..3) and marks its drive dot. */
    void setSelectedBand (int band);
    int getSelectedBand() const noexcept { return selectedBand; }

    /** The band under a display x in `state`, or -1 outside every band. */
    int bandAtX (float x) const;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Updates both analysers (those present) from their rings for the plot's width, the
        snapshot's sample rate and the display's own frequency axis, so that their curves lie on
        the grid: the owner's refresh calls it after storing the snapshot. Nothing while the axes
        cannot be drawn. */
    void updateSpectra();

    ControlBounds computeControlBounds() const;
    void layoutBandControls();
    void updateBandButtons();

    /** The vertical-blank callback: one fade step at the high-resolution clock. */
    void animationTick();
    /** One fade step at the given time in milliseconds; the first step moves nothing. Returns
        whether a fade moved (or was forced by the pin). */
    bool advanceAnimation (double nowMilliseconds);

    //==============================================================================
    // Geometry of the plot, from `layout`, `minHz`, `maxHz`, `topDb` and `bottomDb`.

    /** Whether the axes can be drawn at all; nothing maps positions while they cannot. */
    bool hasUsableAxes() const noexcept;
    float plotLeft() const noexcept { return layout.leftMargin; }
    float plotRight() const noexcept { return layout.width - layout.rightMargin; }
    float plotTop() const noexcept { return layout.topMargin; }
    float plotBottom() const noexcept { return layout.height - layout.bottomMargin; }
    float plotWidth() const noexcept { return plotRight() - plotLeft(); }
    float plotHeight() const noexcept { return plotBottom() - plotTop(); }

    float frequencyToX (float hz) const noexcept;
    float xToFrequency (float x) const noexcept;
    float dbToY (float db) const noexcept;
    /** The y of a band drive: the drive range spans the plot, `driveLimitDb` at its top. */
    float driveToY (float db) const noexcept;
    /** The height of 0 dB above the plot bottom as a fraction of the plot height. */
    float unityPosition() const noexcept;
    /** The y of a band's level plateau in `state`. */
    float levelY (int band) const noexcept;
    /** A position on the level scale (0 at the bottom, unity at 0 dB) as dB. */
    float positionToDb (float position, int levelViewTop) const noexcept;
    /** A level in dB as a position on the level scale. */
    float dbToPosition (float db, int levelViewTop) const noexcept;
    /** The horizontal run of a crossover slope beside an edge with `room` pixels to the next edge:
        1.1 octaves divided by the filter order in `state` (2 at least), at most 45 % of the room.
        0 when that is under 3 pixels, too short to draw. */
    float slopeRun (float room) const noexcept;

    //==============================================================================
    // Set by the owner.

    /** Band controls and mono regions show fully at once instead of fading in on hover. */
    bool controlsPinned = false;
    ProductHost* host = nullptr;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    /** Edges 0 and 4 are the first and last edge parameters; otherwise they are `minHz` and `maxHz`. */
    bool outerEdgesFromParameters = false;
    /** The per-band drive is read and drawn. */
    bool showPreGain = true;
    /** The crossover order when above 0; otherwise the filter order parameter. */
    int fixedFilterOrder = 0;
    std::function<void (int)> onBandSelected;

    Layout layout;
    float minHz = 20.0f;
    float maxHz = 20000.0f;
    float topDb = 18.0f;
    float bottomDb = -48.0f;

    State state;

private:
    int selectedBand = 0;

public:
    /** The pointer is over the display: fades the band controls in. */
    bool hovered = false;
    /** The mono-below regions are wanted. */
    bool showMonoRegions = false;
    float controlsFade = 0.0f;
    float monoFade = 0.0f;

private:
    double lastTickMs = 0.0;
    juce::VBlankAttachment vblank;

public:
    /** Children created by the owner; any may be missing. */
    std::array<std::unique_ptr<EdgeHandle>, 5> edgeHandles;
    std::array<std::unique_ptr<DriveDot>, 4> driveDots;
    std::array<std::unique_ptr<LevelBar>, 4> levelBars;
    std::array<std::array<std::unique_ptr<juce::Button>, 3>, 4> bandButtons;
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, 12> buttonAttachments;
    std::unique_ptr<SpectrumAnalyser> dimSpectrum;
    std::unique_ptr<SpectrumAnalyser> brightSpectrum;

private:
    float readParameter (const char* id) const;
    void paintBands (juce::Graphics& g) const;
    void paintGrid (juce::Graphics& g) const;
    void paintEdges (juce::Graphics& g) const;
    void paintSpectra (juce::Graphics& g) const;
    void paintSlopes (juce::Graphics& g) const;
    void drawSlope (juce::Graphics& g, int band, float x, float direction, float limit) const;
    void paintLevels (juce::Graphics& g) const;
    void paintMonoRegions (juce::Graphics& g) const;
    void drawMonoRegion (juce::Graphics& g, float hz, float top, float bottom, const juce::String& text, bool labelAtTop, float fade) const;
    void paintDbLabels (juce::Graphics& g) const;
    void paintDriveLabels (juce::Graphics& g) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrequencyDisplay)
};

/** The label under a drive dot: "Drive +3.5 dB", one decimal, no sign at zero. */
juce::String driveLabelText (float driveDb);

/** Builds the plateau of a band level between l and m at height o down to `bottom`: straight
    sides with rounded shoulders; closed for filling. Empty when l is not left of m. */
juce::Path makePlateauPath (float l, float m, float o, float bottom, bool closed);
} // namespace mw::ui
