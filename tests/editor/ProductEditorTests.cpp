/*
 * Tests the product editor as a host would create it from the processor. It covers the editor's
 * size and content, the product entries in its options menu, its about information, and how
 * opening and closing it switches the processor's analysis feeds. The fixture registers the editor
 * type before anything is made, then opens editors through createEditor and takes them over as the
 * concrete type. Menu helpers walk the options menu by submenu name. The quality tests pick items
 * by id through handleProductMenuItem or the frame's handleOptionsMenuResult, then check parameter
 * values and undo steps.
 */
#include "EditorTestSupport.h"
#include "MessageLoop.h"
#include "QuillmontAudioProcessorEditor.h"
#include "QuillmontContent.h"

#include <gtest/gtest.h>

namespace
{
/** A processor as a host holds it, able to make its editor. */
class EditorFixture : public ::testing::Test
{
protected:
    // Registering in the constructor makes createEditor return this editor type in every test.
    EditorFixture() { QuillmontAudioProcessorEditor::installAsProcessorEditor(); }

    std::unique_ptr<QuillmontAudioProcessorEditor> openEditor()
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto* quillmontEditor = dynamic_cast<QuillmontAudioProcessorEditor*> (editor.get());

        if (quillmontEditor == nullptr)
            return {};

        // Ownership moves from the base-typed pointer to the concrete one without a double delete.
        // An editor of another type makes the function return null and is destroyed with the
        // original pointer.
        editor.release();
        return std::unique_ptr<QuillmontAudioProcessorEditor> (quillmontEditor);
    }

    QuillmontAudioProcessor processor;
};

/** The items of a submenu of a menu, found by the submenu's name. */
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked;
};

// Collects, in order, the items of every submenu with that name and fails the test if such a
// submenu is disabled; a name that is absent gives an empty list.
std::vector<MenuItem> itemsOfSubmenu (const juce::PopupMenu& menu, const juce::String& name)
{
    std::vector<MenuItem> items;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.text == name && item.subMenu != nullptr)
        {
            EXPECT_TRUE (item.isEnabled) << name;

            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                items.push_back ({ sub.getItem().itemID, sub.getItem().text, sub.getItem().isEnabled, sub.getItem().isTicked });
        }
    }

    return items;
}

// True when the input scope and the output scope each match their wanted state and all four meter
// feeds match the shared meters flag.
bool scopeAndMeterFeeds (QuillmontAudioProcessor& p, bool input, bool output, bool meters)
{
    return p.getInputScope().active == input && p.getOutputScope().active == output
           && p.getInputPeakMeter().active == meters && p.getOutputPeakMeter().active == meters
           && p.getCorrelation().active == meters && p.getStereoScope().active == meters;
}
} // namespace

TEST_F (EditorFixture, ProcessorMakesThisEditor)
{
    EXPECT_TRUE (processor.hasEditor());
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getQuillmontContent(), nullptr);
    EXPECT_EQ (editor->getContent(), editor->getQuillmontContent());
    EXPECT_EQ (editor->getWidth(), 1040);
    EXPECT_EQ (editor->getHeight(), 426);
    EXPECT_EQ (editor->getQuillmontContent()->getBounds(), juce::Rectangle<int> (0, 0, 1040, 426));
}

TEST_F (EditorFixture, QualityEntriesTickTheActiveModeAndShowTheLatency)
{
    struct Row
    {
        double sampleRate; // 0: not prepared
        float crossoverHQ, spreadHQ;
        const char* linearPhaseText;
    };

    // The linear-phase crossover shows 52 ms of latency at 44.1 and 88.2 kHz and 48 ms at every
    // other rate, including unprepared. The spread entry stays at 5 ms throughout.
    for (const auto& row : { Row { 0.0, 0.0f, 0.0f, "Linear phase (48 ms latency)" },
                             Row { 44100.0, 1.0f, 0.0f, "Linear phase (52 ms latency)" },
                             Row { 48000.0, 0.0f, 1.0f, "Linear phase (48 ms latency)" },
                             Row { 88200.0, 1.0f, 1.0f, "Linear phase (52 ms latency)" },
                             Row { 96000.0, 0.0f, 0.0f, "Linear phase (48 ms latency)" },
                             Row { 192000.0, 1.0f, 0.0f, "Linear phase (48 ms latency)" } })
    {
        QuillmontAudioProcessor fresh;

        if (row.sampleRate > 0.0)
            qmtest::prepare (fresh, row.sampleRate);

        qmtest::setParameter (fresh, "Crossover HQ", row.crossoverHQ);
        qmtest::setParameter (fresh, "Spread HQ", row.spreadHQ);

        QuillmontAudioProcessorEditor editor (fresh);
        const auto menu = editor.buildOptionsMenu();
        const auto crossover = itemsOfSubmenu (menu, "Crossover quality");
        const auto spread = itemsOfSubmenu (menu, "Spread quality");

        ASSERT_EQ (crossover.size(), 2u);
        ASSERT_EQ (spread.size(), 2u);
        const auto label = juce::String (row.sampleRate) + " Hz";

        EXPECT_EQ (crossover[0].id, 5300);
        EXPECT_EQ (crossover[0].text, "Standard (no latency)");
        EXPECT_EQ (crossover[1].id, 5301);
        EXPECT_EQ (crossover[1].text, row.linearPhaseText) << label;
        EXPECT_EQ (spread[0].id, 5500);
        EXPECT_EQ (spread[0].text, "Standard (no latency)");
        EXPECT_EQ (spread[1].id, 5501);
        EXPECT_EQ (spread[1].text, "High quality (5 ms latency)");

        // A parameter counts as on at 0.5 or above, and exactly one item in each submenu is
        // ticked.
        const auto crossoverOn = row.crossoverHQ >= 0.5f, spreadOn = row.spreadHQ >= 0.5f;
        EXPECT_EQ (crossover[0].ticked, ! crossoverOn) << label;
        EXPECT_EQ (crossover[1].ticked, crossoverOn) << label;
        EXPECT_EQ (spread[0].ticked, ! spreadOn) << label;
        EXPECT_EQ (spread[1].ticked, spreadOn) << label;

        for (const auto& item : crossover)
            EXPECT_TRUE (item.enabled);

        for (const auto& item : spread)
            EXPECT_TRUE (item.enabled);
    }
}

TEST_F (EditorFixture, QualityEntriesStandBetweenLevelRangeAndWindowSize)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);

    juce::StringArray topLevel;
    const auto menu = editor->buildOptionsMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().subMenu != nullptr)
            topLevel.add (it.getItem().text);

    // Only submenus are listed; the two quality submenus sit between band level range and window
    // size.
    EXPECT_EQ (topLevel.joinIntoString ("|"), "Band level range|Crossover quality|Spread quality|Window size");
}

TEST_F (EditorFixture, ChoosingAQualityIsOneUndoStepWhenItChangesTheValue)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    auto& history = processor.getEditHistory();
    history.clear();
    auto& tree = processor.getValueTreeState();

    struct Row
    {
        int id;
        const char* parameter;
        float expected;
        size_t undoSteps; // after this row
    };

    // Choosing the already active 5301 again adds no undo step, while each real change adds
    // exactly one.
    for (const auto& row : { Row { 5301, "Crossover HQ", 1.0f, 1 },
                             Row { 5301, "Crossover HQ", 1.0f, 1 }, // already active: no step
                             Row { 5501, "Spread HQ", 1.0f, 2 },
                             Row { 5300, "Crossover HQ", 0.0f, 3 },
                             Row { 5500, "Spread HQ", 0.0f, 4 } })
    {
        EXPECT_TRUE (editor->handleProductMenuItem (row.id));
        EXPECT_EQ (tree.getRawParameterValue (row.parameter)->load(), row.expected) << row.id;
        EXPECT_EQ (history.getUndoCount(), row.undoSteps) << row.id;
    }

    // Other ids belong to the frame: the product leaves every parameter alone.
    juce::MemoryBlock before, after;
    processor.getPresetState (before);

    // Ids next to the product's four, and others, are refused; comparing the preset state before
    // and after shows that no parameter moved.
    for (const int id : { 0, 5002, 5106, 5302, 5499, 5502, 5601, 5800 })
        EXPECT_FALSE (editor->handleProductMenuItem (id)) << id;

    processor.getPresetState (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (history.getUndoCount(), 4u);

    // Through the frame's own dispatch, as when the user picks the item.
    editor->handleOptionsMenuResult (5301);
    EXPECT_EQ (tree.getRawParameterValue ("Crossover HQ")->load(), 1.0f);
    // The frame passes 5301 on to the product. Crossover HQ was 0 after the row for 5300, so this
    // is a change and makes a fifth step.
    EXPECT_EQ (history.getUndoCount(), 5u);
}

TEST_F (EditorFixture, ProductInfo)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    const auto info = editor->getProductInfo();

    EXPECT_EQ (info.name, "Quillmont");
    EXPECT_EQ (info.tagline, "Multiband Stereo Widener");
    EXPECT_TRUE (info.version.isEmpty());
    ASSERT_GE (info.lines.size(), 2u);
    EXPECT_EQ (info.lines[0].text, "Four-band stereo width and spread, from the Murkwell family.");
    EXPECT_FALSE (info.lines[0].dim);
    EXPECT_TRUE (info.lines[1].text.isEmpty());
    EXPECT_TRUE (info.webUrl.startsWith ("https://"));
    EXPECT_TRUE (info.webUrl.endsWith (info.webLabel));
    EXPECT_TRUE (info.supportAddress.contains ("@"));
    EXPECT_EQ (info.holder, "Kelo Vanta");
}

TEST_F (EditorFixture, FeedsFollowEditorsOpeningAndClosing)
{
    // With no editor open, every feed is off.
    EXPECT_TRUE (scopeAndMeterFeeds (processor, false, false, false));

    for (int round = 0; round < 2; ++round)
    {
        auto editor = openEditor();
        ASSERT_NE (editor, nullptr);
        // Only the input analysis ring feeds the editor; the content runs the meters.
        EXPECT_TRUE (scopeAndMeterFeeds (processor, true, false, true)) << "editor " << round + 1;

        editor.reset();
        EXPECT_TRUE (scopeAndMeterFeeds (processor, false, false, false)) << "after editor " << round + 1;
        // Closing an editor also leaves the edit history's onChange empty.
        EXPECT_FALSE (static_cast<bool> (processor.getEditHistory().onChange));
    }
}

TEST_F (EditorFixture, TickRefreshesTheContent)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    auto& meter = processor.getInputPeakMeter();
    // A 0.5 peak is about -6.02 dB; the frame's tick reads it and resets it to zero.
    meter.peakLeft = 0.5f;

    // The frame's tick takes the peak; a loaded machine may deliver the first tick late.
    EXPECT_TRUE (testsupport::runMessageLoopUntil ([&meter]
                                                   { return meter.peakLeft.load() == 0.0f; }));
    // The bar rose to -6 dB on the tick that took the peak and falls from there.
    const auto level = editor->getQuillmontContent()->controlStrip.inputMeter.getLeftLevel();
    // At -6.02 dB the bar starts just below -6, and staying above -12 shows it has not fallen far
    // since.
    EXPECT_LE (level, -6.0f);
    EXPECT_GT (level, -12.0f);
}

TEST_F (EditorFixture, WordmarkOpensTheAboutPanel)
{
    auto editor = openEditor();
    ASSERT_NE (editor, nullptr);
    auto* content = editor->getQuillmontContent();
    // The editor sets the content's about callback, and calling it creates the about panel.
    ASSERT_TRUE (static_cast<bool> (content->aboutCallback));

    content->aboutCallback();
    EXPECT_NE (editor->getAboutPanel(), nullptr);
}
