/*
 * Provides two parameter controls and their painted segments. ParamMenu is a button whose label
 * shows the parameter through a display function and whose click opens a popup of items fetched
 * from a provider. RadioRow is a row of RadioRowButtons, each of which sets one fixed value. Both
 * read changes through a ParameterAttachment callback that updates the label or the toggle states,
 * and both write through setValueAsCompleteGesture. Free functions build the item lists and labels
 * for the filter family and slope parameters.
 */
#include "ParamMenu.h"

#include "Palette.h"
#include "Typefaces.h"

#include <cmath>
#include <functional>
#include <limits>

namespace mw::ui
{
namespace
{
    constexpr float cornerSize = 5.0f;
    constexpr float highlightedOutlineAlpha = 0.8f;
    constexpr juce::uint8 pressAlpha = 15;
    // The chevron is a small downward triangle 5.5 to 11.5 px from the right edge.
    constexpr float chevronLeft = 11.5f;
    constexpr float chevronRight = 5.5f;
    constexpr float chevronMiddle = 8.5f;
    constexpr float chevronTop = 1.5f;
    constexpr float chevronTip = 2.0f;
    constexpr float restingChevronAlpha = 0.75f;
    // The label starts 6 px in and keeps clear of the chevron (20 px of the width).
    constexpr int textLeft = 6;
    constexpr int textReserve = 20;
    constexpr float menuFontHeight = 12.0f;
    constexpr float minimumTextScale = 0.85f;
    constexpr float monoFontHeight = 10.0f;
    constexpr float sansFontHeight = 11.0f;
    // Segments of a radio row are 4 px apart.
    constexpr float segmentGap = 4.0f;

    juce::Rectangle<float> boxFor (const juce::Component& c)
    {
        // The half-pixel inset puts a 1 px outline on pixel centres. The size is clamped at zero
        // for components under 1 px wide or high.
        return { 0.5f, 0.5f, std::max (static_cast<float> (c.getWidth()) - 1.0f, 0.0f), std::max (static_cast<float> (c.getHeight()) - 1.0f, 0.0f) };
    }

    juce::Colour enabledTextColour (const juce::Component& c, juce::Colour colour)
    {
        // isEnabled is false when the component or any parent is disabled.
        return c.isEnabled() ? colour : colour.withMultipliedAlpha (0.5f);
    }

    constexpr int familyCount = 8;
    constexpr int linkwitzRiley = 1;
    constexpr int lowestOrder = 2;
    constexpr int highestOrder = 8;
    // Each filter order adds 6 dB per octave.
    constexpr int dbPerOctavePerOrder = 6;

    bool isLinkwitzRiley (float filterType)
    {
        // Filter types are compared after rounding, so 0.6 counts as Linkwitz-Riley (1).
        return juce::roundToInt (filterType) == linkwitzRiley;
    }
} // namespace

//==============================================================================
ParamMenu::ParamMenu (juce::RangedAudioParameter& parameter,
                      std::function<juce::String (float)> displayFunction,
                      std::function<std::vector<Item>()> provider,
                      juce::Colour accent,
                      juce::String title) :
    juce::Button (title),
    itemProvider (std::move (provider)),
    display (std::move (displayFunction)),
    accentColour (accent),
    attachment (
        parameter,
        [this] (float plainValue)
        {
            currentValue = plainValue;
            updateText();
        },
        nullptr)
{
    setTitle (title);
    // Fills currentValue and the label once at construction, before any parameter change arrives.
    attachment.sendInitialUpdate();
}

ParamMenu::~ParamMenu() = default;

bool ParamMenu::isTicked (float itemValue, float current) noexcept
{
    // Rounding tolerates float storage: item 2.0 is ticked for a current value of 1.7 or 2.4.
    return juce::roundToInt (itemValue) == juce::roundToInt (current);
}

juce::PopupMenu ParamMenu::createMenu (std::vector<Item>& items) const
{
    juce::PopupMenu menu;

    if (sectionTitle.isNotEmpty())
        menu.addSectionHeader (sectionTitle);

    // Items are fetched fresh on every opening, so a list such as filterTypeItems can follow other
    // state. They are also passed out through items, so the result callback resolves ids against
    // the same list.
    items = itemProvider != nullptr ? itemProvider() : std::vector<Item> {};

    for (size_t i = 0; i < items.size(); ++i)
        menu.addItem (static_cast<int> (i) + 1, items[i].text, true, isTicked (items[i].value, currentValue));

    return menu;
}

void ParamMenu::showMenu()
{
    // Opening a menu without its entries is a fault of the owner, not of the user.
    jassert (itemProvider != nullptr);

    if (itemProvider == nullptr)
        return;

    std::vector<Item> items;
    auto menu = createMenu (items);
    const auto options = juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth());

    // The result arrives later, so the callback captures a SafePointer and its own copy of the
    // items. A menu deleted while the popup is open is skipped.
    menu.showMenuAsync (options,
                        [safeThis = juce::Component::SafePointer<ParamMenu> (this), items] (int result)
                        { applyMenuResult (safeThis, items, result); });
}

void ParamMenu::applyMenuResult (juce::Component::SafePointer<ParamMenu> menu, const std::vector<Item>& items, int result)
{
    // Ignores a deleted button, a dismissed popup (0) and any id outside the list. Otherwise id n
    // selects items[n - 1].
    if (menu == nullptr || result < 1 || result > static_cast<int> (items.size()))
        return;

    menu->attachment.setValueAsCompleteGesture (items[static_cast<size_t> (result - 1)].value);
}

void ParamMenu::updateText()
{
    // The owner sets `display`; a menu without it keeps an empty label.
    jassert (display != nullptr);
    const auto newText = display != nullptr ? display (currentValue) : juce::String();

    // The button text is reset only when it differs. The accessible description is rebuilt every
    // time as the title, ": " and the label.
    if (newText != getButtonText())
        setButtonText (newText);

    setDescription (getTitle() + ": " + newText);
    repaint();
}

void ParamMenu::clicked()
{
    showMenu();
}

void ParamMenu::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto box = boxFor (*this);

    g.setColour (Palette::fieldFill);
    g.fillRoundedRectangle (box, cornerSize);

    // The outline turns to the accent while hovered or pressed. A press also lays a faint white
    // wash over the fill.
    g.setColour (highlighted || down ? accentColour.withAlpha (highlightedOutlineAlpha) : Palette::segmentOutline);
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    if (down)
    {
        g.setColour (juce::Colours::white.withAlpha (pressAlpha));
        g.fillRoundedRectangle (box, cornerSize);
    }

    juce::Path chevron;
    // The base runs from 11.5 to 5.5 px left of the right edge, 1.5 px above the centre. The tip
    // is 8.5 px from the right, 2 px below the centre.
    chevron.addTriangle (w - chevronLeft, h / 2.0f - chevronTop, w - chevronRight, h / 2.0f - chevronTop, w - chevronMiddle, h / 2.0f + chevronTip);
    g.setColour (accentColour.withAlpha (highlighted ? 1.0f : restingChevronAlpha));
    g.fillPath (chevron);

    g.setColour (enabledTextColour (*this, Palette::lightGrey));
    g.setFont (makeSansFont (menuFontHeight, sansMediumWeight));
    // One line that leaves textReserve px on the right for the chevron, shrinking to 85 % before
    // it is cut.
    g.drawFittedText (getButtonText(), textLeft, 0, std::max (getWidth() - textReserve, 0), getHeight(), juce::Justification::centredLeft, 1, minimumTextScale);
}

//==============================================================================
RadioRowButton::RadioRowButton (const juce::String& label, juce::Colour litColour, bool useMono) :
    juce::Button (label),
    colour (litColour),
    mono (useMono)
{
    setButtonText (label);
}

void RadioRowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto box = boxFor (*this);
    const bool on = getToggleState();

    // A lit segment is filled with its colour and labelled in the background colour. Unlit ones
    // use the field fill and light grey.
    g.setColour (on ? colour : Palette::fieldFill);
    g.fillRoundedRectangle (box, cornerSize);

    g.setColour (on ? colour : (highlighted ? Palette::outline : Palette::segmentOutline));
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    if (down && ! on)
    {
        g.setColour (juce::Colours::white.withAlpha (pressAlpha));
        g.fillRoundedRectangle (box, cornerSize);
    }

    g.setColour (enabledTextColour (*this, on ? Palette::windowBackground : Palette::lightGrey));
    g.setFont (mono ? makeMonoFont (monoFontHeight) : makeSansFont (sansFontHeight, sansMediumWeight));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
RadioRow::RadioRow (juce::RangedAudioParameter& parameter, std::vector<Item> rowItems, juce::Colour colour, bool mono) :
    items (std::move (rowItems)),
    attachment (
        parameter,
        [this] (float plainValue)
        { sync (plainValue); },
        nullptr)
{
    for (const auto& item : items)
    {
        auto button = std::make_unique<RadioRowButton> (item.label, colour, mono);
        // A click only writes the value. The toggle states follow through sync when the attachment
        // reports the change.
        button->onClick = [this, value = item.value]
        { attachment.setValueAsCompleteGesture (value); };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }

    attachment.sendInitialUpdate();
}

RadioRow::~RadioRow() = default;

bool RadioRow::valuesMatch (float a, float b) noexcept
{
    // Non-finite values match only when equal: infinities of the same sign do, NaN never does.
    if (! std::isfinite (a) || ! std::isfinite (b))
        return std::equal_to<float>() (a, b);

    const auto difference = std::abs (a - b);
    // Finite values match when they differ by at most the smallest normal float, or by one epsilon
    // relative to the larger magnitude. For example, 1.0 and 1.001 do not match.
    return difference <= std::numeric_limits<float>::min()
           || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

void RadioRow::sync (float plainValue)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (valuesMatch (items[i].value, plainValue), juce::dontSendNotification);
}

void RadioRow::resized()
{
    if (buttons.empty())
        return;

    const auto n = static_cast<float> (buttons.size());
    // The width minus the gaps is split evenly. For example, 200 px with 4 segments gives (200 -
    // 12) / 4 = 47 px each.
    const auto segment = (static_cast<float> (getWidth()) - segmentGap * (n - 1.0f)) / n;

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto left = static_cast<float> (i) * (segment + segmentGap);
        // Both edges are rounded from float positions, so errors do not build up and the last
        // segment ends at the full width. With 47 px segments: x 0, 51, 102 and 153, the last
        // ending at 200.
        const auto x = juce::roundToInt (left);
        buttons[i]->setBounds (x, 0, juce::roundToInt (left + segment) - x, getHeight());
    }
}

//==============================================================================
std::vector<ParamMenu::Item> filterFamilyItems()
{
    // Built once on first call. The values are the indices 0 to 7, and the menu shows longer names
    // than the labels from filterFamilyNames.
    static const std::vector<ParamMenu::Item> items = []
    {
        const char* const names[familyCount] = { "Butterworth", "Linkwitz-Riley", "Chebyshev I", "Chebyshev II", "Elliptic (Cauer)", "Bessel (Thomson)", "Legendre (Optimum-L)", "Gaussian" };
        std::vector<ParamMenu::Item> list;

        for (int i = 0; i < familyCount; ++i)
            list.push_back ({ names[i], static_cast<float> (i) });

        return list;
    }();

    return items;
}

juce::String filterFamilyNames (float value)
{
    static const juce::StringArray names { "Butterworth", "Linkwitz-Riley", "Chebyshev I", "Chebyshev II", "Elliptic", "Bessel", "Legendre", "Gaussian" };
    // Rounded and clamped: 7.6 or 12 give Gaussian, and -1 gives Butterworth.
    return names[juce::jlimit (0, familyCount - 1, juce::roundToInt (value))];
}

std::vector<ParamMenu::Item> filterTypeItems (float filterType)
{
    std::vector<ParamMenu::Item> items;

    // Orders 2, 4, 6 and 8 give 12, 24, 36 and 48 dB/oct. For Linkwitz-Riley each entry adds its
    // order, as in "24 dB/oct  (LR4)".
    for (int order = lowestOrder; order <= highestOrder; order += 2)
    {
        auto text = juce::String (order * dbPerOctavePerOrder) + " dB/oct";

        if (isLinkwitzRiley (filterType))
            text << "  (LR" << order << ")";

        items.push_back ({ text, static_cast<float> (order) });
    }

    return items;
}

juce::String filterTypeText (float slope, float filterType)
{
    // The slope is rounded and clamped to 2 to 8, and odd orders pass through: 3 gives "18 dB", or
    // "LR3" for Linkwitz-Riley.
    const auto order = juce::jlimit (lowestOrder, highestOrder, juce::roundToInt (slope));

    if (isLinkwitzRiley (filterType))
        return "LR" + juce::String (order);

    return juce::String (order * dbPerOctavePerOrder) + " dB";
}
} // namespace mw::ui
