/*
 * Draws the sibling panels, each assembled from real kit controls that are bound to the test
 * host's parameters and then rendered in several states. Every page keeps its controls in a Parts
 * object, hands raw pointers to a panel's Controls struct and lets the panel lay them out. States
 * are changed through plain parameter values, panel setters and the lock functions before each
 * render. StepsParts builds the steps page of a band, which the band tile page and the steps panel
 * page both use. Several controls share one parameter, so they show the same value.
 */
#include "PanelPages.h"

#include "Knob.h"
#include "LockButton.h"
#include "Palette.h"
#include "ParamToggle.h"
#include "ValueField.h"
#include "sibling/AmountBar.h"
#include "sibling/BandTile.h"
#include "sibling/DriveLevelDial.h"
#include "sibling/EffectTabs.h"
#include "sibling/FilterPanel.h"
#include "sibling/GradientMeter.h"
#include "sibling/LedToggle.h"
#include "sibling/MasterPanel.h"
#include "sibling/MonoBassPanel.h"
#include "sibling/ParamMenu.h"
#include "sibling/RoutingSelector.h"
#include "sibling/SaturationPanel.h"
#include "sibling/SiblingParameterIds.h"
#include "sibling/StepsPanel.h"
#include "sibling/TransferCurveView.h"

#include <cmath>
#include <memory>

namespace gallery
{
namespace ids = mw::ui::siblingIds;
using kelo::testing::SiblingTestHost;
using mw::ui::Palette;

namespace
{
    /** Owns the controls a page hangs on a panel; they outlive the panel's shots. */
    class Parts
    {
    public:
        // Creates a control and returns a raw pointer, while ownership stays in the vector. Locals
        // are destroyed in reverse order, so a Parts declared before its panel outlives that
        // panel, and the pointers the panel holds stay valid for all of its renders.
        template <typename Control, typename... Args>
        Control* make (Args&&... args)
        {
            auto control = std::make_unique<Control> (std::forward<Args> (args)...);
            auto* raw = control.get();
            owned.push_back (std::move (control));
            return raw;
        }

    private:
        std::vector<std::unique_ptr<juce::Component>> owned;
    };

    void setPlain (juce::RangedAudioParameter& p, float plain)
    {
        // Turns the plain value into the parameter's 0 to 1 value through its own range, so
        // callers can write -3 dB or a choice index directly.
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    /** A transfer curve in the view's 120 x 64 design space, output upward. */
    juce::Path curveOf (const std::function<float (float)>& transfer)
    {
        // 121 points, i = 0 to 120, sample the input x from -1 to 1 across the design width.
        juce::Path path;
        constexpr int points = 120;

        for (int i = 0; i <= points; ++i)
        {
            const auto x = static_cast<float> (i) / static_cast<float> (points) * 2.0f - 1.0f;
            const auto px = (x + 1.0f) * 0.5f * mw::ui::TransferCurveView::designWidth;
            // Output is clamped to -1 to 1, then flipped, since y grows downward: an output of 1
            // lands at the top (0), -1 at designHeight. At i = 60, x = 0 and an output of 0 give
            // the centre point.
            const auto py = (1.0f - (juce::jlimit (-1.0f, 1.0f, transfer (x)) + 1.0f) * 0.5f) * mw::ui::TransferCurveView::designHeight;

            if (i == 0)
                path.startNewSubPath (px, py);
            else
                path.lineTo (px, py);
        }

        return path;
    }

    /** The curve a saturation type draws: a straight line without saturation, then hard, soft and
        ever rounder shapes. */
    juce::Path saturationCurve (int type)
    {
        // Type 0 is the identity, a straight diagonal.
        if (type == 0)
            return curveOf ([] (float x)
                            { return x; });

        // Type 1 is steeper than the diagonal, and curveOf's clamp flattens it once 1.6 * x passes
        // 1, at |x| = 0.625, which gives a hard clip.
        if (type == 1)
            return curveOf ([] (float x)
                            { return 1.6f * x; });

        // From type 2 up the drive is type + 1 (3 for type 2), and dividing by tanh (drive) makes
        // the curve reach exactly 1 at x = 1. A higher drive gives a rounder knee.
        const auto drive = 1.0f + static_cast<float> (type);
        return curveOf ([drive] (float x)
                        { return std::tanh (drive * x) / std::tanh (drive); });
    }

    /** The knob and field that fit a saturation type: none, threshold, shape, input. */
    int alternativeFor (int type)
    {
        // Gives the index of the one knob and field to show: type 0 gives -1, which matches no
        // index, so all are hidden; types 1 and 2 give 0 and 1; type 3 and above give 2, e.g. type
        // 5 gives min (5, 3) - 1 = 2.
        return type == 0 ? -1 : std::min (type, 3) - 1;
    }
} // namespace

std::vector<Shot> drawMonoBassPanelPage (SiblingTestHost& host)
{
    Parts parts;
    mw::ui::MonoBassPanel panel;
    // Both bars are bound to different parameters, amount and mix, so each shows its own host
    // default.
    panel.setControls (parts.make<mw::ui::AmountBar> (host.parameter (ids::amount), "Below", Palette::sky, "Mono below"),
                       parts.make<mw::ui::AmountBar> (host.parameter (ids::mix), "Boost", Palette::sky, "Bass boost"));
    panel.setSize (220, 52);
    return { { "default", render (panel) } };
}

std::vector<Shot> drawMasterPanelPage (SiblingTestHost& host)
{
    Parts parts;
    mw::ui::MasterPanel::Controls c;
    auto* inputLock = parts.make<mw::ui::LockButton> ("Input");
    auto* outputLock = parts.make<mw::ui::LockButton> ("Output");
    auto* effectsLock = parts.make<mw::ui::LockButton> ("Effects");
    c.inputSmall = inputLock;
    c.outputSmall = outputLock;
    c.effectsSmall = effectsLock;
    // The header menu gets an empty item list; its text is the effect name for the rounded value
    // of the effect parameter.
    c.header = parts.make<mw::ui::ParamMenu> (
        host.parameter (ids::effect),
        [] (float v)
        { return mw::ui::effectName (juce::roundToInt (v)); },
        []
        { return std::vector<mw::ui::ParamMenu::Item> {}; },
        Palette::accent,
        "Effect");
    auto* leftMeter = parts.make<mw::ui::GradientMeter> (juce::String());
    auto* rightMeter = parts.make<mw::ui::GradientMeter> (juce::String());
    // The meters are given fixed levels once; nothing below changes them.
    leftMeter->setLevels (-14.0f, -11.0f);
    rightMeter->setLevels (-4.0f, -2.0f);
    c.leftSide = leftMeter;
    c.rightSide = rightMeter;
    c.inputKnob = parts.make<mw::ui::Knob> (host.parameter (ids::drive (1)), "Input", Palette::accent, true);
    c.outputKnob = parts.make<mw::ui::Knob> (host.parameter (ids::drive (2)), "Output", Palette::accent, true);
    // The link toggle between the input and output knobs borrows the third section-on parameter.
    c.between = parts.make<mw::ui::ParamToggle> (host.parameter (ids::sectionOn (3)), "", "Link", mw::ui::ParamToggle::linkGlyph, Palette::accent);
    c.inputField = parts.make<mw::ui::ValueField> (host.parameter (ids::drive (1)), mw::ui::decibelFormat(), "", Palette::dimText, "Input, dB");
    c.outputField = parts.make<mw::ui::ValueField> (host.parameter (ids::drive (2)), mw::ui::decibelFormat(), "", Palette::dimText, "Output, dB");

    for (int row = 0; row < mw::ui::numEffects; ++row)
    {
        const auto colour = mw::ui::effectColour (row);
        auto& controls = c.rows[static_cast<size_t> (row)];
        // Every row's bar is bound to the same amount parameter, and every row's field to mix, so
        // all rows show one value and differ only in colour and name.
        controls[0] = parts.make<mw::ui::AmountBar> (host.parameter (ids::amount), "", colour, mw::ui::effectName (row) + " amount");
        controls[1] = parts.make<mw::ui::LedToggle> (host.parameter (ids::sectionOn (row + 1)), "", colour, mw::ui::effectName (row));
        controls[2] = parts.make<mw::ui::ValueField> (host.parameter (ids::mix), mw::ui::percentFormat(), "", Palette::dimText, mw::ui::effectName (row) + " mix");
    }

    for (size_t k = 0; k < 3; ++k)
    {
        const juce::String caption (mw::ui::MasterPanel::bottomCaptions[k]);
        c.bottomKnobs[k] = parts.make<mw::ui::Knob> (host.parameter (ids::mix), caption, Palette::cyan, false);
        c.bottomFields[k] = parts.make<mw::ui::ValueField> (host.parameter (ids::mix), mw::ui::percentFormat(), "", Palette::dimText, caption + ", percent");
    }

    mw::ui::MasterPanel panel;
    panel.setControls (c);
    panel.setSize (190, 258);
    // The values are set after the controls are attached, and they hold for every shot of this
    // page.
    setPlain (host.parameter (ids::drive (1)), -3.0f);
    setPlain (host.parameter (ids::drive (2)), 2.5f);
    setPlain (host.parameter (ids::mix), 0.6f);

    std::vector<Shot> shots;

    for (int effect = 0; effect < mw::ui::numEffects; ++effect)
    {
        // The panel's effect and the effect parameter are set together: the panel chooses the
        // layout, and the header menu takes its text from the parameter.
        panel.setEffect (effect);
        setPlain (host.parameter (ids::effect), static_cast<float> (effect));
        shots.push_back ({ "effect-" + juce::String (effect) + "-locks-off", render (panel) });
    }

    // Every lock set: the outlines, and the padlocks closed.
    const auto locked = []
    { return true; };
    // One lambda returning true serves all three panel lock queries and all three buttons.
    panel.inputLocked = panel.outputLocked = panel.effectsLocked = locked;

    for (auto* lock : { inputLock, outputLock, effectsLock })
    {
        lock->isLocked = locked;
        // Each button is told to reread its lock function; otherwise it would keep drawing the
        // unlocked state it started with.
        lock->updateLockState();
    }

    // Only effect 1 is drawn locked.
    panel.setEffect (1);
    shots.push_back ({ "effect-1-locks-on", render (panel) });
    return shots;
}

std::vector<Shot> drawFilterPanelPage (SiblingTestHost& host)
{
    Parts parts;
    auto& type = host.parameter (ids::filterType);
    // Captures the type parameter by reference and reads its current plain value on every call, so
    // the slope menu's label and items follow later changes of the filter type without being
    // rebuilt.
    const auto family = [&type]
    { return mw::ui::FilterPanel::familyOf (type.convertFrom0to1 (type.getValue())); };

    mw::ui::FilterPanel::Controls c;
    c.slopeMenu = parts.make<mw::ui::ParamMenu> (
        host.parameter (ids::filterSlope),
        [family] (float order)
        { return mw::ui::FilterPanel::slopeLabel (order, family()); },
        [&type]
        { return mw::ui::filterTypeItems (type.convertFrom0to1 (type.getValue())); },
        Palette::steelBlue,
        "Slope");
    c.familySelector = parts.make<mw::ui::ParamMenu> (
        type,
        [] (float v)
        { return mw::ui::FilterPanel::longFamilyName (juce::roundToInt (v)); },
        mw::ui::filterFamilyItems,
        Palette::steelBlue,
        "Filter type");

    const char* buttonTexts[] { "Soft", "Mid", "Hard" };

    for (size_t i = 0; i < 3; ++i)
    {
        auto* button = parts.make<mw::ui::RadioRowButton> (buttonTexts[i], Palette::steelBlue, false);
        // Only the middle button, "Mid", starts toggled on, without notifying any listener.
        button->setToggleState (i == 1, juce::dontSendNotification);
        c.buttons[i] = button;
    }

    c.wideControl = parts.make<mw::ui::AmountBar> (host.parameter (ids::amount), "Tight", Palette::steelBlue, "Tightness");
    auto* lock = parts.make<mw::ui::LockButton> ("Tight");
    c.smallToggle = lock;

    // Unlike the other panels, the filter panel is given the type parameter itself.
    mw::ui::FilterPanel panel (type);
    panel.setControls (c);
    panel.setSize (280, 64);
    // The slope stays at plain value 4 for all three shots; only the type changes between them.
    setPlain (host.parameter (ids::filterSlope), 4.0f);

    std::vector<Shot> shots;
    // The shot names tie plain type 1 to Linkwitz-Riley and plain type 4 to elliptic.
    setPlain (type, 1.0f);
    shots.push_back ({ "linkwitz-riley-lock-off", render (panel) });
    setPlain (type, 4.0f);
    shots.push_back ({ "elliptic-lock-off", render (panel) });

    // The panel's tight lock query and the lock button are both switched, and the button rereads
    // its state, so outline and padlock agree.
    panel.tightLocked = []
    { return true; };
    lock->isLocked = []
    { return true; };
    lock->updateLockState();
    // The type is set back to 1, so the locked shot compares directly with the first one.
    setPlain (type, 1.0f);
    shots.push_back ({ "linkwitz-riley-lock-on", render (panel) });
    return shots;
}

std::vector<Shot> drawSaturationPanelPage (SiblingTestHost& host)
{
    Parts parts;
    mw::ui::SaturationPanel panel;
    mw::ui::SaturationPanel::Controls c;
    // The menu ignores the value it is given and names the panel's current type, so it must be
    // told to update after each setType.
    auto* typeMenu = parts.make<mw::ui::ParamMenu> (
        host.parameter (ids::effect),
        [&panel] (float)
        { return mw::ui::SaturationPanel::typeName (panel.getType()); },
        []
        { return std::vector<mw::ui::ParamMenu::Item> {}; },
        Palette::pink,
        "Saturation type");
    c.typeSelector = typeMenu;
    c.drive = parts.make<mw::ui::AmountBar> (host.parameter (ids::amount), "", Palette::pink, "Saturation drive");
    auto* display = parts.make<mw::ui::TransferCurveView>();
    c.display = display;

    const char* knobTitles[] { "Threshold", "Shape", "Input" };

    for (size_t i = 0; i < 3; ++i)
    {
        // The three knobs and their fields are bound to the drive parameters 1 to 3 in order:
        // Threshold, Shape, Input.
        c.knobs[i] = parts.make<mw::ui::Knob> (host.parameter (ids::drive (static_cast<int> (i) + 1)), knobTitles[i], Palette::pink, true);
        c.fields[i] = parts.make<mw::ui::ValueField> (host.parameter (ids::drive (static_cast<int> (i) + 1)), mw::ui::decibelFormat(), "", Palette::dimText, knobTitles[i]);
    }

    c.smallToggle = parts.make<mw::ui::LedToggle> (host.parameter (ids::sectionOn (1)), "AUTO", Palette::pink, "Auto gain");
    panel.setControls (c);
    panel.setSize (240, 168);

    std::vector<Shot> shots;

    for (int type = 0; type < mw::ui::SaturationPanel::numTypes; ++type)
    {
        panel.setType (type);
        typeMenu->updateText();
        // The view's curve is replaced for each type, so the display matches the type being drawn.
        display->curve = saturationCurve (type);

        for (int i = 0; i < 3; ++i)
        {
            // Only the pair chosen by alternativeFor is visible, so type 0 shows none of them and
            // every other type shows exactly one.
            c.knobs[static_cast<size_t> (i)]->setVisible (i == alternativeFor (type));
            c.fields[static_cast<size_t> (i)]->setVisible (i == alternativeFor (type));
        }

        // Spaces in the type name become hyphens and the name is lowercased, e.g. type 2 named
        // "Two Words" gives "type-2-two-words".
        shots.push_back ({ "type-" + juce::String (type) + "-" + mw::ui::SaturationPanel::typeName (type).replaceCharacter (' ', '-').toLowerCase(), render (panel) });
    }

    return shots;
}

namespace
{
    /** The steps page of a band, round its routing selector. */
    struct StepsParts
    {
        /** Page two holds either controls of its own or the two extras. */
        StepsParts (Parts& parts, SiblingTestHost& host, int band, bool withPageTwo)
        {
            // band is 0-based and indexes the colour table, while the parameter ids take band + 1.
            const auto colour = Palette::bandColours[static_cast<size_t> (band)];
            selector = parts.make<mw::ui::RoutingSelector> (host.parameter (ids::routing (band + 1)), host.parameter (ids::routingChoice (band + 1)), colour, "Routing");

            // All four page-one knobs share the amount parameter.
            for (int i = 0; i < 4; ++i)
                controls.pageOne.push_back (parts.make<mw::ui::Knob> (host.parameter (ids::amount), "Page one " + juce::String (i + 1), colour, false));

            if (withPageTwo)
            {
                for (int i = 0; i < 2; ++i)
                    controls.pageTwo.push_back (parts.make<mw::ui::Knob> (host.parameter (ids::mix), "Page two " + juce::String (i + 1), colour, false));
            }

            else
                controls.extras = { parts.make<mw::ui::ValueField> (host.parameter (ids::drive (band + 1)), mw::ui::decibelFormat(), "", Palette::dimText, "Down"),
                                    parts.make<mw::ui::ValueField> (host.parameter (ids::mix), mw::ui::percentFormat(), "", Palette::dimText, "Steps") };
            // The selector is also kept in the selector field, so a page can click it later.
            controls.selector = selector;
        }

        void apply (mw::ui::StepsPanel& panel) const
        {
            // The captions are set before setControls, so they are already in place when the
            // controls are handed over.
            panel.pageOneCaptions = { "DRIVE", "TONE", "MIX", "BIAS" };
            panel.pageTwoCaptions = { "RATE", "DEPTH" };
            panel.setControls (controls);
        }

        mw::ui::RoutingSelector* selector = nullptr;
        mw::ui::StepsPanel::Controls controls;
    };
} // namespace

std::vector<Shot> drawBandTilePage (SiblingTestHost& host)
{
    std::vector<Shot> shots;

    // Parts is declared inside the loop, so each band's controls are freed at the end of its pass,
    // after the tile that is declared later in the same pass.
    for (int band = 0; band < 4; ++band)
    {
        Parts parts;
        const auto colour = Palette::bandColours[static_cast<size_t> (band)];
        mw::ui::BandTile::Controls c;
        c.toggles[0] = parts.make<mw::ui::ParamToggle> (host.parameter (ids::sectionOn (1)), "B", "Bypass", mw::ui::ParamToggle::roundToggle, Palette::amber);
        c.toggles[1] = parts.make<mw::ui::ParamToggle> (host.parameter (ids::sectionOn (2)), "M", "Mute", mw::ui::ParamToggle::roundToggle, Palette::red);
        c.toggles[2] = parts.make<mw::ui::ParamToggle> (host.parameter (ids::sectionOn (3)), "S", "Solo", mw::ui::ParamToggle::roundToggle, colour);
        c.routing = parts.make<mw::ui::RoutingSelector> (host.parameter (ids::routing (band + 1)), host.parameter (ids::routingChoice (band + 1)), colour, "Routing");
        auto* display = parts.make<mw::ui::TransferCurveView>();
        // Bands 0 to 3 show saturation types 1 to 4: band 0 gets the hard clip, and the others get
        // tanh curves with drives 3, 4 and 5.
        display->curve = saturationCurve (band + 1);
        c.display = display;
        c.smallToggle = parts.make<mw::ui::LockButton> ("Band");
        c.strip = parts.make<mw::ui::AmountBar> (host.parameter (ids::amount), "Drive", colour, "Band drive");

        // Page one: the band's steps page; the other two stay hidden.
        auto* steps = parts.make<mw::ui::StepsPanel>();
        // The temporary StepsParts only fills the steps panel; the controls it makes belong to
        // parts and live as long as this band's tile.
        StepsParts (parts, host, band, true).apply (*steps);
        c.pages[0] = steps;
        c.pages[1] = parts.make<mw::ui::TransferCurveView>();
        c.pages[2] = parts.make<mw::ui::TransferCurveView>();
        steps->setVisible (true);

        auto* leftMeter = parts.make<mw::ui::GradientMeter> (juce::String());
        auto* rightMeter = parts.make<mw::ui::GradientMeter> (juce::String());
        // The levels rise with the band: band 0 has its left meter at -18 and band 3 at -6, and
        // the right meter's second level goes from -6 up to 0.
        leftMeter->setLevels (-18.0f + 4.0f * static_cast<float> (band), -20.0f);
        rightMeter->setLevels (-9.0f, -6.0f + 2.0f * static_cast<float> (band));
        c.meters = { leftMeter, rightMeter };
        c.centre = parts.make<mw::ui::DriveLevelDial> (host.parameter (ids::drive (band + 1)), host.parameter (ids::level (band + 1)), band, "Band");
        auto* first = parts.make<mw::ui::RadioRowButton> ("PAGE 1", colour, true);
        first->setToggleState (true, juce::dontSendNotification);
        // PAGE 1 starts toggled on, which matches the steps page being the visible one.
        c.buttons = { first, parts.make<mw::ui::RadioRowButton> ("PAGE 2", colour, true) };

        mw::ui::BandTile tile (band);
        tile.setControls (c);
        tile.setSize (200, 306);
        shots.push_back ({ "band-" + juce::String (band) + "-lock-off", render (tile) });

        // Only band 1 gets an extra locked shot; the lock is only the tile's query, and no lock
        // button is updated.
        if (band == 1)
        {
            tile.locked = []
            { return true; };
            shots.push_back ({ "band-1-lock-on", render (tile) });
        }
    }

    return shots;
}

// The tabs use no parameters, so the host goes unused.
std::vector<Shot> drawEffectTabsPage (SiblingTestHost&)
{
    std::vector<Shot> shots;
    mw::ui::EffectTabs tabs;
    tabs.setSize (240, 24);

    for (int tab = 0; tab < mw::ui::numEffects; ++tab)
    {
        // Each tab is selected in turn without any pointer over the tabs.
        tabs.showSelected (tab);
        shots.push_back ({ "effect-" + juce::String (tab), render (tabs) });
    }

    // The pointer over Reverb while Crush is selected.
    tabs.showSelected (0);
    // A mouse move is built by hand at the centre of tab 2, with the tabs as both the event
    // component and the originator, so the hover is drawn without a real pointer or display.
    tabs.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                      tabs.tabBounds (2).getCentre(),
                                      {},
                                      juce::MouseInputSource::defaultPressure,
                                      juce::MouseInputSource::defaultOrientation,
                                      juce::MouseInputSource::defaultRotation,
                                      juce::MouseInputSource::defaultTiltX,
                                      juce::MouseInputSource::defaultTiltY,
                                      &tabs,
                                      &tabs,
                                      juce::Time::getCurrentTime(),
                                      {},
                                      juce::Time::getCurrentTime(),
                                      0,
                                      false));
    shots.push_back ({ "effect-0-hover-2", render (tabs) });
    return shots;
}

std::vector<Shot> drawStepsPanelPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    {
        Parts parts;
        StepsParts steps (parts, host, 0, true);
        mw::ui::StepsPanel panel;
        steps.apply (panel);
        panel.setSize (200, 74);
        shots.push_back ({ "page-1", render (panel) });

        // The alert is switched off again before the page-two shot, so that shot shows only the
        // page change.
        panel.setAlert (true);
        shots.push_back ({ "page-1-alert", render (panel) });
        panel.setAlert (false);

        // Clicking the selector's centre part switches the panel to page two, as the next shot's
        // name records.
        steps.selector->clickPart (mw::ui::RoutingSelector::centrePart);
        shots.push_back ({ "page-2", render (panel) });
    }
    {
        Parts parts;
        // Band 2 is built without its own page-two knobs, so page two holds only the two extra
        // fields.
        StepsParts steps (parts, host, 2, false);
        mw::ui::StepsPanel panel;
        steps.apply (panel);
        panel.setSize (200, 74);
        panel.setSecondPage (true);
        shots.push_back ({ "page-2-extras-only", render (panel) });
    }
    return shots;
}
} // namespace gallery
