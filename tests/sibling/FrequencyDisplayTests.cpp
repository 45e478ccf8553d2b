/*
 * Tests the frequency display one behaviour at a time, on a display with a fixed 320 x 220
 * geometry wired to the test host's parameter tree. The DisplayTest fixture keeps the display's
 * state in step with the parameters: `setEdges` writes the five crossover edges, and `refresh`
 * copies every value into `display.state` through `readState`, then positions the children with
 * `layoutBandControls`. `addHandles` builds the edge handles, drive dots, level bars and band
 * buttons. Tests then call mouse, key and wheel handlers directly on those children and check
 * plain values, gesture counts and undo steps. `render` paints into an image for pixel checks.
 * Every expected number is worked out from the geometry constants below.
 */
#include "SiblingTestSupport.h"
#include "sibling/FrequencyDisplay.h"
#include "sibling/SiblingCallbacks.h"

#include "HighlightFade.h"
#include "Palette.h"
#include "SpectrumAnalyser.h"

#include <cmath>

using namespace siblingtest;
using mw::ui::FrequencyDisplay;

namespace
{
// A 320 x 220 display whose plot spans x 10..310 and y 10..200: 300 pixels for three decades
// (20 Hz to 20 kHz, 100 pixels per decade) and 190 pixels for 66 dB (+18 to -48).
constexpr int displayWidth = 320;
constexpr int displayHeight = 220;
constexpr float plotLeft = 10.0f;
constexpr float plotTop = 10.0f;
constexpr float plotBottom = 200.0f;
// Equal to plotBottom - plotTop, so 1 dB of the 66 dB span is about 2.88 pixels and 1 dB of the 40
// dB drive span is 4.75 pixels.
constexpr float plotHeight = 190.0f;

// Maps a frequency onto the fixed plot with its own log formula, independent of `frequencyToX`, at
// 100 pixels per decade: 200 Hz gives 10 + 100 x 1 = 110, 2 kHz gives 210, 20 kHz gives 310. It
// only holds while the display keeps the geometry set by `configure`.
float xOf (float hz)
{
    return plotLeft + 100.0f * std::log10 (hz / 20.0f);
}

void configure (FrequencyDisplay& display)
{
    display.layout.leftMargin = 10.0f;
    display.layout.rightMargin = 10.0f;
    display.layout.topMargin = 10.0f;
    display.layout.bottomMargin = 20.0f;
    display.minHz = 20.0f;
    display.maxHz = 20000.0f;
    display.topDb = 18.0f;
    display.bottomDb = -48.0f;
    display.setSize (displayWidth, displayHeight);
}

class DisplayTest : public HostFixture
{
protected:
    // The host and parameter tree are set before `setEdges`, because its `refresh` reads state
    // through them. The default edges give bands 100, 100, about 48 and about 52 pixels wide (6
    // kHz lies at x 257.7).
    DisplayTest()
    {
        display.host = &host;
        display.parameters = &host.getValueTreeState();
        configure (display);
        setEdges ({ 20.0f, 200.0f, 2000.0f, 6000.0f, 20000.0f });
    }

    // Parameter ids count edges from 1 and the array from 0. Ending with a refresh keeps the
    // display's state and its children's positions in step with the edges just written.
    void setEdges (std::array<float, 5> hz)
    {
        for (int k = 0; k < 5; ++k)
            setPlainValue (ids::edge (k + 1), hz[static_cast<size_t> (k)]);

        refresh();
    }

    // `readState` comes first so that the layout works from the values just read. Tests that
    // change a parameter without calling this see the old layout.
    void refresh()
    {
        display.state = display.readState();
        display.layoutBandControls();
    }

    /** Every handle, as a product would make them. */
    void addHandles()
    {
        // Each edge handle gets a limit built from the display and its own index. The tests below
        // expect that limit to keep neighbouring edges at least a ratio of 0.71 apart.
        for (int e = 0; e < 5; ++e)
        {
            auto& handle = display.edgeHandles[static_cast<size_t> (e)];
            handle = std::make_unique<mw::ui::EdgeHandle> (parameter (ids::edge (e + 1)), "Edge", display);
            handle->constraint = mw::ui::makeDisplayCrossoverLimit (display, e);
            display.addAndMakeVisible (*handle);
        }

        for (int b = 0; b < 4; ++b)
        {
            // The dot takes both the drive and the level of its band. A plain drag moves the
            // drive, and an Alt-drag moves the level.
            auto& dot = display.driveDots[static_cast<size_t> (b)];
            dot = std::make_unique<mw::ui::DriveDot> (parameter (ids::bandDrive (b + 1)), parameter (ids::bandLevel (b + 1)), b, display, "Drive");
            dot->constraint = mw::ui::makeDriveRange();
            dot->levelView = mw::ui::makeLevelViewProvider (host);
            dot->onPress = mw::ui::makeBandSelection (display);
            display.addAndMakeVisible (*dot);

            auto& bar = display.levelBars[static_cast<size_t> (b)];
            bar = std::make_unique<mw::ui::LevelBar> (parameter (ids::bandLevel (b + 1)), b, display, "Level");
            bar->constraint = mw::ui::makeLevelRange();
            bar->levelView = mw::ui::makeLevelViewProvider (host);
            display.addAndMakeVisible (*bar);

            // The buttons are added hidden (`addChildComponent`). `updateBandButtons` alone
            // decides when they show.
            for (size_t k = 0; k < 3; ++k)
            {
                auto& button = display.bandButtons[static_cast<size_t> (b)][k];
                button = std::make_unique<juce::TextButton> ("S");
                display.addChildComponent (*button);
            }
        }

        // Without this refresh the new children would keep their default bounds until the next
        // layout.
        refresh();
    }

    // The image has the display's own size, and children are painted too. Tests compare two
    // renders, or sample pixels at plot coordinates.
    juce::Image render()
    {
        auto image = kittest::makeImage (displayWidth, displayHeight);
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        return image;
    }

    FrequencyDisplay display;
};

//==============================================================================
TEST_F (DisplayTest, ReadStateDecidesWhichBandsAreActive)
{
    struct Case
    {
        const char* what;
        std::array<bool, 4> solo, mute, active;
    };

    // The rule these rows encode: when any band is soloed, exactly the soloed bands are active,
    // muted or not; with no solo, every unmuted band is active.
    const Case cases[] = {
        { "nothing soloed or muted", {}, {}, { true, true, true, true } },
        { "a muted band", {}, { false, true, false, false }, { true, false, true, true } },
        { "solo beats mute", { false, false, true, false }, { false, false, true, false }, { false, false, true, false } },
        { "two soloed, one of them muted", { true, false, false, true }, { true, true, false, false }, { true, false, false, true } },
    };

    // Every case writes all four solo and mute flags, so nothing carries over from the previous
    // case on the shared parameters.
    for (const auto& c : cases)
    {
        for (int b = 0; b < 4; ++b)
        {
            setPlainValue (ids::bandSolo (b + 1), c.solo[static_cast<size_t> (b)] ? 1.0f : 0.0f);
            setPlainValue (ids::bandMute (b + 1), c.mute[static_cast<size_t> (b)] ? 1.0f : 0.0f);
        }

        // `readState` is called without a refresh: only the returned snapshot is checked, not
        // `display.state`.
        EXPECT_EQ (display.readState().bandActive, c.active) << c.what;
    }
}

TEST_F (DisplayTest, ReadStateTakesGainsEdgesOrderAndHostValues)
{
    setPlainValue (ids::bandDrive (2), 6.5f);
    setPlainValue (ids::bandLevel (3), -9.0f);
    setPlainValue (ids::edge (1), 35.0f);
    setPlainValue (ids::edge (5), 16000.0f);
    setPlainValue (ids::filterOrder, 6.0f);
    setPlainValue (ids::bypass, 1.0f);
    host.setLevelViewDb (6);

    // With the default options, outer edges come from the axis, and pre-gain follows the drive
    // parameter.
    auto state = display.readState();
    EXPECT_FLOAT_EQ (state.preGainDb[1], 6.5f);
    EXPECT_FLOAT_EQ (state.postGainDb[2], -9.0f);
    // The outer edges are the axis ends unless the product takes them from the parameters.
    EXPECT_FLOAT_EQ (state.edgesHz[0], 20.0f);
    EXPECT_FLOAT_EQ (state.edgesHz[1], 200.0f);
    EXPECT_FLOAT_EQ (state.edgesHz[4], 20000.0f);
    EXPECT_EQ (state.filterOrder, 6);
    EXPECT_EQ (state.levelViewDb, 6);
    EXPECT_TRUE (state.bypassed);
    // The host was never prepared.
    EXPECT_DOUBLE_EQ (state.sampleRate, 48000.0);

    // Each option overrides one field: edges 1 and 5 now come from their parameters, the pre-gain
    // reads 0 while hidden, and the fixed order 8 wins over the parameter's 6. The sample rate
    // follows the host.
    display.outerEdgesFromParameters = true;
    display.showPreGain = false;
    display.fixedFilterOrder = 8;
    host.setRateAndBufferSizeDetails (96000.0, 256);

    state = display.readState();
    EXPECT_FLOAT_EQ (state.edgesHz[0], 35.0f);
    EXPECT_FLOAT_EQ (state.edgesHz[4], 16000.0f);
    EXPECT_FLOAT_EQ (state.preGainDb[1], 0.0f);
    EXPECT_EQ (state.filterOrder, 8);
    EXPECT_DOUBLE_EQ (state.sampleRate, 96000.0);
}

TEST_F (DisplayTest, AClickSelectsTheBandUnderIt)
{
    std::vector<int> selected;
    // Records every band reported, so that a miss can be told apart from a click that selects the
    // band already selected.
    display.onBandSelected = [&selected] (int band)
    { selected.push_back (band); };

    struct Case
    {
        const char* what;
        float x;
        int band;
    };

    // Bands are half-open: a point exactly on an edge belongs to the band on its right. That is
    // why x 110 selects band 1 while x 109.99 selects band 0. The top edge at x 310 and anything
    // outside 10..310 select nothing.
    const Case cases[] = {
        { "inside the lowest band", xOf (60.0f), 0 },
        { "exactly on the first inner edge", display.frequencyToX (200.0f), 1 },
        { "just left of that edge", display.frequencyToX (200.0f) - 0.01f, 0 },
        { "exactly on the highest inner edge", display.frequencyToX (6000.0f), 3 },
        { "left of the lowest edge", plotLeft - 1.0f, -1 },
        { "exactly on the highest edge", display.frequencyToX (20000.0f), -1 },
        { "right of the highest edge", 315.0f, -1 },
    };

    for (const auto& c : cases)
    {
        selected.clear();
        // Band 2 is selected before each click, so that a miss is seen as an unchanged selection.
        display.setSelectedBand (2);
        // The press is at y 100, the middle of the plot, so only x decides the band.
        display.mouseDown (makeMouseEvent (display, { c.x, 100.0f }));

        if (c.band < 0)
        {
            EXPECT_TRUE (selected.empty()) << c.what;
            EXPECT_EQ (display.getSelectedBand(), 2) << c.what;
        }
        else
        {
            EXPECT_EQ (selected, std::vector<int> { c.band }) << c.what;
            EXPECT_EQ (display.getSelectedBand(), c.band) << c.what;
        }
    }
}

TEST_F (DisplayTest, SelectionIsLimitedToTheFourBandsAndMarksTheDriveDot)
{
    addHandles();

    // Out-of-range requests are clamped to 0..3, so 7 becomes 3 and -2 becomes 0. Only the
    // selected band's drive dot reports `isSelected`.
    display.setSelectedBand (7);
    EXPECT_EQ (display.getSelectedBand(), 3);
    EXPECT_TRUE (display.driveDots[3]->isSelected());
    EXPECT_FALSE (display.driveDots[0]->isSelected());

    display.setSelectedBand (-2);
    EXPECT_EQ (display.getSelectedBand(), 0);
    EXPECT_TRUE (display.driveDots[0]->isSelected());
    EXPECT_FALSE (display.driveDots[3]->isSelected());
}

//==============================================================================
TEST_F (DisplayTest, LayoutPlacesEdgeHandlesBesideTheirEdges)
{
    struct Case
    {
        const char* what;
        std::array<float, 5> edges;
        int edge;
        juce::Rectangle<int> bounds;
    };

    // Handles are 62 x 20. An inner edge is centred on its x at y 4 (110 - 31 = 79). The lowest
    // handle sits 6 pixels right of the plot's left side, and the highest ends 6 pixels short of
    // its right side, both at y 176. Edges at 21 Hz (x 12.1) and 19 kHz (x 307.8) would put a
    // centred handle outside the display, so the handle is held at x 2 or at 320 - 64.
    const Case cases[] = {
        { "an inner edge, centred", { 20, 200, 2000, 6000, 20000 }, 1, { 110 - 31, 4, 62, 20 } },
        { "the lowest edge, to its right above the plot bottom", { 20, 200, 2000, 6000, 20000 }, 0, { 16, 176, 62, 20 } },
        { "the highest edge, to its left", { 20, 200, 2000, 6000, 20000 }, 4, { 310 - 68, 176, 62, 20 } },
        { "an inner edge pushed past the left side", { 20, 21, 2000, 6000, 20000 }, 1, { 2, 4, 62, 20 } },
        { "an inner edge pushed past the right side", { 20, 200, 2000, 19000, 20000 }, 3, { displayWidth - 64, 4, 62, 20 } },
    };

    // Needed so that edges 1 and 5 follow their parameters; otherwise `readState` puts them at the
    // axis ends, as the test above shows.
    display.outerEdgesFromParameters = true;

    for (const auto& c : cases)
    {
        setEdges (c.edges);
        EXPECT_EQ (display.computeControlBounds().edgeHandles[static_cast<size_t> (c.edge)], c.bounds) << c.what;
    }
}

TEST_F (DisplayTest, LayoutPlacesDotsBarsAndButtonsInTheirBands)
{
    struct Case
    {
        const char* what;
        float driveDb;
        float levelDb;
        int band;
        juce::Point<int> dotCentre;
        juce::Rectangle<int> bar;
    };

    // Band 1 spans x 10..110 (centre 60), band 4 x 257.7..310 (centre 283.9). The drive axis puts
    // +20 dB at the plot top and -20 dB at its bottom, limited to y 44..150; 0 dB lies at y 61.8.
    const Case cases[] = {
        { "no drive", 0.0f, 0.0f, 0, { 60, 105 }, { 12, 56, 96, 12 } },
        { "full drive is held below the top", 20.0f, 0.0f, 0, { 60, 44 }, { 12, 56, 96, 12 } },
        { "least drive is held above the bottom", -20.0f, 0.0f, 0, { 60, 150 }, { 12, 56, 96, 12 } },
        { "silence keeps the bar 4 pixels above the bottom", 0.0f, -120.0f, 0, { 60, 105 }, { 12, 190, 96, 12 } },
        { "a level above the view is held at the top", 0.0f, 24.0f, 3, { 284, 105 }, { 260, 4, 48, 12 } },
    };

    // Worked rows: 0 dB of drive is midway between +20 at y 10 and -20 at y 200, so the dot centre
    // is at y 105. A 0 dB level lies at 10 + 190 x 18/66 = 61.8, so the 12-pixel bar's centre
    // there puts its top at 56. The bar spans the band less 2 pixels at each side: 96 of 100, and
    // 48 of band 4's 52. At silence the bar's centre is at y 196; above the view it is held with
    // its centre on the plot top.
    for (const auto& c : cases)
    {
        setPlainValue (ids::bandDrive (c.band + 1), c.driveDb);
        setPlainValue (ids::bandLevel (c.band + 1), c.levelDb);
        refresh();
        const auto bounds = display.computeControlBounds();
        const auto band = static_cast<size_t> (c.band);

        EXPECT_EQ (bounds.driveDots[band].getCentre(), c.dotCentre) << c.what;
        // The clamping moves only the position; the dot keeps its fixed size.
        EXPECT_EQ (bounds.driveDots[band].getWidth(), mw::ui::DriveDot::dotSize) << c.what;
        EXPECT_EQ (bounds.levelBars[band], c.bar) << c.what;
    }

    // Buttons 22, 46 and 70 pixels into the band, under the plot top; only bands of 96 pixels
    // or more have room for them (bands 1 and 2 are 100 wide, 3 and 4 about 48 and 52).
    const auto bounds = display.computeControlBounds();
    // Band 2 starts at x 110, so its first button is at 132 and its third at 180, 2 pixels under
    // the plot top.
    EXPECT_EQ (bounds.bandButtons[1][0], juce::Rectangle<int> (132, 12, 20, 18));
    EXPECT_EQ (bounds.bandButtons[1][2], juce::Rectangle<int> (180, 12, 20, 18));
    EXPECT_EQ (bounds.roomForButtons, (std::array<bool, 4> { true, true, false, false }));

    // A band too narrow for a bar still gets an 8-pixel one.
    setEdges ({ 20, 200, 2000, 2010, 20000 });
    // Edges of 2000 and 2010 Hz leave band 3 about 0.22 pixels wide, yet its bar is still 8 pixels
    // wide.
    EXPECT_EQ (display.computeControlBounds().levelBars[2].getWidth(), 8);
}

TEST_F (DisplayTest, BandButtonsShowWithTheFadeInBandsWideEnough)
{
    addHandles();

    // At no fade, every button stays hidden, even in wide bands.
    display.controlsFade = 0.0f;
    display.updateBandButtons();
    EXPECT_FALSE (display.bandButtons[0][0]->isVisible());

    // At half fade, buttons show only where `roomForButtons` is set (bands 0 and 1 here), and
    // their alpha follows the fade.
    display.controlsFade = 0.5f;
    display.updateBandButtons();
    EXPECT_TRUE (display.bandButtons[0][0]->isVisible());
    EXPECT_TRUE (display.bandButtons[1][2]->isVisible());
    EXPECT_FALSE (display.bandButtons[2][0]->isVisible());
    EXPECT_NEAR (display.bandButtons[0][0]->getAlpha(), 0.5f, 0.01f);

    // The children follow a resize.
    setEdges ({ 20, 400, 2000, 6000, 20000 });
    // `setEdges` refreshes, so the layout moves the buttons: 400 Hz lies at x 140.1, and the first
    // button is 22 pixels into the band.
    EXPECT_EQ (display.bandButtons[1][0]->getX(), juce::roundToInt (xOf (400.0f)) + 22);
}

//==============================================================================
TEST_F (DisplayTest, FadesFollowHoverAndTheMonoRegions)
{
    struct Case
    {
        const char* what;
        bool pinned, hovered, mono;
        float controlsBefore, monoBefore;
        double stepMs;
        float controlsAfter, monoAfter;
    };

    // Worked rates: controls fade in at 1/0.15 per second, so 75 ms gives 0.5. A 2 s step counts
    // as 100 ms, giving 0.1/0.15 = 2/3. Fading out runs at 4 per second, so 100 ms takes 1 to 0.6.
    // Mono regions use the same rates: 30 ms in gives 0.2, and 50 ms out gives 0.8. Pinned sets
    // the controls to 1 at once, but an unwanted mono fade still falls at 4 per second: 0.5 - 0.4
    // = 0.1.
    const Case cases[] = {
        { "hover fades in over 0.15 s", false, true, false, 0.0f, 0.0f, 75.0, 0.5f, 0.0f },
        { "a stall counts as 0.1 s", false, true, false, 0.0f, 0.0f, 2000.0, 2.0f / 3.0f, 0.0f },
        { "fade-in stops at 1", false, true, false, 0.9f, 0.0f, 50.0, 1.0f, 0.0f },
        { "fade-out at 4 per second", false, false, false, 1.0f, 0.0f, 100.0, 0.6f, 0.0f },
        { "fade-out stops at 0", false, false, false, 0.1f, 0.0f, 100.0, 0.0f, 0.0f },
        { "mono regions fade in when wanted", false, false, true, 0.0f, 0.0f, 30.0, 0.0f, 0.2f },
        { "mono regions fade out when not", false, false, false, 0.0f, 1.0f, 50.0, 0.0f, 0.8f },
        { "pinned shows everything at once", true, false, true, 0.0f, 0.0f, 1.0, 1.0f, 1.0f },
        { "pinned does not force unwanted mono regions", true, false, false, 0.0f, 0.5f, 100.0, 1.0f, 0.1f },
    };

    for (const auto& c : cases)
    {
        // A new display for each case, since `advanceAnimation` remembers the time of its last
        // tick, and the first tick on a display only starts that clock.
        FrequencyDisplay fresh;
        configure (fresh);
        fresh.controlsPinned = c.pinned;
        fresh.hovered = c.hovered;
        fresh.showMonoRegions = c.mono;

        // The first tick only starts the clock.
        fresh.controlsFade = c.controlsBefore;
        fresh.monoFade = c.monoBefore;
        constexpr double start = 10000.0;

        if (! c.pinned)
        {
            EXPECT_FALSE (fresh.advanceAnimation (start)) << c.what;
            EXPECT_FLOAT_EQ (fresh.controlsFade, c.controlsBefore) << c.what;
        }
        else
        {
            // For a pinned display the first tick may already move the fades, so the starting
            // values are written again before the timed step.
            fresh.advanceAnimation (start);
            fresh.controlsFade = c.controlsBefore;
            fresh.monoFade = c.monoBefore;
        }

        // The second tick reports true because a fade changed and the display needs repainting.
        EXPECT_TRUE (fresh.advanceAnimation (start + c.stepMs)) << c.what;
        EXPECT_NEAR (fresh.controlsFade, c.controlsAfter, 1.0e-5f) << c.what;
        EXPECT_NEAR (fresh.monoFade, c.monoAfter, 1.0e-5f) << c.what;
    }
}

TEST_F (DisplayTest, ASettledFadeRepaintsNothing)
{
    display.hovered = true;
    // At 1000 the clock starts. At 1200 the step counts as 100 ms, so the fade reaches 2/3. At
    // 1400 it is held at 1. A later tick then has nothing to change and asks for no repaint.
    display.advanceAnimation (1000.0);
    display.advanceAnimation (1200.0);
    display.advanceAnimation (1400.0);
    EXPECT_FLOAT_EQ (display.controlsFade, 1.0f);
    EXPECT_FALSE (display.advanceAnimation (1416.0));
}

//==============================================================================
TEST_F (DisplayTest, SpectrumPathRunsAcrossThePlotFrom90dBAtTheBottom)
{
    mw::ui::SpectrumAnalyser analyser (host.getInputScope());
    // The plot is 300 pixels wide at 48 kHz, and the input scope has had no samples yet.
    analyser.update (display.plotWidth(), 48000.0);

    // No samples yet: every point at the floor, along the plot bottom, one every 2 pixels.
    const auto open = mw::ui::makeSpectrumPath (analyser, display, false);
    // Every point of the open path must lie on the plot bottom, 2 pixels after the one before it.
    // The count check below shows one point per analyser level.
    juce::Path::Iterator points (open);
    int index = 0;

    while (points.next())
    {
        EXPECT_FLOAT_EQ (points.x1, plotLeft + 2.0f * static_cast<float> (index));
        EXPECT_FLOAT_EQ (points.y1, plotBottom);
        ++index;
    }

    EXPECT_EQ (static_cast<size_t> (index), analyser.getLevels().size());

    // Closing the path keeps it within the plot's width and down to its bottom.
    const auto closed = mw::ui::makeSpectrumPath (analyser, display, true);
    EXPECT_FLOAT_EQ (closed.getBounds().getX(), plotLeft);
    EXPECT_FLOAT_EQ (closed.getBounds().getRight(), 310.0f);
    EXPECT_FLOAT_EQ (closed.getBounds().getBottom(), plotBottom);

    // A full-scale 1 kHz sine: its point reaches the plot top (0 dB and above are held there).
    std::vector<float> sine (8192);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin (juce::MathConstants<float>::twoPi * 1000.0f * static_cast<float> (i) / 48000.0f);

    kelo::testing::SiblingTestHost::fillScope (host.getInputScope(), sine);

    // The scope is refilled before each update, so each update reads the same full-scale tone.
    for (int update = 0; update < 8; ++update)
    {
        kelo::testing::SiblingTestHost::fillScope (host.getInputScope(), sine);
        analyser.update (display.plotWidth(), 48000.0);
    }

    const auto curve = mw::ui::makeSpectrumPath (analyser, display, false).getBounds();
    // A full-scale tone should bring the curve within 2 pixels of the plot top and never below the
    // plot bottom.
    EXPECT_NEAR (curve.getY(), plotTop, 2.0f);
    EXPECT_LE (curve.getBottom(), plotBottom);
}

TEST_F (DisplayTest, ASinePeaksAtItsGridLine)
{
    // A rate of 4096 x 10 Hz puts every test tone on a bin of the 4096-point transform; a plot 600
    // pixels wide gives a point every 2 pixels.
    constexpr double rate = 40960.0;
    // With 40960 / 4096 = 10 Hz per bin, 100 Hz, 1 kHz and 10 kHz each fall exactly on a bin.
    host.setRateAndBufferSizeDetails (rate, 256);
    // A 620-pixel display leaves a 600-pixel plot, 200 pixels per decade. `xOf` no longer fits
    // this geometry, so the check below uses `frequencyToX`.
    display.setSize (620, displayHeight);

    for (const auto hz : { 100.0f, 1000.0f, 10000.0f })
    {
        // At -20 dB, so that the peak stays under the top of the plot.
        std::vector<float> sine (qm::ScopeBuffer::size);

        // An amplitude of 0.1 is -20 dB.
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.1f * std::sin (juce::MathConstants<float>::twoPi * hz * static_cast<float> (i) / static_cast<float> (rate));

        // The owner's refresh, with new samples before each tick.
        display.dimSpectrum = std::make_unique<mw::ui::SpectrumAnalyser> (host.getInputScope());

        // `readState` is part of each tick, so the analyser is updated at the host's rate of 40960
        // rather than the default 48000.
        for (int tick = 0; tick < 8; ++tick)
        {
            kelo::testing::SiblingTestHost::fillScope (host.getInputScope(), sine);
            display.state = display.readState();
            display.updateSpectra();
        }

        // The highest point of the drawn curve.
        const auto curve = mw::ui::makeSpectrumPath (*display.dimSpectrum, display, false);
        // Screen y grows downward, so the highest point of the curve has the smallest y.
        juce::Path::Iterator points (curve);
        juce::Point<float> peak { 0.0f, plotBottom };

        while (points.next())
            if (points.y1 < peak.y)
                peak = { points.x1, points.y1 };

        EXPECT_NEAR (peak.x, display.frequencyToX (hz), 1.5f) << hz << " Hz";
    }
}

TEST_F (DisplayTest, ASpectrumAtTheFloorIsNotDrawn)
{
    display.dimSpectrum = std::make_unique<mw::ui::SpectrumAnalyser> (host.getInputScope());
    display.brightSpectrum = std::make_unique<mw::ui::SpectrumAnalyser> (host.getOutputScope());
    // Neither analyser has been updated yet.
    const auto withoutLevels = render();

    display.dimSpectrum->update (display.plotWidth(), 48000.0);
    display.brightSpectrum->update (display.plotWidth(), 48000.0);
    // After an update with no samples, both analysers are at their floor, and the render must
    // match the render made before any update, pixel for pixel.
    EXPECT_TRUE (kittest::samePixels (render(), withoutLevels));
}

TEST_F (DisplayTest, BypassOverlayShadesTheDisplayAndSaysSo)
{
    const auto active = render();
    // The flag is set on the state directly, and no refresh follows, so `readState` cannot
    // overwrite it with the bypass parameter.
    display.state.bypassed = true;
    const auto bypassed = render();

    // The band region of band 1 at the plot's middle darkens under the shade.
    const auto probe = juce::Point<int> (60, 120);
    // The probe at x 60, y 120 lies inside band 1, under the middle of the plot.
    EXPECT_LT (bypassed.getPixelAt (probe.x, probe.y).getBrightness(), active.getPixelAt (probe.x, probe.y).getBrightness());

    // The amber word sits in the row 8 pixels under the plot top, centred.
    const juce::Rectangle<int> textRow { 110, 18, 100, 20 };
    // The row spans x 110..210, centred on the plot's middle at x 160. Counting pixels near amber,
    // with a tolerance of 40, shows that text is drawn there without depending on the exact
    // glyphs.
    int amberPixels = 0;

    for (int y = textRow.getY(); y < textRow.getBottom(); ++y)
        for (int x = textRow.getX(); x < textRow.getRight(); ++x)
            if (kittest::coloursNear (bypassed.getPixelAt (x, y), mw::ui::Palette::amber, 40))
                ++amberPixels;

    EXPECT_GT (amberPixels, 20);
}

TEST_F (DisplayTest, MonoRegionsShadeBelowTheirFrequencyOnly)
{
    setPlainValue (ids::monoBelow, 200.0f);
    setPlainValue (ids::sourceMonoBelow, 15.0f);
    const auto plain = render();

    // The fade is set directly, so the regions show at full strength without running the
    // animation.
    display.monoFade = 1.0f;
    const auto shaded = render();

    // Upper half: shaded left of 200 Hz (x 110), untouched right of it. Lower half: 15 Hz lies below
    // the axis, so nothing is drawn there.
    EXPECT_LT (shaded.getPixelAt (60, 80).getBrightness(), plain.getPixelAt (60, 80).getBrightness());
    // At x 150, right of 200 Hz, the pixel is unchanged, so the upper shade stops at its
    // frequency.
    EXPECT_EQ (shaded.getPixelAt (150, 80), plain.getPixelAt (150, 80));
    EXPECT_EQ (shaded.getPixelAt (60, 170), plain.getPixelAt (60, 170));
}

//==============================================================================
struct DegenerateCase
{
    const char* what;
    float minHz, leftMargin, topDb, bottomDb;
};

// Each parameter value breaks exactly one axis setting of the fixture's otherwise usable display.
class DegenerateAxesTest : public DisplayTest, public ::testing::WithParamInterface<DegenerateCase>
{
};

TEST_P (DegenerateAxesTest, DrawNothingButTheBackgroundAndMoveNothing)
{
    addHandles();
    const auto& c = GetParam();
    display.minHz = c.minHz;
    display.layout.leftMargin = c.leftMargin;
    display.topDb = c.topDb;
    display.bottomDb = c.bottomDb;
    // Fades, controls and a mono frequency are all switched on, so the only reason for nothing to
    // appear is the broken axis.
    display.monoFade = 1.0f;
    display.controlsFade = 1.0f;
    setPlainValue (ids::monoBelow, 200.0f);

    // The display must report its axes unusable, give no band for any x and lay out empty level
    // bars.
    EXPECT_FALSE (display.hasUsableAxes());
    EXPECT_EQ (display.bandAtX (100.0f), -1);
    EXPECT_TRUE (display.computeControlBounds().levelBars[0].isEmpty());

    // Children hidden, the display alone: one flat background.
    for (auto* child : display.getChildren())
        child->setVisible (false);

    const auto image = render();
    // A tolerance of 0 requires the exact background colour, both inside the plot and below it.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (60, 120), mw::ui::Palette::editorFill, 0));
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (200, 205), mw::ui::Palette::editorFill, 0));

    mw::ui::SpectrumAnalyser analyser (host.getInputScope());
    // The width is passed as 300 directly, because `plotWidth()` is 0 in the "no plot width" case.
    analyser.update (300.0f, 48000.0);
    EXPECT_TRUE (mw::ui::makeSpectrumPath (analyser, display, true).isEmpty());

    // Handles dragged across such axes leave their values alone, and their gestures closed.
    auto& edge = *display.edgeHandles[1];
    auto& bar = *display.levelBars[0];
    auto& dot = *display.driveDots[0];
    const auto edgeBefore = plainValue (ids::edge (2));
    const auto levelBefore = plainValue (ids::bandLevel (1));
    const auto driveBefore = plainValue (ids::bandDrive (1));
    GestureCounter edgeGestures (parameter (ids::edge (2)));

    // The drag points are local to each handle. With unusable axes, none of these drags may change
    // a value, and the edge gesture must not stay open afterwards.
    drag (edge, { 30.0f, 10.0f }, { 90.0f, 10.0f });
    drag (bar, { 10.0f, 6.0f }, { 10.0f, -40.0f });
    drag (dot, { 12.0f, 12.0f }, { 12.0f, -40.0f });

    EXPECT_FLOAT_EQ (plainValue (ids::edge (2)), edgeBefore) << c.what;
    EXPECT_FLOAT_EQ (plainValue (ids::bandLevel (1)), levelBefore) << c.what;
    EXPECT_FLOAT_EQ (plainValue (ids::bandDrive (1)), driveBefore) << c.what;
    EXPECT_EQ (edgeGestures.open(), 0) << c.what;
}

// Covered: a lowest frequency of 0 or below, where a log axis cannot start; a left margin of 310,
// which with the right margin of 10 leaves the 320-pixel display no plot width; and dB ranges that
// never reach 0 from below or from above.
INSTANTIATE_TEST_SUITE_P (Axes,
                          DegenerateAxesTest,
                          ::testing::Values (DegenerateCase { "lowest frequency 0", 0.0f, 10.0f, 18.0f, -48.0f },
                                             DegenerateCase { "lowest frequency below 0", -20.0f, 10.0f, 18.0f, -48.0f },
                                             DegenerateCase { "no plot width", 20.0f, 310.0f, 18.0f, -48.0f },
                                             DegenerateCase { "dB range entirely below 0", 20.0f, 10.0f, -6.0f, -48.0f },
                                             DegenerateCase { "dB range entirely above 0", 20.0f, 10.0f, 18.0f, 6.0f }));

//==============================================================================
class DisplayHandleTest : public DisplayTest
{
protected:
    // Every test of this fixture starts with all handles present and laid out.
    DisplayHandleTest() { addHandles(); }

    /** A press and one drag step in display coordinates, on a child handle. */
    void dragInDisplay (juce::Component& handle, juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        // The local origin is taken once at the press and kept for all three events, so a handle
        // moved during the drag is not followed. `dragAsDelivered` does follow it.
        const auto origin = handle.getPosition().toFloat();
        handle.mouseDown (makeMouseEvent (handle, from - origin, mods, 1, from - origin));
        handle.mouseDrag (makeMouseEvent (handle, to - origin, mods, 1, from - origin, true));
        handle.mouseUp (makeMouseEvent (handle, to - origin, mods, 1, from - origin, true));
    }

    static bool key (juce::Component& handle, int code, juce::ModifierKeys mods = {})
    {
        // Returns whether the handle used the key; the tests rely on that for keys it should
        // ignore.
        return handle.keyPressed (juce::KeyPress (code, mods, 0));
    }

    /** A drag as a window delivers it: a press at `from` (display coordinates), then `steps` moves
        of `step` pixels, each event relative to where the handle stands at that moment, as a peer
        computes it. With `refreshing`, the owner's tick (readState, then layoutBandControls) runs
        between the events and moves the handle with its value. */
    void dragAsDelivered (juce::Component& handle, juce::Point<float> from, juce::Point<float> step, int steps, bool refreshing, juce::ModifierKeys mods = {})
    {
        // The handle's current position is read on every call. After a refresh has moved the
        // handle, the same display point gives a different local one, as a peer would compute it.
        const auto local = [&handle] (juce::Point<float> onDisplay)
        { return onDisplay - handle.getPosition().toFloat(); };

        handle.mouseDown (makeMouseEvent (handle, local (from), mods, 1, local (from)));
        auto pointer = from;

        for (int k = 0; k < steps; ++k)
        {
            // The refresh runs before each move and again before the release, so every event after
            // the first meets a handle at its new place.
            if (refreshing)
                refresh();

            pointer += step;
            handle.mouseDrag (makeMouseEvent (handle, local (pointer), mods, 1, local (from), true));
        }

        if (refreshing)
            refresh();

        handle.mouseUp (makeMouseEvent (handle, local (pointer), mods, 1, local (from), true));
    }
};

TEST_F (DisplayHandleTest, DotsAndBarsFollowThePointerWhileTheOwnerRefreshes)
{
    struct Case
    {
        const char* what;
        std::function<juce::Component&()> handle;
        juce::String parameterId;
        juce::ModifierKeys mods;
        float expected;
    };

    // 40 pixels up in ten events of 4. The drive moves 40 dB per plot height; a level moves along
    // the level scale, linear from 0 dB (18/66 of the plot height under its top) to +12 dB (the
    // view's top) at the top.
    const auto levelAfter40 = (40.0f / plotHeight) / (18.0f / 66.0f) * 12.0f;
    // Worked values: 40 of 190 pixels of drive is 40/190 x 40 = 8.42 dB. The level rises 40/190 /
    // (18/66) x 12, about 9.26 dB. The wide tolerance below allows for the snapping of each value.
    const Case cases[] = {
        { "drive dot", [this]() -> juce::Component&
          { return *display.driveDots[1]; },
          ids::bandDrive (2),
          {},
          8.4f },
        { "drive dot with Alt: the level", [this]() -> juce::Component&
          { return *display.driveDots[1]; },
          ids::bandLevel (2),
          juce::ModifierKeys::altModifier,
          levelAfter40 },
        { "level bar", [this]() -> juce::Component&
          { return *display.levelBars[2]; },
          ids::bandLevel (3),
          {},
          levelAfter40 },
    };

    for (const auto& c : cases)
    {
        float value[2] {};

        // The same drag runs twice, first with the handle left in place and then with it moved by
        // a refresh between events. The two results must match, so the value follows pointer
        // travel on the display, not the handle's local coordinates.
        for (const bool refreshing : { false, true })
        {
            // Drive and level values are reset before each run, so both runs start from the same
            // positions.
            for (int b = 1; b <= 4; ++b)
            {
                setPlainValue (ids::bandDrive (b), 0.0f);
                setPlainValue (ids::bandLevel (b), 0.0f);
            }

            refresh();
            auto& handle = c.handle();
            dragAsDelivered (handle, handle.getBounds().getCentre().toFloat(), { 0.0f, -4.0f }, 10, refreshing, c.mods);
            value[refreshing ? 1 : 0] = plainValue (c.parameterId);
        }

        EXPECT_NEAR (value[0], c.expected, 0.06f) << c.what;
        EXPECT_FLOAT_EQ (value[1], value[0]) << c.what << ": with the refresh between the events";
    }
}

TEST_F (DisplayHandleTest, FineEdgeStepsMoveAtLeastOneHertz)
{
    struct Case
    {
        float from;
        int keyCode;
        float expected;
    };

    // 0.5 % of a frequency below 100 Hz is less than half a hertz: it would snap back.
    const Case cases[] = {
        { 40.0f, juce::KeyPress::upKey, 41.0f },
        { 60.0f, juce::KeyPress::rightKey, 61.0f },
        { 90.0f, juce::KeyPress::downKey, 89.0f },
        { 99.0f, juce::KeyPress::leftKey, 98.0f },
        { 99.0f, juce::KeyPress::upKey, 100.0f },
        // Where 0.5 % is a hertz or more, the step is the step.
        { 1000.0f, juce::KeyPress::upKey, 1005.0f },
    };

    auto& edge = *display.edgeHandles[1];

    for (const auto& c : cases)
    {
        setPlainValue (ids::edge (2), c.from);
        refresh();
        // The counter is made per case, so exactly one gesture must open for each key press.
        GestureCounter gestures (parameter (ids::edge (2)));

        EXPECT_TRUE (key (edge, c.keyCode, juce::ModifierKeys::shiftModifier));
        EXPECT_FLOAT_EQ (plainValue (ids::edge (2)), c.expected) << c.from << " Hz";
        EXPECT_EQ (gestures.begins, 1) << c.from << " Hz";
    }
}

TEST_F (DisplayHandleTest, StoredEdgesKeepTheirSpacingAfterSnapping)
{
    display.outerEdgesFromParameters = true;
    setEdges ({ 30.0f, 200.0f, 2000.0f, 6000.0f, 20000.0f });

    // True when each edge is at least 1/0.71 of the edge below it, for all four neighbouring
    // pairs.
    const auto spacingHolds = [this]
    {
        for (int e = 0; e < 4; ++e)
            if (plainValue (ids::edge (e + 2)) * 0.71f < plainValue (ids::edge (e + 1)))
                return false;

        return true;
    };

    // Edge 2 dragged far down stops at the first whole hertz at least 30 / 0.71 = 42.25 Hz.
    auto& second = *display.edgeHandles[1];
    // A drag to x 5 is left of the plot, far below edge 1. The result is the first whole hertz at
    // or above the limit.
    dragInDisplay (second, second.getBounds().getCentre().toFloat(), { 5.0f, 10.0f });
    EXPECT_FLOAT_EQ (plainValue (ids::edge (2)), 43.0f);
    EXPECT_TRUE (spacingHolds());

    // Edge 1 cannot be pushed up into it: 43 x 0.71 = 30.53 keeps it at 30.
    refresh();
    // The refresh just above puts edge 2's new 43 Hz into the display's state, where the limit for
    // edge 1 can see it. A plain up arrow would otherwise move edge 1 about 3 % (30.9 Hz).
    EXPECT_TRUE (key (*display.edgeHandles[0], juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (plainValue (ids::edge (1)), 30.0f);
    EXPECT_TRUE (spacingHolds());

    // Edge 3 dragged far up stops at the last whole hertz at most 6000 x 0.71 (in single
    // precision just under 4260).
    auto& third = *display.edgeHandles[2];
    // x 315 lies right of the plot, far above edge 4 at 6 kHz.
    dragInDisplay (third, third.getBounds().getCentre().toFloat(), { 315.0f, 10.0f });
    EXPECT_FLOAT_EQ (plainValue (ids::edge (3)), std::floor (6000.0f * 0.71f));
    EXPECT_TRUE (spacingHolds());
}

TEST_F (DisplayHandleTest, EdgeHandleDragsAlongTheAxisThroughItsConstraint)
{
    auto& edge = *display.edgeHandles[1];
    GestureCounter gestures (parameter (ids::edge (2)));

    // Grabbed anywhere, the edge keeps its offset to the pointer: a decade is 100 pixels.
    const auto grab = edge.getBounds().getCentre().toFloat();
    // A 50-pixel move is half a decade: 200 x sqrt (10) is about 632 Hz. The 30 vertical pixels
    // are ignored.
    dragInDisplay (edge, grab, grab + juce::Point<float> (50.0f, 30.0f));
    EXPECT_NEAR (plainValue (ids::edge (2)), 200.0f * std::sqrt (10.0f), 1.0f);
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);
    EXPECT_EQ (undoSteps(), 1u);

    // Dragged far to the right it stops 0.71 short of the next edge.
    refresh();
    // The same display grab point is used after the refresh. `dragInDisplay` takes the handle's
    // new position as its origin, so 250 pixels right runs past edge 4 and stops at 2000 x 0.71 =
    // 1420 Hz.
    dragInDisplay (edge, grab, grab + juce::Point<float> (250.0f, 0.0f));
    EXPECT_NEAR (plainValue (ids::edge (2)), 2000.0f * 0.71f, 1.0f);
    EXPECT_EQ (gestures.open(), 0);
}

TEST_F (DisplayHandleTest, EveryHandleInputIsOneGesture)
{
    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::String parameterId;
        float expected;
    };

    auto& edge = *display.edgeHandles[2];
    auto& dot = *display.driveDots[1];
    auto& bar = *display.levelBars[2];
    const auto dotCentre = dot.getBounds().getCentre().toFloat();
    const auto barCentre = bar.getBounds().getCentre().toFloat();
    // A quarter of the plot height: 10 dB of drive.
    const auto quarter = juce::Point<float> (0.0f, -plotHeight / 4.0f);

    // Worked steps: an edge's arrow key moves 3 % (2000 to 2060), with Shift 0.5 % (1990), and a
    // double-click sets 1000 Hz. A quarter of the plot height is 47.5 pixels, or 10 dB of drive,
    // and a quarter of that with Shift. Drive arrows step 0.5 dB, or 0.1 dB with Shift, and the
    // wheel steps 0.5 dB either way. The level's arrow moves 0.0125 / (18/66) x 12, about 0.55 dB.
    const Case cases[] = {
        { "edge: up arrow", [&]
          { key (edge, juce::KeyPress::upKey); },
          ids::edge (3),
          2060.0f },
        { "edge: left arrow with Shift", [&]
          { key (edge, juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier); },
          ids::edge (3),
          1990.0f },
        { "edge: double-click", [&]
          { edge.mouseDoubleClick (makeMouseEvent (edge, { 5.0f, 5.0f })); },
          ids::edge (3),
          1000.0f },
        { "drive: drag up a quarter", [&]
          { dragInDisplay (dot, dotCentre, dotCentre + quarter); },
          ids::bandDrive (2),
          10.0f },
        { "drive: drag with Shift", [&]
          { dragInDisplay (dot, dotCentre, dotCentre + quarter, juce::ModifierKeys::shiftModifier); },
          ids::bandDrive (2),
          2.5f },
        { "drive: up arrow", [&]
          { key (dot, juce::KeyPress::upKey); },
          ids::bandDrive (2),
          0.5f },
        { "drive: down arrow with Shift", [&]
          { key (dot, juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier); },
          ids::bandDrive (2),
          -0.1f },
        { "drive: wheel", [&]
          { dot.mouseWheelMove (makeMouseEvent (dot, {}), makeWheel (0.2f)); },
          ids::bandDrive (2),
          0.5f },
        { "drive: reversed wheel", [&]
          { dot.mouseWheelMove (makeMouseEvent (dot, {}), makeWheel (0.2f, true)); },
          ids::bandDrive (2),
          -0.5f },
        { "level: Alt-drag on the drive dot from 0 dB to the top of the view", [&]
          { dragInDisplay (dot, dotCentre, dotCentre + juce::Point<float> (0.0f, -plotHeight * 18.0f / 66.0f), juce::ModifierKeys::altModifier); },
          ids::bandLevel (2),
          12.0f },
        { "level: bar dragged down to silence", [&]
          { dragInDisplay (bar, barCentre, barCentre + juce::Point<float> (0.0f, plotHeight)); },
          ids::bandLevel (3),
          -120.0f },
        { "level: up arrow moves 1.25 % of the scale", [&]
          { key (bar, juce::KeyPress::upKey); },
          ids::bandLevel (3),
          0.0125f / (18.0f / 66.0f) * 12.0f },
    };

    for (const auto& c : cases)
    {
        // Values and edges are reset for each case, so the expected values count from the same
        // start.
        for (int b = 1; b <= 4; ++b)
        {
            setPlainValue (ids::bandDrive (b), 0.0f);
            setPlainValue (ids::bandLevel (b), 0.0f);
        }

        setEdges ({ 20.0f, 200.0f, 2000.0f, 6000.0f, 20000.0f });
        // Counters on all four parameters a case could touch. Their begins must sum to 1, with
        // exactly one new undo step, so each input is one gesture on one parameter.
        GestureCounter target (parameter (c.parameterId));
        GestureCounter edgeGestures (parameter (ids::edge (3)));
        GestureCounter driveGestures (parameter (ids::bandDrive (2)));
        GestureCounter levelGestures (parameter (ids::bandLevel (2)));
        GestureCounter barGestures (parameter (ids::bandLevel (3)));
        const auto stepsBefore = undoSteps();

        c.act();

        EXPECT_NEAR (plainValue (c.parameterId), c.expected, 0.05f) << c.what;
        EXPECT_EQ (target.begins, 1) << c.what;
        EXPECT_EQ (target.ends, 1) << c.what;
        EXPECT_EQ (edgeGestures.begins + driveGestures.begins + levelGestures.begins + barGestures.begins, 1) << c.what;
        EXPECT_EQ (undoSteps(), stepsBefore + 1) << c.what;
    }
}

TEST_F (DisplayHandleTest, KeysAndWheelDuringADriveDragJoinItsGesture)
{
    auto& dot = *display.driveDots[0];
    GestureCounter drive (parameter (ids::bandDrive (1)));
    const auto origin = juce::Point<float> (12.0f, 12.0f);

    // Every input below comes between this press and the release.
    dot.mouseDown (makeMouseEvent (dot, origin, {}, 1, origin));
    EXPECT_TRUE (key (dot, juce::KeyPress::upKey));
    dot.mouseWheelMove (makeMouseEvent (dot, origin), makeWheel (0.3f));
    // The drag gives 19/190 x 40 = 4 dB. Since the result is 3.5, the up key and the wheel step
    // made before the drag do not add to it; only the later down key does.
    dot.mouseDrag (makeMouseEvent (dot, origin + juce::Point<float> (0.0f, -19.0f), {}, 1, origin, true));
    EXPECT_TRUE (key (dot, juce::KeyPress::downKey));
    dot.mouseUp (makeMouseEvent (dot, origin, {}, 1, origin, true));

    // Keys and wheel inside the drag open no gesture of their own.
    EXPECT_EQ (drive.begins, 1);
    EXPECT_EQ (drive.ends, 1);
    EXPECT_EQ (undoSteps(), 1u);
    // 19 pixels of 190 are 4 dB; the last key step took half a dB off.
    EXPECT_NEAR (plainValue (ids::bandDrive (1)), 3.5f, 0.01f);
}

TEST_F (DisplayHandleTest, DrivePressSelectsItsBandAndIgnoresCommandKeysAndInertia)
{
    auto& dot = *display.driveDots[2];
    GestureCounter drive (parameter (ids::bandDrive (3)));

    // The dot's `onPress` selects its band through the display.
    click (dot, { 12.0f, 12.0f });
    EXPECT_EQ (display.getSelectedBand(), 2);
    EXPECT_TRUE (dot.isSelected());

    // Command-modified arrows, and left or right on a drive dot, are not used: each call returns
    // false.
    EXPECT_FALSE (key (dot, juce::KeyPress::upKey, juce::ModifierKeys::commandModifier));
    EXPECT_FALSE (key (dot, juce::KeyPress::leftKey));
    EXPECT_FALSE (key (*display.edgeHandles[1], juce::KeyPress::upKey, juce::ModifierKeys::commandModifier));
    // Neither a wheel event built with the third flag set nor a zero-delta wheel changes the
    // drive.
    dot.mouseWheelMove (makeMouseEvent (dot, {}), makeWheel (0.5f, false, true));
    dot.mouseWheelMove (makeMouseEvent (dot, {}), makeWheel (0.0f));
    EXPECT_FLOAT_EQ (plainValue (ids::bandDrive (3)), 0.0f);
    // The click itself was one empty gesture.
    EXPECT_EQ (drive.begins, 1);
    EXPECT_EQ (drive.open(), 0);
}

TEST_F (DisplayHandleTest, ADisplayClosedMidDragLeavesNoGestureOpen)
{
    auto& dot = *display.driveDots[0];
    auto& edge = *display.edgeHandles[1];
    GestureCounter level (parameter (ids::bandLevel (1)));
    GestureCounter frequency (parameter (ids::edge (2)));

    // An Alt-press on the dot opens a level gesture, and a press on the edge opens a frequency
    // gesture. Neither press is released.
    dot.mouseDown (makeMouseEvent (dot, { 12.0f, 12.0f }, juce::ModifierKeys::altModifier));
    edge.mouseDown (makeMouseEvent (edge, { 30.0f, 10.0f }));
    EXPECT_EQ (level.open(), 1);
    EXPECT_EQ (frequency.open(), 1);

    // Destroying the handles while pressed must close both open gestures.
    for (auto& handle : display.driveDots)
        handle.reset();

    for (auto& handle : display.edgeHandles)
        handle.reset();

    EXPECT_EQ (level.open(), 0);
    EXPECT_EQ (frequency.open(), 0);
}

TEST_F (DisplayTest, SlopesSpan1Point1OctavesDividedByTheOrder)
{
    // 300 pixels for log2 (1000) octaves.
    const auto octave = 300.0f / std::log2 (1000.0f);

    struct Case
    {
        const char* what;
        int order;
        float room;
        float run;
    };

    // Worked runs: a fourth order gives 1.1/4 x 30.1, about 8.3 pixels. With room 20, the order-2
    // run of 16.6 is held to 0.45 x 20 = 9. With room 6, 0.45 x 6 = 2.7 is under 3 pixels, so the
    // run is 0.
    const Case cases[] = {
        { "fourth order", 4, 200.0f, 1.1f / 4.0f * octave },
        { "eighth order", 8, 200.0f, 1.1f / 8.0f * octave },
        { "an order below 2 counts as 2", 1, 200.0f, 1.1f / 2.0f * octave },
        { "a narrow neighbour: 45 % of the room", 2, 20.0f, 9.0f },
        { "under 3 pixels: not drawn", 4, 6.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // The order is set on the state directly, since `slopeRun` is checked without a refresh.
        display.state.filterOrder = c.order;
        EXPECT_NEAR (display.slopeRun (c.room), c.run, 1.0e-4f) << c.what;
    }
}

TEST (DriveLabel, OneDecimalWithASignAboveZeroOnly)
{
    // Values are rounded to one decimal first. That is why -0.04 shows as 0.0 without a minus
    // sign, and only a value that rounds above 0 gets a plus sign.
    EXPECT_EQ (mw::ui::driveLabelText (3.54f), "Drive +3.5 dB");
    EXPECT_EQ (mw::ui::driveLabelText (-3.0f), "Drive -3.0 dB");
    EXPECT_EQ (mw::ui::driveLabelText (-0.04f), "Drive 0.0 dB");
    EXPECT_EQ (mw::ui::driveLabelText (0.0f), "Drive 0.0 dB");
}

//==============================================================================
TEST (CentredGlyphs, TheInkIsCentredInTheArea)
{
    auto image = kittest::makeImage (80, 40);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        // The area is 40 x 30 at (20, 5), so its centre is (40, 20).
        mw::ui::drawCentredGlyphs (g, "1", juce::Font (24.0f), { 20.0f, 5.0f, 40.0f, 30.0f });
    }

    // This scans for the bounding box of the pixels actually drawn, with alpha above 100, so the
    // check measures the ink and not the font's box.
    int left = 80, right = -1, top = 40, bottom = -1;

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 100)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    ASSERT_GE (right, left);
    // Adding 1 before halving counts the last column and row as whole pixels, so the midpoint is
    // the box's centre.
    EXPECT_NEAR (static_cast<float> (left + right + 1) * 0.5f, 40.0f, 1.0f);
    EXPECT_NEAR (static_cast<float> (top + bottom + 1) * 0.5f, 20.0f, 1.0f);
}

TEST (PlateauPath, NarrowerThanItsInsetsIsNotDrawn)
{
    // Left and right of 50 and 50, or 51 and 50, leave no width, and the path is empty whichever
    // way the last flag is set.
    EXPECT_TRUE (mw::ui::makePlateauPath (50.0f, 50.0f, 20.0f, 100.0f, true).isEmpty());
    EXPECT_TRUE (mw::ui::makePlateauPath (51.0f, 50.0f, 20.0f, 100.0f, false).isEmpty());

    // With left 10, right 110, top 20 and bottom 100, the drawn path fills exactly those bounds.
    const auto plateau = mw::ui::makePlateauPath (10.0f, 110.0f, 20.0f, 100.0f, true).getBounds();
    EXPECT_FLOAT_EQ (plateau.getX(), 10.0f);
    EXPECT_FLOAT_EQ (plateau.getRight(), 110.0f);
    EXPECT_FLOAT_EQ (plateau.getY(), 20.0f);
    EXPECT_FLOAT_EQ (plateau.getBottom(), 100.0f);
}
} // namespace
