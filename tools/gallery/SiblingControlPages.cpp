/*
 * Draws the sibling controls one by one, each bound to a test host parameter and rendered after
 * each change of value or look. A state is set through the parameter, given either as a plain
 * value through setPlain or as a 0 to 1 value directly, or through a control's own fields such as
 * its highlight fade, flags or button state. Because one page function keeps using the same
 * control, each temporary state is set back after its shot, so the next shot shows only its own
 * change.
 */
#include "GalleryPages.h"

#include "Palette.h"
#include "sibling/AmountBar.h"
#include "sibling/DriveLevelDial.h"
#include "sibling/GradientMeter.h"
#include "sibling/LedToggle.h"
#include "sibling/ParamMenu.h"
#include "sibling/RoutingSelector.h"
#include "sibling/SiblingParameterIds.h"
#include "sibling/TransferCurveView.h"
#include "sibling/VerticalFader.h"

namespace gallery
{
namespace ids = mw::ui::siblingIds;
using kelo::testing::SiblingTestHost;
using mw::ui::Palette;

namespace
{
    /** Sets a plain value as automation would: no gesture. */
    void setPlain (juce::RangedAudioParameter& p, float plain)
    {
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    /** Hover as the fade shows it once settled, at a position. */
    void hoverAt (mw::ui::HighlightFade& fade, juce::Point<float> position)
    {
        // The fade is put straight at its end value, so no animation has to run before the render.
        fade.hover = 1.0f;
        fade.lastMousePosition = position;
    }

    void clearHighlight (mw::ui::HighlightFade& fade)
    {
        // Both hover and press are cleared, so no highlight carries over into later shots.
        fade.hover = 0.0f;
        fade.press = 0.0f;
    }
} // namespace

std::vector<Shot> drawParamMenuPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    auto& type = host.parameter (ids::filterType);
    auto& slope = host.parameter (ids::filterSlope);

    mw::ui::ParamMenu family (type, mw::ui::filterFamilyNames, mw::ui::filterFamilyItems, Palette::steelBlue, "Filter type");
    family.setSize (110, 22);
    shots.push_back ({ "family", render (family) });

    // setState forces the button's look without any mouse, and it is set back to normal before the
    // disabled shot.
    family.setState (juce::Button::buttonOver);
    shots.push_back ({ "family-highlighted", render (family) });
    family.setState (juce::Button::buttonDown);
    shots.push_back ({ "family-down", render (family) });
    family.setState (juce::Button::buttonNormal);

    family.setEnabled (false);
    shots.push_back ({ "family-disabled", render (family) });

    // The text and the items read the filter type on every call, so one slope menu shows different
    // labels for different types.
    const auto slopeText = [&type] (float v)
    { return mw::ui::filterTypeText (v, type.convertFrom0to1 (type.getValue())); };
    const auto slopeItems = [&type]
    { return mw::ui::filterTypeItems (type.convertFrom0to1 (type.getValue())); };
    mw::ui::ParamMenu slopeMenu (slope, slopeText, slopeItems, Palette::steelBlue, "Slope");
    slopeMenu.setSize (56, 22);
    shots.push_back ({ "slope-linkwitz-riley", render (slopeMenu) });

    setPlain (type, 0.0f);
    // Only the type parameter changed, not the slope, so the menu is told to rebuild its text.
    slopeMenu.updateText();
    shots.push_back ({ "slope-butterworth", render (slopeMenu) });

    // A name too long for the box is squeezed, never cut into the chevron.
    setPlain (type, 6.0f);
    family.setEnabled (true);
    // Type 6 is set while the menu is narrowed to 70, with the menu enabled again so the squeezed
    // name is drawn in its normal colours.
    family.setSize (70, 22);
    shots.push_back ({ "family-narrow", render (family) });
    return shots;
}

std::vector<Shot> drawRadioRowPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    auto& effect = host.parameter (ids::effect);

    mw::ui::RadioRow row (effect, { { "Crush", 0.0f }, { "Chorus", 1.0f }, { "Reverb", 2.0f } }, Palette::sky);
    row.setSize (180, 20);

    for (int i = 0; i < 3; ++i)
    {
        // The plain values 0 to 2 match the item values, so each pass selects the next button.
        setPlain (effect, static_cast<float> (i));
        shots.push_back ({ "selected-" + juce::String (i + 1), render (row) });
    }

    row.getButton (0).setState (juce::Button::buttonOver);
    shots.push_back ({ "first-highlighted", render (row) });
    row.getButton (0).setState (juce::Button::buttonDown);
    shots.push_back ({ "first-down", render (row) });
    row.getButton (0).setState (juce::Button::buttonNormal);

    // The slope row uses the item values 2 to 8, so the host's slope value decides which of them
    // shows as selected.
    mw::ui::RadioRow mono (host.parameter (ids::filterSlope), { { "2", 2.0f }, { "4", 4.0f }, { "6", 6.0f }, { "8", 8.0f } }, Palette::steelBlue, true);
    mono.setSize (120, 18);
    shots.push_back ({ "mono", render (mono) });

    mono.setEnabled (false);
    shots.push_back ({ "mono-disabled", render (mono) });
    return shots;
}

std::vector<Shot> drawDriveLevelDialPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    auto& drive = host.parameter (ids::drive (1));
    auto& level = host.parameter (ids::level (1));

    mw::ui::DriveLevelDial dial (drive, level, 0, "Band 1 drive and level");
    // The range is fetched from the host each time it is needed, so setLevelViewDb below changes
    // the next render without touching the dial.
    dial.levelRangeProvider = [&host]
    { return host.getLevelViewDb(); };
    dial.setSize (96, 96);
    shots.push_back ({ "default", render (dial) });

    setPlain (drive, 12.0f);
    setPlain (level, -6.0f);
    shots.push_back ({ "drive-up-level-down", render (dial) });

    setPlain (drive, -20.0f);
    // Both parameters are at the low end; the level of -120 gives the silent shot.
    setPlain (level, -120.0f);
    shots.push_back ({ "drive-lowest-level-silent", render (dial) });

    // Above the view's top: the level arc is full and the over-range mark shows.
    setPlain (level, 18.0f);
    shots.push_back ({ "level-above-range", render (dial) });

    host.setLevelViewDb (24);
    shots.push_back ({ "level-in-24-db-view", render (dial) });

    setPlain (drive, 6.0f);
    setPlain (level, 3.0f);
    // On the 96-wide dial, x = 4 at mid height is next to the left edge, on the rim, while 48, 48
    // is the centre, on the cap.
    hoverAt (dial.highlight, { 4.0f, 48.0f });
    shots.push_back ({ "rim-hovered", render (dial) });
    hoverAt (dial.highlight, { 48.0f, 48.0f });
    shots.push_back ({ "cap-hovered", render (dial) });
    clearHighlight (dial.highlight);

    for (int band = 1; band < 4; ++band)
    {
        mw::ui::DriveLevelDial other (host.parameter (ids::drive (band + 1)), host.parameter (ids::level (band + 1)), band, "Band");
        other.setSize (64, 64);
        // The drive of the other bands is set after each dial is created; each of these dials is
        // destroyed at the end of its own pass.
        setPlain (host.parameter (ids::drive (band + 1)), 10.0f);
        shots.push_back ({ "band-" + juce::String (band + 1) + "-small", render (other) });
    }

    return shots;
}

std::vector<Shot> drawVerticalFaderPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    auto& mix = host.parameter (ids::mix);
    mw::ui::VerticalFader fader (mix, Palette::sky, "Mix");
    fader.setSize (14, 74);

    for (const auto& [name, value] : { std::pair { "empty", 0.0f }, std::pair { "half", 0.5f }, std::pair { "full", 1.0f } })
    {
        // Here the 0 to 1 value is set directly, so empty, half and full are fractions of the
        // range, not plain values.
        mix.setValueNotifyingHost (value);
        shots.push_back ({ name, render (fader) });
    }

    mix.setValueNotifyingHost (0.7f);
    fader.highlight.hover = 1.0f;
    shots.push_back ({ "hovered", render (fader) });
    // Press is added on top of hover, which stays at 1, so the pressed shot shows both.
    fader.highlight.press = 1.0f;
    shots.push_back ({ "pressed", render (fader) });
    return shots;
}

std::vector<Shot> drawRoutingSelectorPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    mw::ui::RoutingSelector selector (host.parameter (ids::routing (1)), host.parameter (ids::routingChoice (1)), Palette::pink, "Routing");
    selector.setSize (70, 70);

    const char* const names[] = { "pre", "m", "s", "m-and-s" };

    // Routing values 0 to 3 match the names array in order.
    for (int routing = 0; routing < 4; ++routing)
    {
        selector.setRouting (routing);
        shots.push_back ({ names[routing], render (selector) });
    }

    selector.setRouting (mw::ui::RoutingSelector::mOnly);
    // hoveredPart is written directly, so the part is drawn hovered without a mouse event.
    selector.hoveredPart = mw::ui::RoutingSelector::sPart;
    shots.push_back ({ "s-hovered", render (selector) });
    selector.hoveredPart = mw::ui::RoutingSelector::centrePart;
    shots.push_back ({ "centre-hovered", render (selector) });
    selector.hoveredPart = mw::ui::RoutingSelector::noPart;

    selector.centreOn = true;
    shots.push_back ({ "centre-on", render (selector) });
    selector.centreOn = false;

    selector.setRouting (mw::ui::RoutingSelector::mAndS);
    selector.alert = true;
    shots.push_back ({ "alert", render (selector) });
    selector.alert = false;

    // Each flag is turned on for one shot and off again, so the muted, disabled and small shots
    // each show only their own state.
    selector.muted = true;
    shots.push_back ({ "muted", render (selector) });
    selector.muted = false;

    selector.disabled = true;
    shots.push_back ({ "disabled", render (selector) });
    selector.disabled = false;

    selector.setSize (35, 35);
    shots.push_back ({ "small", render (selector) });
    return shots;
}

std::vector<Shot> drawLedTogglePage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    auto& on = host.parameter (ids::sectionOn (2));
    mw::ui::LedToggle led (on, "CHORUS", Palette::sky, "Chorus on");
    led.setSize (78, 18);

    on.setValueNotifyingHost (0.0f);
    shots.push_back ({ "off", render (led) });
    on.setValueNotifyingHost (1.0f);
    shots.push_back ({ "on", render (led) });

    // held stays on while the parameter goes from on to off, giving held-on and then held-off.
    led.held = true;
    shots.push_back ({ "held-on", render (led) });
    on.setValueNotifyingHost (0.0f);
    shots.push_back ({ "held-off", render (led) });
    led.held = false;

    // Hover is left on for the last two shots, which differ only in the parameter.
    led.highlight.hover = 1.0f;
    shots.push_back ({ "off-hovered", render (led) });
    on.setValueNotifyingHost (1.0f);
    shots.push_back ({ "on-hovered", render (led) });
    return shots;
}

std::vector<Shot> drawAmountBarPage (SiblingTestHost& host)
{
    std::vector<Shot> shots;
    auto& amount = host.parameter (ids::amount);
    mw::ui::AmountBar bar (amount, "Amount", Palette::violet, "Amount");
    bar.setSize (100, 20);

    // 0.01 is just above empty and gives the minimum-length shot.
    for (const auto& [name, value] : { std::pair { "empty", 0.0f }, std::pair { "minimum-length", 0.01f }, std::pair { "half", 0.5f }, std::pair { "full", 1.0f } })
    {
        amount.setValueNotifyingHost (value);
        shots.push_back ({ name, render (bar) });
    }

    amount.setValueNotifyingHost (0.6f);
    bar.emphasised = true;
    shots.push_back ({ "emphasised", render (bar) });
    bar.emphasised = false;

    bar.muted = true;
    shots.push_back ({ "muted", render (bar) });
    bar.muted = false;

    // Hover stays on while the value drops to 0, which gives the empty-hovered shot.
    bar.highlight.hover = 1.0f;
    shots.push_back ({ "hovered", render (bar) });
    amount.setValueNotifyingHost (0.0f);
    shots.push_back ({ "empty-hovered", render (bar) });
    return shots;
}

std::vector<Shot> drawTransferCurvePage (SiblingTestHost&)
{
    std::vector<Shot> shots;
    mw::ui::TransferCurveView view;
    view.setSize (120, 66);
    shots.push_back ({ "empty", render (view) });

    // A soft saturation curve and a hard clip, in the 120 by 64 design space (output upward).
    const auto curveOf = [] (const std::function<float (float)>& transfer)
    {
        juce::Path path;
        constexpr int points = 120;

        for (int i = 0; i <= points; ++i)
        {
            const auto x = static_cast<float> (i) / static_cast<float> (points) * 2.0f - 1.0f;
            const auto px = (x + 1.0f) * 0.5f * mw::ui::TransferCurveView::designWidth;
            // Unlike curveOf in the panel pages, this one does not clamp the output, so each
            // transfer function must stay within -1 to 1 itself.
            const auto py = (1.0f - (transfer (x) + 1.0f) * 0.5f) * mw::ui::TransferCurveView::designHeight;

            if (i == 0)
                path.startNewSubPath (px, py);
            else
                path.lineTo (px, py);
        }

        return path;
    };

    view.curve = curveOf ([] (float x)
                          { return std::tanh (2.5f * x) / std::tanh (2.5f); });
    shots.push_back ({ "soft", render (view) });

    view.curve = curveOf ([] (float x)
                          { return juce::jlimit (-0.6f, 0.6f, x); });
    shots.push_back ({ "hard-clip", render (view) });

    // Only the view's size changes here; the path stays in the design space.
    view.setSize (200, 90);
    shots.push_back ({ "hard-clip-wide", render (view) });
    return shots;
}

std::vector<Shot> drawGradientMeterPage (SiblingTestHost&)
{
    std::vector<Shot> shots;
    mw::ui::GradientMeter meter ("OUT");
    meter.setSize (36, 110);

    const struct
    {
        const char* name;
        float left, right;
    } states[] = { { "silent", -100.0f, -100.0f }, { "quiet", -30.0f, -36.0f }, { "moderate", -12.0f, -9.0f }, { "loud", 0.0f, -3.0f }, { "full", 6.0f, 12.0f } };

    for (const auto& state : states)
    {
        // Each state sets the left and right levels together, from -100 up to 6 and 12.
        meter.setLevels (state.left, state.right);
        shots.push_back ({ state.name, render (meter) });
    }

    // The caption is cleared, and the meter is drawn once more with uneven levels.
    meter.caption = {};
    meter.setLevels (-3.0f, -20.0f);
    shots.push_back ({ "without-caption", render (meter) });
    return shots;
}
} // namespace gallery
