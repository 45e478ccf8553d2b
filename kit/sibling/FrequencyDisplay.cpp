/*
 * Draws a log-frequency, dB plot of the sibling product's bands and places the owner's child
 * controls on it. readState turns the parameters and the host into a State snapshot; paint and the
 * layout read the `state` member. paint draws the bands, grid, edges, spectra, slopes, level
 * plateaus, mono regions and labels, and paintOverChildren shades the whole display while
 * bypassed. computeControlBounds turns the same axes into bounds for the edge handles, drive dots,
 * level bars and band buttons, and layoutBandControls applies them on resize. A vblank callback
 * advances two fades, one for the controls and one for the mono regions, which set the band
 * buttons' visibility and alpha and trigger repaints.
 */
#include "FrequencyDisplay.h"

#include "BandCardHeader.h"
#include "HighlightFade.h"
#include "Palette.h"
#include "ProductHost.h"
#include "SiblingPalette.h"
#include "SpectrumAnalyser.h"
#include "Typefaces.h"
#include "ValueFormat.h"

#include <cmath>

namespace mw::ui
{
namespace
{
    // Code below reads edgesHz[band + 1] for every band, so the edge list needs at least one entry
    // more than the band list.
    constexpr int bandCount = static_cast<int> (siblingIds::bandLevels.size());
    constexpr int edgeCount = static_cast<int> (siblingIds::edges.size());

    // Switch parameters are on from half their range.
    constexpr float switchThreshold = 0.5f;

    // Band controls: plateau inset from the band edges, the level bar's half height above the
    // plateau, the lowest plateau above the plot bottom.
    constexpr float plateauInset = 2.0f;
    // levelY keeps each plateau top at least this far above the plot bottom, and drawSlope starts
    // each slope this far below the plateau top.
    constexpr float plateauFloorGap = 4.0f;
    // The level bar's top sits 6 px above the plateau top, so the bar straddles the drawn level
    // line.
    constexpr float levelBarOffset = 6.0f;
    // Edge handles: their shift from the edge (inner ones centred), the gap to the display's sides
    // and their height above the plot bottom for the outer edges.
    constexpr int lowEdgeShift = 6;
    // A high edge at x 590 on a 600 px display gives 590 - 68 = 522, under the cap of 600 - 64 =
    // 536, so 522 is kept.
    constexpr int highEdgeShift = -68;
    constexpr int innerEdgeShift = -31;
    constexpr int edgeSideGap = 2;
    constexpr int edgeRightAllowance = 64;
    // Inner handles sit at the top of the display; the outer two sit 24 px above the plot bottom.
    constexpr int innerEdgeTop = 4;
    constexpr int outerEdgeRise = 24;
    // Drive dots keep this far from the plot's sides, its top and its bottom.
    constexpr float dotSideGap = 18.0f;
    constexpr float dotTopGap = 34.0f;
    constexpr float dotBottomGap = 50.0f;
    // The three band buttons: their x after the band's left edge, their size.
    constexpr std::array<int, 3> buttonOffsets { 22, 46, 70 };
    constexpr int buttonTop = 2;
    constexpr int buttonWidth = 20;
    constexpr int buttonHeight = 18;
    constexpr float bandWidthForButtons = 96.0f;
    // Buttons are hidden rather than drawn at near-zero alpha once the smoothed fade falls to
    // this.
    constexpr float minimumVisibleFade = 0.001f;

    // Fades: in over 0.15 s, out four times a second, steps of at most 0.1 s after a stall.
    constexpr double maximumTickSeconds = 0.1;
    // At 60 ticks a second (dt about 0.0167 s), a fade rises by 0.111 per tick, about 9 ticks from
    // 0 to 1, and falls by 0.067 per tick, 15 ticks from 1 to 0.
    constexpr float fadeInSeconds = 0.15f;
    constexpr float fadeOutPerSecond = 4.0f;

    // Band fills and lines, selected and not.
    constexpr float selectedRegionAlpha = 0.07f;
    constexpr float regionAlpha = 0.025f;
    constexpr float selectedDriveFillAlpha = 0.14f;
    constexpr float driveFillAlpha = 0.07f;
    constexpr float selectedDriveLineAlpha = 0.7f;
    constexpr float driveLineAlpha = 0.35f;

    // Each gets a vertical line and a label from frequencyLabel: 50 reads "50", 1000 "1k", 20000
    // "20k".
    constexpr std::array<float, 9> gridFrequencies { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };
    // 0 dB gets its own line in a stronger colour in paintGrid; +12 dB has a line but no label.
    constexpr std::array<float, 4> gridLevels { 12.0f, -12.0f, -24.0f, -36.0f };
    constexpr std::array<float, 4> labelledLevels { 0.0f, -12.0f, -24.0f, -36.0f };

    // Spectra: a curve counts when it rises above the analyser's floor by half a dB; -90 dB lies at
    // the plot bottom and 0 dB at its top.
    constexpr float spectrumSignalDb = -89.5f;
    constexpr float spectrumFloorDb = -90.0f;
    // Point i of an analyser's levels is drawn at plotLeft + 2 * i.
    constexpr float spectrumPixelsPerPoint = 2.0f;
    constexpr float dimFillAlpha = 0.06f;
    constexpr float dimStrokeAlpha = 0.2f;
    constexpr float brightStrokeThickness = 1.2f;
    constexpr juce::uint8 brightStrokeAlpha = 0x8c;

    // Slopes: 1.1 octaves divided by the filter order, at most 45 % of the room beside the edge.
    constexpr float slopeOctaves = 1.1f;
    // Orders below 2 are drawn as order 2, so a zero or negative order never divides the run by
    // zero or flips it.
    constexpr int lowestSlopeOrder = 2;
    constexpr float slopeRoomShare = 0.45f;
    constexpr float shortestSlope = 3.0f;
    constexpr float slopeThickness = 1.3f;
    constexpr float slopeTopAlpha = 0.55f;
    constexpr float slopeBottomAlpha = 0.12f;
    // A slope of a muted band, or of a band not soloed while another is, keeps 35 % of both
    // gradient alphas.
    constexpr float inactiveSlopeShare = 0.35f;

    constexpr float inactiveLevelAlpha = 0.2f;
    constexpr float plateauFillAlpha = 0.12f;
    constexpr float plateauThickness = 2.0f;
    // The overflow arrow is drawn only on plateaus wider than 30 px.
    constexpr float overflowBandWidth = 30.0f;
    // The level lies above the view by more than rounding.
    constexpr float overflowTolerance = 0.0001f;
    // Passed to lightened as the share of each channel's distance from white that stays: black
    // becomes 255 - 255 * 0.769231, about 58.
    constexpr float overflowLighten = 0.769231f;

    // The mono shade fades from 0.36 at the plot's left side to 0.26 at the region's boundary.
    constexpr float monoShadeStartAlpha = 0.36f;
    constexpr float monoShadeEndAlpha = 0.26f;
    constexpr float monoLineAlpha = 0.5f;
    constexpr float monoTextAlpha = 0.85f;
    // A region's label is drawn only when the region is wider than 80 px.
    constexpr float monoLabelRoom = 80.0f;

    constexpr float labelBoxAlpha = 0.82f;
    constexpr float labelTextAlpha = 0.9f;
    constexpr juce::uint8 driveLabelAlpha = 0xb8;
    constexpr juce::uint8 bypassShadeAlpha = 0x8c;

    // Values from 1000 Hz up read in whole kHz with a "k": 2000 reads "2k", 500 reads "500".
    juce::String frequencyLabel (float hz)
    {
        constexpr float kilo = 1000.0f;
        return hz >= kilo ? juce::String (juce::roundToInt (hz / kilo)) + "k" : juce::String (juce::roundToInt (hz));
    }
} // namespace

//==============================================================================
void drawCentredGlyphs (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area)
{
    // The text is laid out at the origin first, so its ink box can be measured and then moved onto
    // the area's centre in one step.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    // The outline's bounds, not the advance widths: the ink of "1" or "-" is centred, not its box.
    const auto ink = glyphs.getBoundingBox (0, -1, false);

    // Text with no ink, empty or all spaces, draws nothing.
    if (ink.isEmpty())
        return;

    // Shifts every glyph by the gap between the area's centre and the ink's centre.
    glyphs.moveRangeOfGlyphs (0, -1, area.getCentreX() - ink.getCentreX(), area.getCentreY() - ink.getCentreY());
    glyphs.draw (g);
}

// Builds the analyser's curve on the display's axes. Closed, it starts and ends on the plot bottom
// at the plot's sides so it can be filled; open, it starts at the first level so it can be
// stroked. No levels or unusable axes give an empty path.
juce::Path makeSpectrumPath (const SpectrumAnalyser& analyser, const FrequencyDisplay& display, bool closed)
{
    juce::Path path;
    const auto& levels = analyser.getLevels();

    if (levels.empty() || ! display.hasUsableAxes())
        return path;

    const auto left = display.plotLeft();
    const auto right = display.plotRight();
    const auto top = display.plotTop();
    const auto bottom = display.plotBottom();
    const auto height = display.plotHeight();

    if (closed)
        path.startNewSubPath (left, bottom);

    for (size_t i = 0; i < levels.size(); ++i)
    {
        // An analyser updated for a wider axis must not draw past the plot.
        const auto x = std::min (left + spectrumPixelsPerPoint * static_cast<float> (i), right);
        // Maps -90 dB to the plot bottom and 0 dB to its top, then clamps, so a level above 0 dB
        // or below -90 dB sits on the plot's edge.
        const auto y = juce::jlimit (top, bottom, bottom - (levels[i] - spectrumFloorDb) / -spectrumFloorDb * height);

        // An open path has no start on the bottom, so its first point opens the subpath.
        if (i == 0 && ! closed)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    if (closed)
    {
        path.lineTo (right, bottom);
        path.closeSubPath();
    }

    return path;
}

// Rounds to tenths: 3.04 reads "Drive +3.0 dB", -2.26 reads "Drive -2.3 dB", and -0.04 rounds to
// -0.0, which is then set to 0 and reads "Drive 0.0 dB".
juce::String driveLabelText (float driveDb)
{
    auto tenths = std::round (driveDb * 10.0f) / 10.0f;

    // A drive that rounds to zero reads "0.0", never "-0.0".
    if (juce::approximatelyEqual (tenths, 0.0f))
        tenths = 0.0f;

    // Only a drive strictly above zero gets the "+" sign; negatives carry their own "-".
    return "Drive " + juce::String (tenths > 0.0f ? "+" : "") + juce::String (tenths, 1) + " dB";
}

// Moves each channel toward white: keep 1 returns the colour unchanged, keep 0 gives white, and
// alpha stays as it was.
juce::Colour lightened (juce::Colour colour, float keep)
{
    const auto channel = [keep] (juce::uint8 c)
    { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (c)) * keep); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}

// l and m are the plateau's left and right x, o its top y. An empty range, l at or right of m,
// gives an empty path.
juce::Path makePlateauPath (float l, float m, float o, float bottom, bool closed)
{
    juce::Path path;

    if (l >= m)
        return path;

    // Shoulders of at most 9 pixels, a quarter of the plateau on narrow bands; the side meets the
    // shoulder 6 pixels below the top and bends over within 2.7 of them.
    constexpr float shoulderShare = 0.25f;
    constexpr float widestShoulder = 9.0f;
    constexpr float shoulderDrop = 6.0f;
    constexpr float shoulderBend = 2.7f;
    constexpr float shoulderPull = 0.45f;
    // The shoulder width: a 20 px plateau gets 5 px shoulders, one of 100 px the full 9 px.
    const auto t = std::min ((m - l) * shoulderShare, widestShoulder);

    // Up the left side, round the left shoulder, along the top, round the right shoulder and down
    // the right side; the open form leaves out the bottom line so the stroke draws no line along
    // the plot bottom.
    path.startNewSubPath (l, bottom);
    path.lineTo (l, o + shoulderDrop);
    path.cubicTo (l, o + shoulderBend, l + shoulderPull * t, o, l + t, o);
    path.lineTo (m - t, o);
    path.cubicTo (m - shoulderPull * t, o, m, o + shoulderBend, m, o + shoulderDrop);
    path.lineTo (m, bottom);

    if (closed)
        path.closeSubPath();

    return path;
}

//==============================================================================
FrequencyDisplay::FrequencyDisplay() :
    vblank (this, [this]
            { animationTick(); })
{
}

FrequencyDisplay::~FrequencyDisplay()
{
    // The attachments reach into the buttons; they go before anything else.
    for (auto& attachment : buttonAttachments)
        attachment.reset();

    dimSpectrum.reset();
    brightSpectrum.reset();
}

// A missing parameter set or id asserts in debug builds and reads 0, so a missing switch reads off
// and a missing mute reads unmuted.
float FrequencyDisplay::readParameter (const char* id) const
{
    if (parameters != nullptr)
        if (auto* value = parameters->getRawParameterValue (id))
            return value->load();

    // The product's parameter set lacks a value the display draws.
    jassertfalse;
    return 0.0f;
}

// With outerEdgesFromParameters off, the outer edges are replaced by the axis limits, so the outer
// bands always reach the plot's sides.
FrequencyDisplay::State FrequencyDisplay::readState() const
{
    State snapshot;

    for (int i = 0; i < edgeCount; ++i)
        snapshot.edgesHz[static_cast<size_t> (i)] = readParameter (siblingIds::edges[static_cast<size_t> (i)]);

    if (! outerEdgesFromParameters)
    {
        snapshot.edgesHz.front() = minHz;
        snapshot.edgesHz.back() = maxHz;
    }

    // Solo wins over mute: while any band is soloed, exactly the soloed bands are active and mutes
    // are ignored; with no solo, every band not muted is active.
    bool anySolo = false;

    for (int i = 0; i < bandCount; ++i)
        anySolo = anySolo || readParameter (siblingIds::bandSolos[static_cast<size_t> (i)]) >= switchThreshold;

    for (int i = 0; i < bandCount; ++i)
    {
        const auto band = static_cast<size_t> (i);
        // With showPreGain off the drive reads 0 dB for every band, which puts the drive dots and
        // drive labels at 0 dB.
        snapshot.preGainDb[band] = showPreGain ? readParameter (siblingIds::bandDrives[band]) : 0.0f;
        snapshot.postGainDb[band] = readParameter (siblingIds::bandLevels[band]);
        snapshot.bandActive[band] = anySolo ? readParameter (siblingIds::bandSolos[band]) >= switchThreshold
                                            : readParameter (siblingIds::bandMutes[band]) < switchThreshold;
    }

    // A fixed order above zero overrides the order parameter.
    snapshot.filterOrder = fixedFilterOrder > 0 ? fixedFilterOrder : juce::roundToInt (readParameter (siblingIds::filterOrder));
    snapshot.bypassed = readParameter (siblingIds::bypass) >= switchThreshold;

    // Without a host the level view and sample rate keep State's defaults.
    jassert (host != nullptr);

    if (host != nullptr)
    {
        snapshot.levelViewDb = host->getLevelViewDb();
        const auto rate = host->getProcessor().getSampleRate();
        // A processor not yet prepared reports a rate of 0; the fallback keeps the spectra's
        // frequency mapping finite.
        snapshot.sampleRate = rate > 0.0 ? rate : State::fallbackSampleRate;
    }

    return snapshot;
}

// The band is clamped, so -3 selects band 0; each drive dot is then marked selected only if it
// belongs to that band.
void FrequencyDisplay::setSelectedBand (int band)
{
    selectedBand = juce::jlimit (0, bandCount - 1, band);

    for (auto& dot : driveDots)
        if (dot != nullptr)
            dot->setSelected (dot->getBand() == selectedBand);

    repaint();
}

// Band i covers x from its left edge up to but not including its right edge; x left of the first
// edge or at or past the last one gives -1.
int FrequencyDisplay::bandAtX (float x) const
{
    if (! hasUsableAxes())
        return -1;

    // Compared where the edges are drawn rather than after converting x to a frequency, which is
    // the same order but keeps a click exactly on a drawn edge from rounding into the band below.
    for (int i = 0; i < bandCount; ++i)
    {
        const auto band = static_cast<size_t> (i);

        if (frequencyToX (state.edgesHz[band]) <= x && x < frequencyToX (state.edgesHz[band + 1]))
            return i;
    }

    return -1;
}

// Clicks outside every band do nothing. The selection is set before onBandSelected runs, so the
// callback sees the new selected band.
void FrequencyDisplay::mouseDown (const juce::MouseEvent& e)
{
    const auto band = bandAtX (e.position.x);

    if (band < 0)
        return;

    setSelectedBand (band);

    if (onBandSelected)
        onBandSelected (band);
}

// The child controls depend on the plot's size, so they are placed again on every resize.
void FrequencyDisplay::resized()
{
    layout.width = static_cast<float> (getWidth());
    layout.height = static_cast<float> (getHeight());
    layoutBandControls();
}

//==============================================================================
bool FrequencyDisplay::hasUsableAxes() const noexcept
{
    // Rules out the zero or negative arguments that frequencyToX's logarithms and the divisions by
    // plot size or dB span would otherwise meet; topDb above 0 and bottomDb below it also keep 0
    // dB inside the plot.
    return minHz > 0.0f && maxHz > minHz && std::isfinite (maxHz)
           && plotWidth() > 0.0f && plotHeight() > 0.0f
           && topDb > 0.0f && bottomDb < 0.0f && std::isfinite (topDb) && std::isfinite (bottomDb);
}

// Logarithmic: on a 20 Hz to 20 kHz axis, 632 Hz, their geometric mean, lands at the middle of the
// plot. Assumes hasUsableAxes.
float FrequencyDisplay::frequencyToX (float hz) const noexcept
{
    return plotLeft() + std::log (hz / minHz) / std::log (maxHz / minHz) * plotWidth();
}

// The inverse of frequencyToX: the plot's left side gives minHz, its right side maxHz.
float FrequencyDisplay::xToFrequency (float x) const noexcept
{
    return minHz * std::exp (std::log (maxHz / minHz) * (x - plotLeft()) / plotWidth());
}

// topDb maps to plotTop and bottomDb to plotBottom; with 12 and -48, 0 dB lands 12 / 60 = 0.2 of
// the height down.
float FrequencyDisplay::dbToY (float db) const noexcept
{
    return (topDb - db) / (topDb - bottomDb) * plotHeight() + plotTop();
}

// The drive scale is separate from the level axis: +driveLimitDb at the plot top, 0 dB in the
// middle, -driveLimitDb at the bottom.
float FrequencyDisplay::driveToY (float db) const noexcept
{
    constexpr float driveSpanDb = 2.0f * driveLimitDb;
    return (driveLimitDb - db) / driveSpanDb * plotHeight() + plotTop();
}

// The share of the height from the bottom at which 0 dB lies: with 12 and -48 dB, 48 / 60 = 0.8.
float FrequencyDisplay::unityPosition() const noexcept
{
    return -bottomDb / (topDb - bottomDb);
}

float FrequencyDisplay::dbToPosition (float db, int levelViewTop) const noexcept
{
    return levelDbToPosition (db, levelViewTop, unityPosition());
}

float FrequencyDisplay::positionToDb (float position, int levelViewTop) const noexcept
{
    return levelPositionToDb (position, levelViewTop, unityPosition());
}

// The position is clamped to the plot, and min keeps the result at least 4 px above the bottom; a
// level at the bottom of the view gives plotBottom - 4.
float FrequencyDisplay::levelY (int band) const noexcept
{
    const auto position = juce::jlimit (0.0f, 1.0f, dbToPosition (state.postGainDb[static_cast<size_t> (band)], state.levelViewDb));
    return std::min (plotBottom() - plotHeight() * position, plotBottom() - plateauFloorGap);
}

// Skipped while the axes are unusable, so neither analyser is given a zero width or an empty
// range.
void FrequencyDisplay::updateSpectra()
{
    if (! hasUsableAxes())
        return;

    for (auto* analyser : { dimSpectrum.get(), brightSpectrum.get() })
        if (analyser != nullptr)
            analyser->update (plotWidth(), state.sampleRate, { minHz, maxHz });
}

//==============================================================================
FrequencyDisplay::ControlBounds FrequencyDisplay::computeControlBounds() const
{
    // Unusable axes return default bounds, which layoutBandControls never applies because it
    // checks the same condition first.
    ControlBounds bounds;

    if (! hasUsableAxes())
        return bounds;

    const auto width = static_cast<int> (layout.width);
    const auto bottom = plotBottom();

    for (int e = 0; e < edgeCount; ++e)
    {
        const bool outer = e == 0 || e == edgeCount - 1;
        const auto shift = e == 0 ? lowEdgeShift : (e == edgeCount - 1 ? highEdgeShift : innerEdgeShift);
        // Edges above maxHz are placed at maxHz before the shift. A handle that would start at x 1
        // or less is put at x 2; any other is capped at the width less 64.
        auto x = juce::roundToInt (frequencyToX (std::min (state.edgesHz[static_cast<size_t> (e)], maxHz))) + shift;
        x = x <= 1 ? edgeSideGap : std::min (x, width - edgeRightAllowance);
        const auto y = outer ? static_cast<int> (bottom) - outerEdgeRise : innerEdgeTop;
        bounds.edgeHandles[static_cast<size_t> (e)] = { x, y, EdgeHandle::handleWidth, EdgeHandle::handleHeight };
    }

    for (int j = 0; j < bandCount; ++j)
    {
        const auto band = static_cast<size_t> (j);
        const auto low = state.edgesHz[band];
        const auto high = std::min (state.edgesHz[band + 1], maxHz);
        const auto xL = frequencyToX (low);
        const auto xR = frequencyToX (high);
        // The dot sits above the band's geometric centre: for 100 Hz to 1 kHz that is about 316
        // Hz, halfway across on the log axis.
        const auto xC = frequencyToX (std::sqrt (low * high));
        const auto yP = driveToY (state.preGainDb[band]);

        // The lower limit wins when a narrow plot makes the two limits cross.
        const auto dotX = std::max (plotLeft() + dotSideGap, std::min (xC, plotRight() - dotSideGap));
        // The same rule vertically: the dot follows the drive between 34 px below the plot top and
        // 50 px above its bottom.
        const auto dotY = std::max (plotTop() + dotTopGap, std::min (yP, bottom - dotBottomGap));
        bounds.driveDots[band] = juce::Rectangle<int> (DriveDot::dotSize, DriveDot::dotSize)
                                     .withCentre ({ juce::roundToInt (dotX), juce::roundToInt (dotY) });

        // The bar spans the plateau, 2 px in from each edge, but never narrower than
        // LevelBar::minimumWidth, so a very narrow band still has a bar to drag.
        bounds.levelBars[band] = { juce::roundToInt (xL + plateauInset),
                                   juce::roundToInt (levelY (j) - levelBarOffset),
                                   juce::roundToInt (std::max (xR - xL - 2.0f * plateauInset, static_cast<float> (LevelBar::minimumWidth))),
                                   LevelBar::barHeight };

        for (size_t k = 0; k < buttonOffsets.size(); ++k)
            bounds.bandButtons[band][k] = { juce::roundToInt (xL) + buttonOffsets[k], static_cast<int> (plotTop()) + buttonTop, buttonWidth, buttonHeight };

        // Buttons are laid out on every band; this flag decides which of them updateBandButtons
        // may show.
        bounds.roomForButtons[band] = xR - xL >= bandWidthForButtons;
    }

    return bounds;
}

// Null children are skipped, so the owner may leave any control out. Visibility is refreshed last
// because new bounds can change which bands have room for buttons.
void FrequencyDisplay::layoutBandControls()
{
    if (! hasUsableAxes())
        return;

    const auto bounds = computeControlBounds();

    for (size_t e = 0; e < edgeHandles.size(); ++e)
        if (edgeHandles[e] != nullptr)
            edgeHandles[e]->setBounds (bounds.edgeHandles[e]);

    for (size_t j = 0; j < driveDots.size(); ++j)
    {
        if (driveDots[j] != nullptr)
            driveDots[j]->setBounds (bounds.driveDots[j]);

        if (levelBars[j] != nullptr)
            levelBars[j]->setBounds (bounds.levelBars[j]);

        for (size_t k = 0; k < bandButtons[j].size(); ++k)
            if (bandButtons[j][k] != nullptr)
                bandButtons[j][k]->setBounds (bounds.bandButtons[j][k]);
    }

    updateBandButtons();
}

// Each button's alpha follows the smoothed controls fade; a button is visible only on a band with
// room and while that fade is above the threshold.
void FrequencyDisplay::updateBandButtons()
{
    const auto fade = smoothStep (controlsFade);
    const auto bounds = computeControlBounds();

    for (size_t j = 0; j < bandButtons.size(); ++j)
        for (auto& button : bandButtons[j])
            if (button != nullptr)
            {
                button->setVisible (bounds.roomForButtons[j] && fade > minimumVisibleFade);
                button->setAlpha (fade);
            }
}

void FrequencyDisplay::animationTick()
{
    advanceAnimation (juce::Time::getMillisecondCounterHiRes());
}

// The first tick, with no earlier time stored, moves nothing. Returns whether either fade changed,
// and updates the buttons and repaints only then.
bool FrequencyDisplay::advanceAnimation (double nowMilliseconds)
{
    const auto dt = lastTickMs > 0.0 ? static_cast<float> (juce::jlimit (0.0, maximumTickSeconds, (nowMilliseconds - lastTickMs) * 0.001))
                                     : 0.0f;
    lastTickMs = nowMilliseconds;

    // A wanted fade rises to full in 0.15 s; an unwanted one falls at four per second; both are
    // clamped to 0 to 1.
    const auto follow = [dt] (float fade, bool wanted)
    { return wanted ? std::min (fade + dt / fadeInSeconds, 1.0f) : std::max (fade - fadeOutPerSecond * dt, 0.0f); };

    // The controls show while pinned or while the mouse is over the display.
    auto controls = follow (controlsFade, controlsPinned || hovered);
    auto mono = follow (monoFade, showMonoRegions);

    // Pinning snaps the controls, and the mono regions if shown, straight to full instead of
    // fading them in.
    if (controlsPinned)
    {
        controls = 1.0f;

        if (showMonoRegions)
            mono = 1.0f;
    }

    // The fades stop exactly at 0 and 1 through the clamps, so an idle display reports no change
    // and is not repainted every frame.
    const bool changed = controls != controlsFade || mono != monoFade;
    controlsFade = controls;
    monoFade = mono;

    if (changed)
    {
        updateBandButtons();
        repaint();
    }

    return changed;
}

//==============================================================================
void FrequencyDisplay::paint (juce::Graphics& g)
{
    // Unusable axes leave only the background, since every painter below maps through the axes.
    g.fillAll (Palette::editorFill);

    if (! hasUsableAxes())
        return;

    // Back to front: band fills under the grid, spectra over both, then slopes, plateaus, mono
    // regions and the labels on top.
    paintBands (g);
    paintGrid (g);
    paintEdges (g);
    paintSpectra (g);

    {
        // Slopes can run past the plot's sides and bottom; the clip cuts them at the plot.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (juce::roundToInt (plotLeft()), juce::roundToInt (plotTop()), juce::roundToInt (plotWidth()), juce::roundToInt (plotHeight()));
        paintSlopes (g);
    }

    paintLevels (g);
    paintMonoRegions (g);
    paintDbLabels (g);
    paintDriveLabels (g);
}

void FrequencyDisplay::paintBands (juce::Graphics& g) const
{
    constexpr float numberFontHeight = 12.0f;
    const auto bottom = plotBottom();

    for (int i = 0; i < bandCount; ++i)
    {
        const auto band = static_cast<size_t> (i);
        const auto xL = frequencyToX (state.edgesHz[band]);
        const auto xR = frequencyToX (std::min (state.edgesHz[band + 1], maxHz));
        const auto colour = bandColour (i);
        const bool selected = i == selectedBand;

        g.setColour (colour.withAlpha (selected ? selectedRegionAlpha : regionAlpha));
        // The band's tint runs from the component's top, not the plot's top, down to the plot
        // bottom.
        g.fillRect (juce::Rectangle<float> { xL, 0.0f, xR - xL, bottom });

        if (showPreGain)
        {
            const auto yP = driveToY (state.preGainDb[band]);
            g.setColour (colour.withAlpha (selected ? selectedDriveFillAlpha : driveFillAlpha));
            g.fillRect (juce::Rectangle<float> { xL, yP, xR - xL, bottom - yP });
            g.setColour (colour.withAlpha (selected ? selectedDriveLineAlpha : driveLineAlpha));
            // A 2 px line centred on the drive level tops the drive fill.
            g.fillRect (juce::Rectangle<float> { xL, yP - 1.0f, xR - xL, 2.0f });
        }

        // The band number sits in a 14 x 18 box 6 pixels right of the band's left edge.
        g.setColour (colour);
        g.setFont (makeMonoFont (numberFontHeight, true));
        g.drawText (juce::String (i + 1), juce::Rectangle<float> { xL + 6.0f, plotTop() + 2.0f, 14.0f, 18.0f }, juce::Justification::centredLeft, false);
    }
}

void FrequencyDisplay::paintGrid (juce::Graphics& g) const
{
    constexpr float labelFontHeight = 10.0f;
    const auto top = plotTop();
    const auto bottom = plotBottom();
    const auto left = plotLeft();
    const auto right = plotRight();

    g.setColour (Palette::headerLine);

    // Lines are snapped to whole pixels so each stays one pixel sharp.
    for (auto hz : gridFrequencies)
        g.fillRect (juce::Rectangle<float> { static_cast<float> (juce::roundToInt (frequencyToX (hz))), top, 1.0f, bottom - top });

    for (auto db : gridLevels)
        g.fillRect (juce::Rectangle<float> { left, static_cast<float> (juce::roundToInt (dbToY (db))), right - left, 1.0f });

    // The 0 dB line is drawn last in the separator colour, over any grid line at the same height.
    g.setColour (Palette::separator);
    g.fillRect (juce::Rectangle<float> { left, static_cast<float> (juce::roundToInt (dbToY (0.0f))), right - left, 1.0f });

    // Labels 36 pixels wide and 14 high, 4 pixels under the plot.
    g.setFont (makeMonoFont (labelFontHeight));
    g.setColour (Palette::mutedText);

    // Each label is centred under its line, 18 px either side.
    for (auto hz : gridFrequencies)
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> { frequencyToX (hz) - 18.0f, bottom + 4.0f, 36.0f, 14.0f }, juce::Justification::centred, false);
}

void FrequencyDisplay::paintEdges (juce::Graphics& g) const
{
    const auto top = plotTop();
    const auto bottom = plotBottom();

    g.setColour (Palette::mutedText);

    // Only the inner edges get solid lines; the outer ones are dashed below, and only when they
    // come from parameters, because otherwise they lie on the plot's sides.
    for (int e = 1; e < edgeCount - 1; ++e)
        g.fillRect (juce::Rectangle<float> { static_cast<float> (juce::roundToInt (frequencyToX (state.edgesHz[static_cast<size_t> (e)]))), top, 1.0f, bottom - top });

    if (! outerEdgesFromParameters)
        return;

    // Dashes of 4 pixels with gaps of 3.
    const float dashes[] = { 4.0f, 3.0f };
    g.setColour (Palette::outline);

    for (auto edge : { state.edgesHz.front(), state.edgesHz.back() })
    {
        const auto x = frequencyToX (edge);
        g.drawDashedLine ({ x, top, x, bottom }, dashes, 2, 1.0f);
    }
}

// An analyser counts only if some level is above -89.5 dB, so a silent input draws no flat line
// along the plot bottom.
void FrequencyDisplay::paintSpectra (juce::Graphics& g) const
{
    const auto hasSignal = [] (const std::unique_ptr<SpectrumAnalyser>& analyser)
    {
        if (analyser == nullptr)
            return false;

        const auto& levels = analyser->getLevels();
        return std::any_of (levels.begin(), levels.end(), [] (float level)
                            { return level > spectrumSignalDb; });
    };

    // The dim spectrum is filled and outlined; the bright one is only stroked, drawn after it so
    // it stays on top.
    if (hasSignal (dimSpectrum))
    {
        g.setColour (Palette::labelText.withAlpha (dimFillAlpha));
        g.fillPath (makeSpectrumPath (*dimSpectrum, *this, true));
        g.setColour (Palette::labelText.withAlpha (dimStrokeAlpha));
        g.strokePath (makeSpectrumPath (*dimSpectrum, *this, false), juce::PathStrokeType (1.0f));
    }

    if (hasSignal (brightSpectrum))
    {
        g.setColour (Palette::brightText.withAlpha (brightStrokeAlpha));
        g.strokePath (makeSpectrumPath (*brightSpectrum, *this, false), juce::PathStrokeType (brightStrokeThickness));
    }
}

// Each edge gets two slopes: band e's leftward from its left edge, with room back to the previous
// edge, and band e - 1's rightward from its right edge, with room on to the next. The outer edges
// draw these only when they come from parameters.
void FrequencyDisplay::paintSlopes (juce::Graphics& g) const
{
    const auto xAt = [this] (int edge)
    { return frequencyToX (std::min (state.edgesHz[static_cast<size_t> (edge)], maxHz)); };

    for (int e = 0; e < edgeCount; ++e)
    {
        const bool outer = e == 0 || e == edgeCount - 1;

        if (outer && ! outerEdgesFromParameters)
            continue;

        const auto x = xAt (e);

        if (e < edgeCount - 1)
            drawSlope (g, e, x, -1.0f, e > 0 ? x - frequencyToX (state.edgesHz[static_cast<size_t> (e - 1)]) : x - plotLeft());

        if (e >= 1)
            drawSlope (g, e - 1, x, 1.0f, e < edgeCount - 1 ? xAt (e + 1) - x : plotRight() - x);
    }
}

// Zero means no slope: a run under 3 px is not drawn.
float FrequencyDisplay::slopeRun (float room) const noexcept
{
    const auto order = static_cast<float> (std::max (lowestSlopeOrder, state.filterOrder));
    const auto pixelsPerOctave = plotWidth() / std::log2 (maxHz / minHz);
    const auto run = std::min (slopeRoomShare * room, slopeOctaves / order * pixelsPerOctave);
    return run >= shortestSlope ? run : 0.0f;
}

void FrequencyDisplay::drawSlope (juce::Graphics& g, int band, float x, float direction, float limit) const
{
    const auto run = slopeRun (limit);

    if (run <= 0.0f)
        return;

    // The slope leaves the plateau's shoulder almost level, bends over within the first seventh of
    // its run and falls straight to the plot bottom.
    constexpr float controlRun = 0.06f;
    constexpr float controlDrop = 0.02f;
    constexpr float bendRun = 0.14f;
    constexpr float bendDrop = 0.12f;
    // The slope starts 4 px below the plateau top, where the plateau's side is still in its
    // shoulder.
    const auto y0 = levelY (band) + plateauFloorGap;
    const auto yB = plotBottom();
    const auto drop = yB - y0;

    juce::Path slope;
    slope.startNewSubPath (x, y0);
    // The curve leaves almost level, reaches 14 % of the run and 12 % of the drop, then the line
    // falls straight to the plot bottom at the full run.
    slope.quadraticTo (x + direction * controlRun * run, y0 + controlDrop * drop, x + direction * bendRun * run, y0 + bendDrop * drop);
    slope.lineTo (x + direction * run, yB);

    const auto colour = bandColour (band);
    const auto strength = state.bandActive[static_cast<size_t> (band)] ? 1.0f : inactiveSlopeShare;
    // The gradient runs from the slope's start to its end, fading toward the bottom.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (slopeTopAlpha * strength), x, y0, colour.withAlpha (slopeBottomAlpha * strength), x + direction * run, yB, false));
    g.strokePath (slope, juce::PathStrokeType (slopeThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void FrequencyDisplay::paintLevels (juce::Graphics& g) const
{
    const auto bottom = plotBottom();

    for (int i = 0; i < bandCount; ++i)
    {
        const auto band = static_cast<size_t> (i);
        const auto xL = frequencyToX (state.edgesHz[band]);
        const auto xR = frequencyToX (std::min (state.edgesHz[band + 1], maxHz));
        const auto l = xL + plateauInset;
        const auto m = xR - plateauInset;

        // Bands narrower than the two insets, 4 px, draw no plateau.
        if (! (l < m))
            continue;

        const auto alpha = state.bandActive[band] ? 1.0f : inactiveLevelAlpha;
        const auto colour = bandColour (i);
        const auto o = levelY (i);

        g.setColour (colour.withAlpha (plateauFillAlpha * alpha));
        g.fillPath (makePlateauPath (l, m, o, bottom, true));
        g.setColour (colour.withAlpha (alpha));
        g.strokePath (makePlateauPath (l, m, o, bottom, false),
                      juce::PathStrokeType (plateauThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // A level above the view's top: a small upward arrow 14 pixels in from the band's right end.
        if (state.postGainDb[band] > static_cast<float> (state.levelViewDb) + overflowTolerance && m - l > overflowBandWidth)
        {
            constexpr float arrowInset = 14.0f;
            constexpr float arrowBelowPlateau = 9.0f;
            constexpr float halfBase = 4.5f;
            constexpr float baseBelow = 3.0f;
            constexpr float tipAbove = 3.5f;
            // The arrow's base lies 12 px below the plateau top and its tip 5.5 px below it,
            // centred 14 px left of the plateau's right end.
            const auto c = m - arrowInset;
            const auto yA = o + arrowBelowPlateau;
            juce::Path arrow;
            arrow.addTriangle (c - halfBase, yA + baseBelow, c + halfBase, yA + baseBelow, c, yA - tipAbove);
            g.setColour (lightened (colour, overflowLighten).withAlpha (alpha));
            g.fillPath (arrow);
        }
    }
}

// The stereo-width parameter's region fills the plot's upper half, the source one the lower half.
void FrequencyDisplay::paintMonoRegions (juce::Graphics& g) const
{
    if (monoFade <= 0.0f || parameters == nullptr)
        return;

    const auto fade = smoothStep (monoFade);
    const auto middle = (plotBottom() + plotTop()) * 0.5f;
    drawMonoRegion (g, readParameter (siblingIds::monoBelow), plotTop(), middle, "SPR mono <", true, fade);
    drawMonoRegion (g, readParameter (siblingIds::sourceMonoBelow), middle, plotBottom(), "SRC mono <", false, fade);
}

void FrequencyDisplay::drawMonoRegion (juce::Graphics& g, float hz, float top, float bottom, const juce::String& text, bool labelAtTop, float fade) const
{
    // The negated test also returns on a NaN frequency; a region ending at or below minHz would
    // have no width.
    if (! (hz > minHz))
        return;

    const auto left = plotLeft();
    // A frequency above maxHz is cut at the plot's right side.
    const auto xE = std::min (plotRight(), frequencyToX (hz));

    g.setGradientFill (juce::ColourGradient (SiblingPalette::monoShade.withAlpha (monoShadeStartAlpha * fade), left, top, SiblingPalette::monoShade.withAlpha (monoShadeEndAlpha * fade), xE, top, false));
    g.fillRect (juce::Rectangle<float> { left, top, xE - left, bottom - top });

    const float dashes[] = { 3.0f, 3.0f };
    g.setColour (Palette::brightText.withAlpha (monoLineAlpha * fade));
    g.drawDashedLine ({ xE, top, xE, bottom }, dashes, 2, 1.0f);

    if (xE - left > monoLabelRoom)
    {
        // A 92 x 14 label ending 4 pixels left of the boundary, 24 pixels under the region's top or
        // 17 above its bottom.
        constexpr float labelFontHeight = 10.0f;
        g.setFont (makeMonoFont (labelFontHeight));
        g.setColour (Palette::labelText.withAlpha (monoTextAlpha * fade));
        // The label reads, for instance, "SPR mono < 120 Hz", with the frequency rounded to whole
        // hertz.
        g.drawText (text + " " + juce::String (juce::roundToInt (hz)) + " Hz",
                    juce::Rectangle<float> { xE - 96.0f, labelAtTop ? top + 24.0f : bottom - 17.0f, 92.0f, 14.0f },
                    juce::Justification::centredRight,
                    false);
    }
}

void FrequencyDisplay::paintDbLabels (juce::Graphics& g) const
{
    // No dB labels while the controls are fully faded out.
    if (controlsFade <= 0.0f)
        return;

    constexpr float labelFontHeight = 10.0f;
    constexpr float corner = 4.0f;
    const auto fade = smoothStep (controlsFade);
    g.setFont (makeMonoFont (labelFontHeight));

    for (auto db : labelledLevels)
    {
        // 30 x 14 boxes 4 pixels inside the plot's left side, centred on their level.
        const juce::Rectangle<float> box { plotLeft() + 4.0f, dbToY (db) - 7.0f, 30.0f, 14.0f };
        g.setColour (Palette::windowBackground.withAlpha (labelBoxAlpha * fade));
        g.fillRoundedRectangle (box, corner);
        g.setColour (Palette::labelText.withAlpha (labelTextAlpha * fade));
        g.drawText (juce::String (juce::roundToInt (db)), box, juce::Justification::centred, false);
    }
}

// Each non-null drive dot gets a label centred under it, sized to its text plus 8 px; with
// showPreGain off every label reads "Drive 0.0 dB".
void FrequencyDisplay::paintDriveLabels (juce::Graphics& g) const
{
    constexpr float labelFontHeight = 11.0f;
    constexpr float corner = 4.0f;
    constexpr float padding = 8.0f;
    constexpr float boxHeight = 16.0f;
    constexpr float gapBelowDot = 2.0f;
    const auto font = makeMonoFont (labelFontHeight);
    g.setFont (font);

    for (const auto& dot : driveDots)
    {
        if (dot == nullptr)
            continue;

        // A dot's band is clamped, so a dot reporting an out-of-range band labels the nearest band
        // instead of reading past the array.
        const auto band = static_cast<size_t> (juce::jlimit (0, bandCount - 1, dot->getBand()));
        const auto text = driveLabelText (state.preGainDb[band]);
        const auto width = font.getStringWidthFloat (text) + padding;
        const auto dotBounds = dot->getBounds().toFloat();
        const juce::Rectangle<float> box { dotBounds.getCentreX() - width * 0.5f, dotBounds.getBottom() + gapBelowDot, width, boxHeight };

        g.setColour (Palette::editorFill.withAlpha (driveLabelAlpha));
        g.fillRoundedRectangle (box, corner);
        g.setColour (bandColour (static_cast<int> (band)));
        g.drawText (text, box, juce::Justification::centred, false);
    }
}

// Drawn over the children too, so the shade also covers the handles, dots, bars and buttons while
// bypassed.
void FrequencyDisplay::paintOverChildren (juce::Graphics& g)
{
    if (! state.bypassed)
        return;

    constexpr float fontHeight = 13.0f;
    constexpr int textTop = 8;
    constexpr int textHeight = 20;
    g.setColour (Palette::editorFill.withAlpha (bypassShadeAlpha));
    g.fillAll();
    g.setColour (Palette::amber);
    g.setFont (makeSansFont (fontHeight, sansMediumWeight));
    g.drawText ("BYPASSED", juce::Rectangle<int> { 0, static_cast<int> (plotTop()) + textTop, getWidth(), textHeight }, juce::Justification::centredTop, false);
}
} // namespace mw::ui
