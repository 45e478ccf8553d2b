/*
 * Lays out the kit's frequency and value fields in one window, opens the text box of one field of
 * each kind, probes a few colours in a snapshot and writes a double-size PNG. FieldSpecimen owns
 * three FreqFields and seven ValueFields and places them in resized. The test sets parameter
 * values first, puts the specimen on the desktop, opens the two boxes and checks they are open and
 * showing. It then writes the file and closes both boxes before leaving the desktop. Without a
 * display the test is skipped.
 */
#include "FreqField.h"
#include "ImageTestHelpers.h"
#include "KitTestSupport.h"
#include "Palette.h"
#include "ValueField.h"

#include <gtest/gtest.h>

#include <cstdlib>

using mw::ui::Palette;

namespace
{
// Needs both a nonempty DISPLAY variable and a primary display reported by JUCE; with either
// missing the test is skipped.
bool hasDisplay()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0 && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** The kit's fields as the product lays them out: a boxed crossover field with its band markers,
    an unboxed one, a value field in each product format, and one field of each kind with its text
    box open. Shown in a real window so that the open boxes hold the keyboard focus. */
class FieldSpecimen : public juce::Component
{
public:
    explicit FieldSpecimen (QuillmontAudioProcessor& processor)
    {
        auto& tree = processor.getValueTreeState();
        const auto parameter = [&tree] (const char* id) -> juce::RangedAudioParameter&
        { return *tree.getParameter (id); };

        boxedFrequency = std::make_unique<mw::ui::FreqField> (parameter ("Freq 3"), "Crossover 2", juce::Justification::centred);
        boxedFrequency->boxed = true;
        boxedFrequency->leftMarkerColour = Palette::bandColours[1];
        boxedFrequency->rightMarkerColour = Palette::bandColours[2];

        plainFrequency = std::make_unique<mw::ui::FreqField> (parameter ("Freq 2"), "Crossover 1", juce::Justification::centredLeft);

        editedFrequency = std::make_unique<mw::ui::FreqField> (parameter ("Freq 4"), "Crossover 3", juce::Justification::centred);
        editedFrequency->boxed = true;
        editedFrequency->leftMarkerColour = Palette::bandColours[2];
        editedFrequency->rightMarkerColour = Palette::bandColours[3];

        // Appends a field and returns a raw pointer to it; growing the vector moves only the
        // unique_ptrs, so the pointer stays valid.
        const auto addValueField = [this, &parameter] (const char* id, mw::ui::ValueFormat format, const juce::String& label)
        {
            valueFields.push_back (std::make_unique<mw::ui::ValueField> (parameter (id), std::move (format), label, Palette::accent, id));
            return valueFields.back().get();
        };

        addValueField ("Master Gain (Pre)", mw::ui::decibelFormat(), {});
        addValueField ("Master Width", mw::ui::percentFormat(), {});
        addValueField ("Spread 1", mw::ui::percentOrMonoFormat(), {});
        addValueField ("Band Gain (Post) 1", mw::ui::levelDecibelFormat(), {});
        addValueField ("Source Mono Below", mw::ui::frequencyOrOffFormat (true), {});
        addValueField ("Mono Below", mw::ui::frequencyOrOffFormat (false), "MONO");
        // The seventh field, last in the vector, is the one whose text box is opened.
        editedValue = addValueField ("Width 2", mw::ui::percentFormat(), {});

        for (auto* field : { boxedFrequency.get(), plainFrequency.get(), editedFrequency.get() })
            addAndMakeVisible (*field);

        for (auto& field : valueFields)
            addAndMakeVisible (*field);

        // Setting the size from 0 by 0 runs resized, which needs every field created above.
        setSize (360, 130);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::contentBackground);
    }

    void resized() override
    {
        // The boxed fields take their preferred widths, the plain one a fixed 80 px.
        boxedFrequency->setBounds (16, 16, boxedFrequency->getPreferredWidth(), 18);
        plainFrequency->setBounds (130, 16, 80, 18);
        editedFrequency->setBounds (230, 16, editedFrequency->getPreferredWidth(), 18);

        // Value fields a little wider than under the control strip's knobs, four to a row.
        constexpr int columns = 4;
        // Column i % 4 and row i / 4: the seven fields fill x 16, 100, 184, 268 at y 56 and three
        // more at y 92, the last ending at 340 by 112, inside 360 by 130.
        for (size_t i = 0; i < valueFields.size(); ++i)
            valueFields[i]->setBounds (16 + static_cast<int> (i % columns) * 84, 56 + static_cast<int> (i / columns) * 36, 72, 20);
    }

    std::unique_ptr<mw::ui::FreqField> boxedFrequency;
    std::unique_ptr<mw::ui::FreqField> plainFrequency;
    std::unique_ptr<mw::ui::FreqField> editedFrequency;
    std::vector<std::unique_ptr<mw::ui::ValueField>> valueFields;
    // Non-owning; points into valueFields, which owns the field.
    mw::ui::ValueField* editedValue = nullptr;
};

using FieldScreenshot = kittest::ProcessorFixture;
} // namespace

TEST_F (FieldScreenshot, FieldsInEveryProductFormatWithOpenTextBoxes)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";

    // Values are set before the specimen is built, so each field shows them from the start.
    setPlainValue ("Master Gain (Pre)", -6.25f);
    setPlainValue ("Master Width", 0.85f);
    setPlainValue ("Spread 1", 0.0f);
    setPlainValue ("Band Gain (Post) 1", -120.0f);
    setPlainValue ("Width 2", 0.4f);

    FieldSpecimen specimen (processor);
    // A real window, brought to the front with focus, so that the opened boxes can hold the
    // keyboard focus.
    specimen.addToDesktop (0);
    specimen.setVisible (true);
    specimen.toFront (true);

    specimen.editedFrequency->showTextEditor();
    specimen.editedValue->showTextEditor();
    ASSERT_TRUE (specimen.editedFrequency->isTextEditorOpen());
    ASSERT_TRUE (specimen.editedValue->isTextEditorOpen());
    EXPECT_TRUE (specimen.editedValue->getTextEditor()->isShowing());

    // Snapshot at scale 1, so probes use the fields' bounds directly.
    const auto image = specimen.createComponentSnapshot (specimen.getLocalBounds());

    // Probes: both markers of the boxed field in their band colours, the open boxes covering their
    // fields, and the field box colours where no text falls.
    const auto boxed = specimen.boxedFrequency->getBounds();
    // The markers are probed 6 px in from the left edge and 7 px in from the right on the centre
    // row, with a loose tolerance for edge blending.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (boxed.getX() + 6, boxed.getCentreY()), Palette::bandColours[1], 48));
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (boxed.getRight() - 7, boxed.getCentreY()), Palette::bandColours[2], 48));
    // The open box must cover its whole field.
    EXPECT_EQ (specimen.editedFrequency->getTextEditor()->getBounds(), specimen.editedFrequency->getLocalBounds());
    const auto firstValue = specimen.valueFields.front()->getBounds();
    // 3 px into the first value field's corner, where its text doesn't reach, only the field fill
    // shows.
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (firstValue.getX() + 3, firstValue.getY() + 3), Palette::fieldFill, 8));

    const auto folder = juce::File (QUILLMONT_SCREENSHOT_DIR);
    // The assertion stops the test when the folder can't be made; a folder that already exists
    // passes.
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("kit-fields.png");
    // Removing the old file first means a failed write can't leave an earlier screenshot in place.
    file.deleteFile();

    // Drawn again at twice the size, so that people can read the small mono text.
    constexpr float pngScale = 2.0f;
    // The PNG is drawn at twice the size from the component itself rather than scaled up from the
    // snapshot above.
    const auto scaled = specimen.createComponentSnapshot (specimen.getLocalBounds(), true, pngScale);
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (scaled, stream));

    // Both boxes are closed before the specimen leaves the desktop.
    specimen.editedFrequency->hideTextEditor (false);
    specimen.editedValue->hideTextEditor (false);
    specimen.removeFromDesktop();
}
