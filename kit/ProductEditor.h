#pragma once

#include "AboutPanel.h"
#include "DefaultLookAndFeelScope.h"
#include "MurkwellLookAndFeel.h"
#include "ProductHost.h"
#include "ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mw::ui
{
/** The maker's editor frame, base of every product's plug-in editor.

    It hosts one fixed-size content component and scales it as a whole to the window width, so the
    window resizes with a locked aspect ratio between 75 % and a limit set by the display (counted
    in the display's pixels when a host scales the view for a HiDPI display). Every size
    the window settles at is a width within the limits and `heightForWidth` of it, the same whether
    the editor, its resizer corner or the host chose it; the VST3 view's size check answers a host
    with the size the editor will keep (the frame's constrainer gives it, see SizeConstrainer).
    The width is remembered in the processor's `ProductHost`, so a reopened editor comes back at the
    same size: a width the user chose, or one the editor showed at. A host's size before the window
    is on screen is not remembered, and a size too small for the editor in both directions (a
    window's first layout) is no size anyone chose: the editor goes back to the size it had. Nor is
    a width the limits forced: under a host scale or on a display that holds less, the editor shows
    the remembered width clamped, and returns to it in full when the limits allow it again.
    It owns the options menu, the about panel and the tooltip window (present exactly while the
    user's preference asks for tooltips), turns Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y into undo and redo,
    and every 33 ms asks the product to refresh its displays from the processor. The first editor
    of a process keeps the X errors of the framework's own connection away from the host's handler
    (kelo::host::keepOwnDisplayErrors).

    The product fills four hooks: `refreshFromProcessor`, `addProductMenuItems`,
    `handleProductMenuItem` and `getProductInfo`. Message thread only.
*/
class ProductEditor : public juce::AudioProcessorEditor, private juce::Timer, private juce::AsyncUpdater
{
public:
    /** Option menu ids of the frame; a product's own ids must avoid them. */
    enum MenuIds
    {
        aboutId = 5002,
        levelRangeBaseId = 5100, // + 3, 6, 12 or 24 dB
        useLevelRangeForAllId = 5200,
        windowScaleBaseId = 5600, // + index into the window scales
        fitToScreenId = 5699,
        showTooltipsId = 5800
    };

    /** How long the pointer rests on a control before its tip shows. */
    static constexpr int tooltipDelayMs = 700;
    static constexpr int refreshIntervalMs = 33;

    /** The default size is the content's size at 100 %; only its width and height are used. */
    ProductEditor (juce::AudioProcessor& processor, ProductHost& host, juce::Rectangle<int> defaultSize);
    ~ProductEditor() override;

    /** Installs the content (called once, right after construction) and the component under which
        the options menu opens; switches the analysis rings on, sizes the window from the width
        stored in the host and starts the refresh timer. */
    void setContent (std::unique_ptr<juce::Component> content, juce::Component* optionsMenuAnchor);

    //==============================================================================
    // Product hooks, in this order.

    /** Called first on every tick: pull meters, names and states from the processor here. */
    virtual void refreshFromProcessor() = 0;
    /** Appends the product's options-menu entries, after the band level range submenu. */
    virtual void addProductMenuItems (juce::PopupMenu& menu);
    /** The product's say on a menu result the frame does not take itself; true when handled. */
    virtual bool handleProductMenuItem (int id);
    /** The about panel's texts; called each time it opens. */
    virtual ProductInfo getProductInfo() = 0;

    //==============================================================================
    void showOptionsMenu();
    juce::PopupMenu buildOptionsMenu();
    void handleOptionsMenuResult (int id);
    /** The options menu's result handler: it holds the editor by a safe pointer and drops a result
        that arrives after the editor was deleted. */
    std::function<void (int)> makeOptionsMenuCallback();

    /** Opens the about panel over the whole window; nothing while it is open. */
    void showAbout();
    kelo::AboutPanel* getAboutPanel() const noexcept { return aboutPanel.get(); }

    /** Sets one parameter from a plain value as one complete host gesture (one undo step); an ID the
        parameter tree does not hold does nothing. */
    void setParameterValue (const juce::String& parameterID, float plainValue);

    //==============================================================================
    void setWindowScale (float scale);
    int getMaximumWidth() const;
    bool canUseScale (float scale) const;
    void updateResizeLimits();
    int clampWidth (int width) const;
    int heightForWidth (int width) const;
    /** The width whose content height is nearest to this height, before any limits. */
    int widthForHeight (int height) const;

    /** The largest width for a display's user area (the area without task bars), or for no display.
        A host that scales the editor's view (the VST3 content scale) shows each of its pixels as
        hostScale of the display's, so the window's share of the area is divided by it. */
    static int maximumWidthForUserArea (const juce::Rectangle<int>* userArea, int defaultWidth, int defaultHeight, float hostScale = 1.0f);

    /** Creates or removes the tooltip window to match the user's preference. */
    void updateTooltipWindow();
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }

    juce::Component* getContent() const noexcept { return content.get(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** A host's new scale of the editor's view: the size limits follow it, as the display then holds
        fewer of the editor's pixels. */
    void setScaleFactor (float newScale) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    /** Sizes the window the frame's way: the width within the size limits and the height
        `heightForWidth` of it; a drag of the top or bottom edge alone sizes it by the height.

        It answers the resizer corner, and the VST3 view's size check: the plug-in's VST3 client
        hands the host's proposed size to checkBounds with the sides that the proposal changes as
        the stretched ones (cmake/QuillmontVst3Client.cmake), so a host that applies the answer
        gives the editor a size it keeps. It states no fixed aspect ratio, which the framework
        would turn into heights computed in single precision and rounded up. */
    class SizeConstrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        explicit SizeConstrainer (const ProductEditor& owner) :
            editor (owner)
        {
        }

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;

    private:
        const ProductEditor& editor;
    };

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void setScopeFeeds (bool on);

    /** Whether the editor keeps this size as it is: a width within the limits, heightForWidth of it. */
    bool keepsSize (juce::Rectangle<int> size) const;
    /** The size the editor takes for a size a host gave it that it does not keep. */
    juce::Rectangle<int> sizeForHostSize (juce::Rectangle<int> size);
    /** Remembers the width in the host while the editor is on screen at a size it keeps, unless it
        is the remembered width clamped to the limits. */
    void rememberShownWidth();

    ProductHost& host;
    int defaultWidth, defaultHeight;
    SizeConstrainer sizeConstrainer { *this };
    // The size the editor last kept: which sides a host's size changes are judged against it, and
    // a size too small for the editor goes back to it.
    juce::Rectangle<int> keptSize;
    // The sizes a host gave, and the editor answered, for the side the editor did not let lead (the
    // height while the width led, the width while the height led): the host repeating one of them
    // is no drag of that side. Emptied when that side leads; a drag adds at most two entries per
    // host size.
    juce::SortedSet<int> heldWidths, heldHeights;
    // From a new host scale until the editor has taken the remembered width under it: the sizes
    // the editor passes through meanwhile are not remembered.
    bool followingScaleChange = false;
    juce::Component* optionsMenuAnchor = nullptr;
    std::shared_ptr<DefaultLookAndFeelScope> sharedDefaultLookAndFeel;
    MurkwellLookAndFeel ownLookAndFeel;
    std::unique_ptr<juce::Component> content;
    std::unique_ptr<kelo::AboutPanel> aboutPanel;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductEditor)
};
} // namespace mw::ui
