#pragma once

#include "KitTestSupport.h"
#include "Knob.h"
#include "LevelViewPreferences.h"
#include "Palette.h"
#include "ProductEditor.h"

#include <array>

namespace kittest
{
/** Shows `window` on the display at a fixed place with the keyboard focus, as a host's editor
    window would have it (a menu of a process without the focus closes itself). False where the
    window got no peer.
*/
inline bool showInWindow (juce::Component& window)
{
    window.setTopLeftPosition (100, 100);
    window.addToDesktop (0);
    window.setVisible (true);

    if (window.getPeer() == nullptr)
        return false;

    window.toFront (true);
    EXPECT_TRUE (testsupport::waitUntilForegroundProcess()) << "the window never got the keyboard focus";
    return true;
}

/** A small content for the frame: the Options button and four knobs, laid out in the fixed
    1040 by 426 coordinates the frame scales. */
class TestContent : public juce::Component
{
public:
    explicit TestContent (QuillmontAudioProcessor& processor)
    {
        auto& tree = processor.getValueTreeState();
        const std::array<const char*, 4> ids { "Master Width", "Spread Amount", "Master Gain (Pre)", "MasterGain (Post)" };
        const std::array<bool, 4> bipolar { false, false, true, true };

        for (size_t i = 0; i < ids.size(); ++i)
        {
            knobs[i] = std::make_unique<mw::ui::Knob> (*tree.getParameter (ids[i]), ids[i], mw::ui::Palette::bandColours[i], bipolar[i]);
            knobs[i]->ringAlpha = 0.16f;
            knobs[i]->setTooltip (juce::String ("Tip for ") + ids[i]);
            addAndMakeVisible (*knobs[i]);
        }

        options.setTooltip ("Options");
        addAndMakeVisible (options);
    }

    void paint (juce::Graphics& g) override { g.fillAll (mw::ui::Palette::contentBackground); }

    void resized() override
    {
        options.setBounds (950, 12, 78, 26);

        // Four 80-pixel knobs, 200 pixels apart, centred in the content.
        for (size_t i = 0; i < knobs.size(); ++i)
            knobs[i]->setBounds (180 + 200 * static_cast<int> (i), 173, 80, 80);
    }

    juce::TextButton options { "Options" };
    std::array<std::unique_ptr<mw::ui::Knob>, 4> knobs;
};

/** A product editor on the frame with the test content; counts its refresh hook and the product
    menu items it was asked to handle. */
class TestEditor : public mw::ui::ProductEditor
{
public:
    /** An id of the product's own, between the frame's ranges. */
    static constexpr int productItemId = 5300;

    explicit TestEditor (QuillmontAudioProcessor& processorToEdit) :
        ProductEditor (processorToEdit, processorToEdit, { 0, 0, 1040, 426 })
    {
        auto newContent = std::make_unique<TestContent> (processorToEdit);
        testContent = newContent.get();
        testContent->options.onClick = [this]
        { showOptionsMenu(); };
        setContent (std::move (newContent), &testContent->options);
    }

    void refreshFromProcessor() override { ++refreshes; }

    void addProductMenuItems (juce::PopupMenu& menu) override
    {
        menu.addSeparator();
        menu.addItem (productItemId, "Product item");
    }

    bool handleProductMenuItem (int id) override
    {
        if (id != productItemId)
            return false;

        ++productItemsHandled;
        return true;
    }

    mw::ui::ProductInfo getProductInfo() override
    {
        mw::ui::ProductInfo info;
        info.name = "Quillmont";
        info.tagline = "Multiband Stereo Widener";
        info.lines = { { "A line", false }, { "", false }, { "A dim line", true } };
        return info;
    }

    TestContent* testContent = nullptr;
    int refreshes = 0;
    int productItemsHandled = 0;
};

/** Restores the process-wide preferences that a test changes. */
class PreferencesGuard
{
public:
    explicit PreferencesGuard (LevelViewPreferences& prefs) :
        preferences (prefs),
        showTooltips (prefs.showTooltips),
        levelViewDb (prefs.levelViewDb)
    {
    }

    ~PreferencesGuard()
    {
        if (preferences.showTooltips != showTooltips)
            preferences.setShowTooltips (showTooltips);

        if (preferences.levelViewDb != levelViewDb && levelViewDb != 0)
            preferences.setLevelViewDb (levelViewDb);
    }

private:
    LevelViewPreferences& preferences;
    const bool showTooltips;
    const int levelViewDb;
};
} // namespace kittest
