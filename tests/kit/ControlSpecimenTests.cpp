/*
 * Builds one board with every look of the click controls and the stereo radar, each with a
 * caption, then snapshots it. ControlBoard's constructor sets the processor parameters that drive
 * the looks, creates ParamToggles in six styles off and on, four Segmented variants, three
 * LockButtons and compact and normal radars for three bands, and owns them all in public vectors.
 * The test checks that each control painted something other than the background inside its bounds
 * and that the locked button shows its amber glyph. It then writes the board as a PNG and reads it
 * back.
 */
#include "DrawingHelpers.h"
#include "ImageTestHelpers.h"
#include "KitTestSupport.h"
#include "LockButton.h"
#include "Palette.h"
#include "ParamToggle.h"
#include "ScreenshotSupport.h"
#include "Segmented.h"
#include "StereoRadar.h"
#include "Typefaces.h"

#include <gtest/gtest.h>

using mw::ui::Palette;
namespace ids = qm::ParameterIds;

namespace
{
/** Every look of the click controls and the radar on one board, each with a caption. */
class ControlBoard : public juce::Component
{
public:
    // param dereferences getParameter's result unchecked, so every id used below must exist in the
    // processor's tree.
    explicit ControlBoard (QuillmontAudioProcessor& processor)
    {
        auto& tree = processor.getValueTreeState();
        const auto param = [&tree] (const char* id) -> juce::RangedAudioParameter&
        { return *tree.getParameter (id); };

        // Every "on" toggle shares one parameter that is on, every "off" toggle one that is off.
        auto& onParameter = param (ids::solo[0]);
        // Solo 1 is set on and solo 2 off, so every toggle bound to one of them draws the same on
        // or off state.
        auto& offParameter = param (ids::solo[1]);
        onParameter.setValueNotifyingHost (1.0f);
        offParameter.setValueNotifyingHost (0.0f);

        // One toggle style: the style number ParamToggle takes, its text, its width and its
        // colour.
        struct ToggleLook
        {
            int style;
            const char* text;
            int width;
            juce::Colour colour;
        };

        const ToggleLook looks[] { { 0, "S", 24, Palette::amber },
                                   { 1, "SPREAD", 96, Palette::cyan },
                                   { 2, "LIMIT", 84, Palette::accent },
                                   { 3, "LINK", 84, Palette::cyan },
                                   { 4, "", 34, Palette::cyan },
                                   { 5, "Off", 64, Palette::cyan } };

        // Rows begin at y 40 and step 34 px, so the sixth row ends at 40 + 5 * 34 + 22 = 232,
        // above the segmented row at 260.
        int y = 40;
        for (const auto& look : looks)
        {
            int x = 150;
            // Each style is drawn off and then on, x advancing by width plus a 24 px gap; style 1,
            // for example, puts off at 150 and on at 270.
            for (const auto on : { false, true })
            {
                addToggle (on ? onParameter : offParameter, look.style, look.text, look.colour, { x, y, look.width, 22 }, false);
                x += look.width + 24;
            }

            // Only style 2 gets a third copy, on and in alert, which fills the "on with alert"
            // column; for width 84 it lands at x 366.
            if (look.style == 2)
                addToggle (onParameter, look.style, look.text, look.colour, { x, y, look.width, 22 }, true);

            captions.push_back ({ "style " + juce::String (look.style), { 20, y, 120, 22 } });
            y += 34;
        }

        // Segmented choices: normal, read-only, muted and a column.
        param (ids::crossoverHQ).setValueNotifyingHost (1.0f);
        // Both labels are shown; the parameter was set to its top normalized value just above.
        const juce::StringArray quality { "STD", "HQ" };
        const juce::Rectangle<int> segmentSlots[] { { 150, 260, 150, 20 }, { 330, 260, 150, 20 }, { 510, 260, 150, 20 }, { 690, 250, 40, 44 } };

        // i picks the variant: 0 normal, 1 read-only, 2 muted, 3 vertical, the last in the 40 by
        // 44 column slot.
        for (int i = 0; i < 4; ++i)
        {
            auto choice = std::make_unique<mw::ui::Segmented> (param (ids::crossoverHQ), quality, Palette::cyan, "Crossover quality");
            choice->readOnly = i == 1;
            choice->muted = i == 2;
            choice->vertical = i == 3;
            choice->setBounds (segmentSlots[i]);
            addAndMakeVisible (*choice);
            segmented.push_back (std::move (choice));
        }

        captions.push_back ({ "segmented", { 20, 259, 120, 22 } });
        captions.push_back ({ "normal  /  read-only  /  muted  /  column", { 150, 283, 520, 14 } });

        // Lock buttons: unlocked, unlocked on a fill, locked.
        for (int i = 0; i < 3; ++i)
        {
            // Each button's isLocked always returns the fixed value chosen here, and
            // updateLockState is called after the callback is set so the button reads it.
            auto lock = std::make_unique<mw::ui::LockButton> ("Input");
            const auto locked = i == 2;
            lock->isLocked = [locked]
            { return locked; };
            lock->updateLockState();

            // Only the middle button gets the fill, to show the unlocked look on a filled
            // background.
            if (i == 1)
                lock->unlockedFill = Palette::buttonFill;

            // The three buttons sit at x 150, 190 and 230.
            lock->setBounds (150 + 40 * i, 312, 20, 18);
            addAndMakeVisible (*lock);
            locks.push_back (std::move (lock));
        }

        captions.push_back ({ "lock buttons", { 20, 310, 120, 22 } });

        // Radars of bands 1 to 3 at width and spread 0, 0.5 and 1: compact above, normal below.
        const float settings[] { 0.0f, 0.5f, 1.0f };

        // Band b gets settings[b] for both width and spread; convertTo0to1 maps the plain value to
        // the 0..1 range setValueNotifyingHost takes.
        for (int band = 0; band < 3; ++band)
        {
            auto& width = param (ids::width[band]);
            auto& spread = param (ids::spread[band]);
            width.setValueNotifyingHost (width.convertTo0to1 (settings[band]));
            spread.setValueNotifyingHost (spread.convertTo0to1 (settings[band]));

            // Compact radars are 120 by 70 at y 360, normal ones 188 by 118 at y 445; columns step
            // 210, so band 2 starts at x 570.
            for (const auto compact : { true, false })
            {
                auto radar = std::make_unique<mw::ui::StereoRadar> (width, spread, band);
                radar->compact = compact;
                radar->setBounds (compact ? juce::Rectangle<int> (150 + 210 * band, 360, 120, 70) : juce::Rectangle<int> (150 + 210 * band, 445, 188, 118));
                addAndMakeVisible (*radar);
                radars.push_back (std::move (radar));
            }

            // The caption sits under the normal radar, which ends at 445 + 118 = 563.
            captions.push_back ({ "width and spread " + juce::String (settings[band], 1), { 150 + 210 * band, 568, 188, 14 } });
        }

        captions.push_back ({ "radar compact", { 20, 384, 120, 22 } });
        captions.push_back ({ "radar normal", { 20, 493, 120, 22 } });
        captions.push_back ({ "off  /  on  /  on with alert", { 150, 12, 400, 16 } });

        // 900 by 600 holds the rightmost radar (570 + 188 = 758) and the last caption (ending at
        // 582).
        setSize (900, 600);
    }

    // Only the background and captions are painted here; the controls paint themselves as child
    // components.
    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::contentBackground);
        g.setColour (Palette::dimText);
        g.setFont (mw::ui::makeMonoFont (11.0f));

        for (const auto& caption : captions)
            g.drawText (caption.text, caption.area, juce::Justification::centredLeft, false);
    }

    // Public so that the test can reach each control's bounds; the vectors own the children.
    std::vector<std::unique_ptr<mw::ui::ParamToggle>> toggles;
    std::vector<std::unique_ptr<mw::ui::Segmented>> segmented;
    std::vector<std::unique_ptr<mw::ui::LockButton>> locks;
    std::vector<std::unique_ptr<mw::ui::StereoRadar>> radars;

private:
    // The same text is passed for both labels, and every toggle gets the same second and on texts.
    void addToggle (juce::RangedAudioParameter& parameter, int style, const char* text, juce::Colour colour, juce::Rectangle<int> bounds, bool alert)
    {
        auto toggle = std::make_unique<mw::ui::ParamToggle> (parameter, text, text, style, colour);
        toggle->secondText = "2x";
        toggle->onText = "On";
        toggle->alert = alert;
        toggle->setBounds (bounds);
        addAndMakeVisible (*toggle);
        toggles.push_back (std::move (toggle));
    }

    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> area;
    };

    std::vector<Caption> captions;
};

using ControlSpecimen = kittest::ProcessorFixture;

// A small board at scale 1 so snapshot pixels line up with component bounds.
TEST_F (ControlSpecimen, EveryLookDrawsAndTheBoardIsWritten)
{
    ControlBoard board (processor);
    const auto image = board.createComponentSnapshot (board.getLocalBounds(), true, 1.0f);

    // Each control left its mark: something other than the board's background inside its bounds.
    const auto drewSomething = [&image] (juce::Component& c)
    {
        // Bounds are relative to the board, which is also the snapshot's coordinate space; the
        // scan stops at the first pixel that differs exactly from the background.
        const auto area = c.getBounds();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != Palette::contentBackground)
                    return true;
        return false;
    };

    for (auto& c : board.toggles)
        EXPECT_TRUE (drewSomething (*c)) << c->getName();
    for (auto& c : board.segmented)
        EXPECT_TRUE (drewSomething (*c));
    for (auto& c : board.locks)
        EXPECT_TRUE (drewSomething (*c));
    for (auto& c : board.radars)
        EXPECT_TRUE (drewSomething (*c));

    // The locked button is the third: its amber glyph shows.
    const auto lockArea = board.locks[2]->getBounds();
    // The ink colour the helper finds in the third lock's area must be clearly red, which the
    // unlocked glyphs do not need to be.
    EXPECT_GT (kittest::inkColour (image, lockArea).getRed(), 0x60);

    // Reading the file back checks that a decodable PNG of the board's size was written.
    const auto file = kittest::writeScreenshot (image, "kit-controls.png");
    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (reloaded.isValid());
    EXPECT_EQ (reloaded.getBounds(), image.getBounds());
}
} // namespace
