#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace mw::ui
{
/** A button that shows a parameter's current choice and, when clicked, opens a popup menu of the
    choices; picking an entry sets the parameter as one complete gesture.

    The entries are asked for every time the menu opens, so a list may depend on other parameters.
    The popup is asynchronous: a pick that arrives after the button was deleted does nothing.
    Message thread only.
*/
class ParamMenu : public juce::Button
{
public:
    struct Item
    {
        juce::String text;
        /** The plain parameter value that picking the entry sets. */
        float value = 0.0f;
    };

    ParamMenu (juce::RangedAudioParameter& parameter,
               std::function<juce::String (float)> display,
               std::function<std::vector<Item>()> itemProvider,
               juce::Colour accentColour,
               juce::String title);
    ~ParamMenu() override;

    /** Opens the popup at the button. Without an item provider (a programming error) it asserts and
        does nothing. */
    void showMenu();

    /** Refreshes the button text and the description screen readers hear from `currentValue`. */
    void updateText();

    /** The popup showMenu opens, with entry i carrying the id i + 1; `items` receives the entries. */
    juce::PopupMenu createMenu (std::vector<Item>& items) const;

    /** What a closed popup does with its result: 1 to the number of items sets that item's value as
        one complete gesture; 0 (dismissed), anything out of range and a deleted menu do nothing. */
    static void applyMenuResult (juce::Component::SafePointer<ParamMenu> menu, const std::vector<Item>& items, int result);

    /** Whether an entry of this value shows the tick while the parameter holds `current`: both
        round to the same whole number. */
    static bool isTicked (float itemValue, float current) noexcept;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;

    std::function<std::vector<Item>()> itemProvider;
    std::function<juce::String (float)> display;
    /** Outline when highlighted, and the chevron. */
    juce::Colour accentColour;
    /** When not empty, the popup opens with this section header. */
    juce::String sectionTitle;
    /** The plain value last received from the parameter. */
    float currentValue = 0.0f;

private:
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamMenu)
};

/** One segment of a radio row: lit while the row's parameter holds its value. */
class RadioRowButton : public juce::Button
{
public:
    RadioRowButton (const juce::String& label, juce::Colour colour, bool mono);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** The fill and outline while lit. */
    juce::Colour colour;
    /** Labels in the mono face. */
    bool mono = false;
};

/** A row of segment buttons bound to one parameter: the button whose value the parameter holds is
    lit, and a click on a button sets its value as one complete gesture. Segments share the width
    with gaps of about 4 px. Message thread only.
*/
class RadioRow : public juce::Component
{
public:
    struct Item
    {
        juce::String label;
        /** The plain parameter value the button stands for. */
        float value = 0.0f;
        /** Free for the owner (an id or a tag); the row never reads it. */
        juce::int64 tag = 0;
    };

    RadioRow (juce::RangedAudioParameter& parameter, std::vector<Item> items, juce::Colour colour, bool mono = false);
    ~RadioRow() override;

    /** Whether a button's value counts as the parameter's value: exact when either is not finite,
        else equal within the smallest normal float or within the float epsilon relative to the
        larger magnitude. */
    static bool valuesMatch (float a, float b) noexcept;

    RadioRowButton& getButton (int index) const { return *buttons[static_cast<size_t> (index)]; }

    void resized() override;

private:
    void sync (float plainValue);

    std::vector<Item> items;
    std::vector<std::unique_ptr<RadioRowButton>> buttons;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioRow)
};

//==============================================================================
// The sibling filter panel's choices: "Filter Type" picks the family (1 is Linkwitz-Riley), and a
// slope parameter holds the filter order 2 to 8.

/** The eight families with their long names, values 0 to 7. */
std::vector<ParamMenu::Item> filterFamilyItems();

/** The short family name of a "Filter Type" value (rounded, clamped to the eight families). */
juce::String filterFamilyNames (float value);

/** Slopes of order 2, 4, 6 and 8 as "12 dB/oct" to "48 dB/oct"; for Linkwitz-Riley each with its
    order, "12 dB/oct  (LR2)". `filterType` is the raw "Filter Type" value. */
std::vector<ParamMenu::Item> filterTypeItems (float filterType);

/** The slope button text: "LR" and the order for Linkwitz-Riley, else the dB per octave ("24 dB");
    the order is rounded and clamped to 2..8. */
juce::String filterTypeText (float slope, float filterType);
} // namespace mw::ui
