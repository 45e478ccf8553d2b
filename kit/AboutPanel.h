#pragma once

#include "ProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelo
{
/** The maker's about box: a card over the whole editor window, on a darkened backdrop, with the
    product's name, tagline, version and plug-in format.

    It closes on Escape or Return (without Shift, Ctrl or Alt) and on a click anywhere; it consumes
    every other key except those with the command key held, so undo and redo still reach the editor.
    Closing is always asynchronous: the owner's `onClose` deletes the panel, which must not happen
    inside the panel's own event handler.
*/
class AboutPanel : public juce::Component
{
public:
    struct Colours
    {
        juce::Colour cardFill;
        juce::Colour textColour;
        juce::Colour dimTextColour;
        /** The card outline and the upper separator line. */
        juce::Colour edgeColour;
        /** The lower separator line. */
        juce::Colour separatorColour;
        juce::Colour linkColour;
    };

    AboutPanel (mw::ui::ProductInfo&& info, juce::String formatName, Colours colours);
    ~AboutPanel() override;

    /** Asks for the panel to be closed: posts a call that runs `onClose` if the panel still exists. */
    void closeAsync();

    /** Set by the owner; deletes the panel. */
    std::function<void()> onClose;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void parentSizeChanged() override;

    const mw::ui::ProductInfo& getInfo() const noexcept { return info; }
    juce::Rectangle<int> getCardBounds() const noexcept { return card; }

private:
    mw::ui::ProductInfo info;
    Colours colours;
    juce::String formatName;
    juce::Rectangle<int> card;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace kelo
