#pragma once

#include "ProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelo
{
/** The maker's about box: a card over the whole editor window, on a darkened backdrop, with the
    product's name, tagline, version and plug-in format, the maker wordmark, the product's info
    lines, a link to the maker's web page, a mail link for support and a close button.

    It closes on Escape or Return (without Shift, Ctrl or Alt), on its close button and on a click
    anywhere else on it; the links open their address and leave it open. It consumes every other
    key except those with the command key held, so undo and redo still reach the editor. Nothing
    on it takes the keyboard focus from the panel. Closing is always asynchronous: the owner's
    `onClose` deletes the panel, which must not happen inside the panel's own event handler.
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

    /** Opens a link's address; the system's browser or mail program unless replaced (tests). */
    std::function<void (const juce::URL&)> openUrl;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void parentSizeChanged() override;

    const mw::ui::ProductInfo& getInfo() const noexcept { return info; }
    juce::Rectangle<int> getCardBounds() const noexcept { return card; }

    /** The font of the links and the info lines. */
    static juce::Font getLinkFont();

private:
    /** A hyperlink that opens its address through the panel's `openUrl`. */
    class Link : public juce::HyperlinkButton
    {
    public:
        Link (AboutPanel& owner, const juce::String& linkText, const juce::URL& target);

        void clicked() override;
        void clicked (const juce::ModifierKeys&) override { clicked(); }

    private:
        AboutPanel& panel;
    };

    mw::ui::ProductInfo info;
    Colours colours;
    juce::String formatName;

public:
    juce::TextButton closeButton;
    Link webLink;
    Link mailLink;

private:
    juce::Rectangle<int> card;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace kelo
