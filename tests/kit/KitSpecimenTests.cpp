/*
 * Draws a 1000 by 680 specimen of the UI kit into an image and checks pixels at the places the
 * drawing recorded. The specimen holds each typeface, every palette colour as a swatch, two tinted
 * cards on drop shadows, value arcs with knob caps, lock glyphs and the wordmark. drawKitSpecimen
 * both paints and returns a SpecimenLayout, so the test probes exactly where things were put
 * rather than recomputing coordinates. paletteEntries feeds both the swatch drawing and the swatch
 * check, so they stay in step index for index. The image is then written as a PNG to the
 * QUILLMONT_KIT_SPECIMEN_FILE path and reloaded to confirm the file round-trips.
 */
#include "DrawingHelpers.h"
#include "ImageTestHelpers.h"
#include "MakerWordmark.h"
#include "Palette.h"
#include "Typefaces.h"

#include <gtest/gtest.h>

using mw::ui::Palette;

namespace
{
// The height leaves room under the cards, whose bottom is at 640, for the check 24 pixels below
// them at y 664.
constexpr int specimenWidth = 1000;
constexpr int specimenHeight = 680;

// Pairs a colour with the label drawn under its swatch, which also goes into failure messages.
struct NamedColour
{
    const char* name;
    juce::Colour colour;
};

// Built once on the first call and returned by reference, so the drawing and the test index the
// same vector. Its 37 entries fill five swatch rows of eight, the last row holding five.
const std::vector<NamedColour>& paletteEntries()
{
    // The order here fixes each swatch's place: entry i goes to column i % 8 and row i / 8.
    static const std::vector<NamedColour> entries {
        { "windowBackground", Palette::windowBackground },
        { "fieldFill", Palette::fieldFill },
        { "editorFill", Palette::editorFill },
        { "contentBackground", Palette::contentBackground },
        { "cardBase", Palette::cardBase },
        { "buttonFill", Palette::buttonFill },
        { "headerLine", Palette::headerLine },
        { "fieldOutline", Palette::fieldOutline },
        { "popupOutline", Palette::popupOutline },
        { "segmentOutline", Palette::segmentOutline },
        { "separator", Palette::separator },
        { "outline", Palette::outline },
        { "mutedText", Palette::mutedText },
        { "dimText", Palette::dimText },
        { "labelText", Palette::labelText },
        { "lightGrey", Palette::lightGrey },
        { "buttonOn", Palette::buttonOn },
        { "brightText", Palette::brightText },
        { "focus", Palette::focus },
        { "accent", Palette::accent },
        { "cyan", Palette::cyan },
        { "steelBlue", Palette::steelBlue },
        { "amber", Palette::amber },
        { "red", Palette::red },
        { "meterRed", Palette::meterRed },
        { "ledGreen", Palette::ledGreen },
        { "warningOrange", Palette::warningOrange },
        { "bandColours[0]", Palette::bandColours[0] },
        { "bandColours[1]", Palette::bandColours[1] },
        { "bandColours[2]", Palette::bandColours[2] },
        { "bandColours[3]", Palette::bandColours[3] },
        { "wordmarkTop", Palette::wordmarkTop },
        { "wordmarkBottom", Palette::wordmarkBottom },
        { "violet", Palette::violet },
        { "green", Palette::green },
        { "sky", Palette::sky },
        { "pink", Palette::pink },
    };
    return entries;
}

/** Where the specimen put each thing, for the pixel checks. */
struct SpecimenLayout
{
    // The sample-text part of each typeface line, right of the 140-pixel role label, so the
    // bright-text check never sees the dim label.
    std::vector<juce::Rectangle<int>> typefaceLines;
    // One filled rectangle per palette entry, at the same index as paletteEntries.
    std::vector<juce::Rectangle<int>> swatches;
    juce::Rectangle<float> bandCard, stripCard;
    // Only the middle knob, at 50 %, is recorded; the arc check probes around this centre.
    juce::Point<float> arcCentre;
    // arcEnd holds the angle the value arc stops at, not the end of the track.
    float arcRadius = 0.0f, arcStart = 0.0f, arcEnd = 0.0f;
    // closedLock and openLock are the two large glyphs; the small glyphs drawn beside them are not
    // recorded.
    juce::Rectangle<float> closedLock, openLock;
    juce::Rectangle<float> smallWordmark, largeWordmark;
};

// Knob arcs sweep 270 degrees, from 7:30 to 4:30 on the clock.
constexpr float arcStartAngle = -0.75f * juce::MathConstants<float>::pi;
// The sweep is 1.5 pi, and a value of 0.5 maps to angle 0, straight up.
constexpr float arcEndAngle = 0.75f * juce::MathConstants<float>::pi;

// Paints the sections top to bottom and fills in the layout as it goes; callers read pixels only
// after the Graphics is gone.
SpecimenLayout drawKitSpecimen (juce::Graphics& g)
{
    SpecimenLayout layout;
    auto& typefaces = *mw::ui::Typefaces::getInstance();
    const auto& wordmark = mw::ui::getWordmarkTypefaces();

    // Everything else is drawn over contentBackground, and the shadow checks measure darkness
    // against this same colour.
    g.fillAll (Palette::contentBackground);

    // Typefaces: one line each, labelled with its role.
    mw::ui::drawSectionTitle (g, "TYPEFACES", { 20.0f, 12.0f, 300.0f, 16.0f }, Palette::cyan);

    // A typeface pointer may be null; the line then reads "(missing)" instead of a name.
    struct Face
    {
        const char* role;
        juce::Typeface::Ptr typeface;
    };

    const Face faces[] { { "sans Regular", typefaces.sansRegular },
                         { "sans Medium", typefaces.sansMedium },
                         { "sans SemiBold", typefaces.sansSemiBold },
                         { "mono Regular", typefaces.monoRegular },
                         { "mono Medium", typefaces.monoMedium },
                         { "wordmark regular", wordmark.regular },
                         { "wordmark bold", wordmark.bold } };

    // Seven lines at a 26-pixel pitch from y 32 end at 32 + 6 * 26 + 24 = 212, just above the
    // palette title at 222.
    int y = 32;
    for (const auto& face : faces)
    {
        // 960 wide from x 20 ends at 980, inside the 1000-pixel image.
        const juce::Rectangle<int> line (20, y, 960, 24);
        g.setColour (Palette::dimText);
        g.setFont (mw::ui::makeMonoFont (12.0f));
        g.drawText (face.role, line.withWidth (130), juce::Justification::centredLeft, false);

        g.setColour (Palette::brightText);
        g.setFont (mw::ui::makeFontFromTypeface (face.typeface, 18.0f));
        const auto name = face.typeface != nullptr ? face.typeface->getName() + " " + face.typeface->getStyle() : juce::String ("(missing)");
        // The sample mixes capitals, units, signs and all ten digits so every face shows the
        // glyphs the UI uses.
        g.drawText (name + "  BAND 3 WIDTH  Spread 42 %  1.20 kHz  -6.3 dB  0123456789", line.withTrimmedLeft (140), juce::Justification::centredLeft, false);

        // Only the part right of the label is recorded, where text is in brightText.
        layout.typefaceLines.push_back (line.withTrimmedLeft (140));
        y += 26;
    }

    // The palette: a swatch per colour with its name.
    mw::ui::drawSectionTitle (g, "PALETTE", { 20.0f, 222.0f, 300.0f, 16.0f }, Palette::cyan);

    // A 120-pixel pitch with 112-pixel swatches leaves an 8-pixel gap; eight columns span 20 + 7 *
    // 120 + 112 = 972. The 40-pixel row pitch leaves room for the 14-pixel name one pixel below
    // each 22-pixel swatch.
    constexpr int swatchesPerRow = 8;
    constexpr int swatchWidth = 112;
    constexpr int swatchPitchX = 120;
    constexpr int swatchHeight = 22;
    constexpr int swatchPitchY = 40;
    const auto& entries = paletteEntries();

    for (size_t index = 0; index < entries.size(); ++index)
    {
        // Example: index 20 gives column 4 and row 2, so the swatch sits at x 20 + 480 = 500, y
        // 242 + 80 = 322.
        const auto column = static_cast<int> (index) % swatchesPerRow;
        const auto row = static_cast<int> (index) / swatchesPerRow;
        const juce::Rectangle<int> swatch (20 + column * swatchPitchX, 242 + row * swatchPitchY, swatchWidth, swatchHeight);

        // The outline is drawn one pixel outside, then the fill covers the swatch itself, so the
        // centre pixel is the exact palette colour.
        g.setColour (Palette::fieldOutline);
        g.drawRect (swatch.expanded (1));
        g.setColour (entries[index].colour);
        g.fillRect (swatch);
        g.setColour (Palette::dimText);
        g.setFont (mw::ui::makeMonoFont (10.0f));
        g.drawText (entries[index].name, swatch.translated (0, swatchHeight + 1).withHeight (14), juce::Justification::centredLeft, false);

        layout.swatches.push_back (swatch);
    }

    // Cards: a band card and a control-strip card, each on its drop shadow.
    layout.bandCard = { 20.0f, 470.0f, 300.0f, 170.0f };
    // Both cards span y 470 to 640, side by side with a 30-pixel gap.
    layout.stripCard = { 350.0f, 470.0f, 300.0f, 170.0f };

    // The shadow goes down before the card so the card covers it and only the edges stay dark.
    mw::ui::drawDropShadow (g, layout.bandCard);
    // The test reads the first and last alpha here, 0.16 and 0.4, as the fill and top-line alpha;
    // its tuples must match these values.
    mw::ui::drawTintedCard (g, layout.bandCard, Palette::bandColours[1], 0.16f, 0.32f, 0.4f);
    mw::ui::drawSectionTitle (g, "LO-MID", layout.bandCard.reduced (14.0f, 0.0f).withHeight (30.0f).translated (0.0f, 6.0f), Palette::bandColours[1]);

    mw::ui::drawDropShadow (g, layout.stripCard);
    mw::ui::drawTintedCard (g, layout.stripCard, Palette::cyan, 0.1f, 0.3f, 0.35f);
    mw::ui::drawSectionTitle (g, "STEREO", layout.stripCard.reduced (14.0f, 0.0f).withHeight (30.0f).translated (0.0f, 6.0f), Palette::cyan);

    // Value arcs with knob caps at five values in the band card.
    for (int step = 0; step < 5; ++step)
    {
        // Steps 0 to 4 give values 0, 0.25, 0.5, 0.75 and 1.
        const auto value = static_cast<float> (step) / 4.0f;
        // Linear map onto the sweep: value 0.5 gives -0.75 pi + 0.5 * 1.5 pi = 0, the top.
        const auto angle = arcStartAngle + value * (arcEndAngle - arcStartAngle);
        // Centres 55 pixels apart at x 60, 115, 170, 225 and 280, all at y 550.
        const juce::Point<float> centre (layout.bandCard.getX() + 40.0f + static_cast<float> (step) * 55.0f, layout.bandCard.getY() + 80.0f);
        const auto radius = 20.0f;

        g.setColour (Palette::outline);
        // The full track in the outline colour goes down first; the value arc is then stroked over
        // its start.
        g.strokePath (mw::ui::makeArcPath (centre.x, centre.y, radius, arcStartAngle, arcEndAngle),
                      juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        mw::ui::drawValueArc (g, centre.x, centre.y, radius, arcStartAngle, angle, Palette::bandColours[1], 3.0f, 1.0f);
        // The 28-pixel cap reaches radius 14, inside the arc stroke at radius 20, so the arc stays
        // visible around it.
        mw::ui::drawKnobCap (g, juce::Rectangle<float> (28.0f, 28.0f).withCentre (centre), angle, true, 2.0f, 0.08f, 0.28f);

        g.setColour (Palette::brightText);
        g.setFont (mw::ui::makeSansFont (12.0f, mw::ui::sansMediumWeight));
        g.drawText (juce::String (juce::roundToInt (value * 100.0f)) + " %",
                    juce::Rectangle<float> (50.0f, 16.0f).withCentre (centre.translated (0.0f, 36.0f)),
                    juce::Justification::centred,
                    false);

        // Step 2 is the 50 % knob, whose arc runs from the start angle to the top.
        if (step == 2)
        {
            layout.arcCentre = centre;
            layout.arcRadius = radius;
            layout.arcStart = arcStartAngle;
            layout.arcEnd = angle;
        }
    }

    // Lock glyphs, closed and open, in the strip card.
    layout.closedLock = { layout.stripCard.getX() + 30.0f, layout.stripCard.getY() + 50.0f, 48.0f, 56.0f };
    // The open lock sits 70 pixels right of the closed one, at the same height and size.
    layout.openLock = layout.closedLock.translated (70.0f, 0.0f);
    mw::ui::drawLockGlyph (g, layout.closedLock, true, Palette::accent);
    mw::ui::drawLockGlyph (g, layout.openLock, false, Palette::labelText);
    // The 14-pixel pair shows the glyphs at a small size; no check looks at them.
    mw::ui::drawLockGlyph (g, { layout.stripCard.getX() + 170.0f, layout.stripCard.getY() + 64.0f, 14.0f, 14.0f }, true, Palette::accent);
    mw::ui::drawLockGlyph (g, { layout.stripCard.getX() + 194.0f, layout.stripCard.getY() + 64.0f, 14.0f, 14.0f }, false, Palette::labelText);

    // The wordmark as the header and the about panel draw it.
    mw::ui::drawSectionTitle (g, "WORDMARK", { 690.0f, 470.0f, 200.0f, 16.0f }, Palette::cyan);
    // Two sizes and justifications of the wordmark; the test splits each box into a top and bottom
    // line by the height given here.
    layout.smallWordmark = { 690.0f, 500.0f, 80.0f, 26.0f };
    layout.largeWordmark = { 690.0f, 560.0f, 130.0f, 50.0f };
    mw::ui::drawMakerWordmark (g, layout.smallWordmark, 12.0f, juce::Justification::centredLeft);
    mw::ui::drawMakerWordmark (g, layout.largeWordmark, 20.0f, juce::Justification::centredRight);

    g.setColour (Palette::mutedText);
    g.setFont (mw::ui::makeMonoFont (10.0f));
    // Captions under each box state its height, size and justification.
    g.drawText ("height 12, 80 x 26, centred-left", layout.smallWordmark.translated (0.0f, 28.0f).withSize (280.0f, 14.0f), juce::Justification::centredLeft, false);
    g.drawText ("height 20, 130 x 50, centred-right", layout.largeWordmark.translated (0.0f, 52.0f).withSize (280.0f, 14.0f), juce::Justification::centredLeft, false);

    return layout;
}

/** The smallest channel distance between any pixel of the region and the colour. */
int closestDistance (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    // 255 is the largest channel difference, so an empty area returns 255 and fails any small
    // bound.
    int closest = 255;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            // A pixel's distance is its largest per-channel difference, alpha ignored; the result
            // is the smallest over the area.
            closest = std::min (closest,
                                std::max ({ std::abs (pixel.getRed() - colour.getRed()),
                                            std::abs (pixel.getGreen() - colour.getGreen()),
                                            std::abs (pixel.getBlue() - colour.getBlue()) }));
        }

    return closest;
}

// Positive when the pixel is darker than the background, which is how the shadow checks read a
// drop shadow.
float darknessBelowBackground (const juce::Image& image, int x, int y)
{
    return Palette::contentBackground.getPerceivedBrightness() - image.getPixelAt (x, y).getPerceivedBrightness();
}
} // namespace

TEST (KitSpecimen, RendersWithoutADisplayAndWritesAPng)
{
    // The image is 1000 by 680, the specimen's size.
    auto image = kittest::makeImage (specimenWidth, specimenHeight);
    SpecimenLayout layout;
    {
        // The inner block ends the Graphics so drawing is finished before any pixel is read.
        juce::Graphics g (image);
        layout = drawKitSpecimen (g);
    }

    // Every typeface line carries text in the bright text colour.
    for (const auto& line : layout.typefaceLines)
        EXPECT_LE (closestDistance (image, line, Palette::brightText), 4) << line.toString();

    // Swatches are exact.
    ASSERT_EQ (layout.swatches.size(), paletteEntries().size());
    // Swatch i must be exactly paletteEntries()[i] at its centre, which the outline never reaches.
    for (size_t index = 0; index < layout.swatches.size(); ++index)
        EXPECT_EQ (image.getPixelAt (layout.swatches[index].getCentreX(), layout.swatches[index].getCentreY()), paletteEntries()[index].colour)
            << paletteEntries()[index].name;

    // The cards: their base near the bottom, their top line, and the shadow below and beside them.
    for (const auto& [card, tint, fillAlpha, topLineAlpha] : { std::tuple { layout.bandCard, Palette::bandColours[1], 0.16f, 0.4f },
                                                               std::tuple { layout.stripCard, Palette::cyan, 0.1f, 0.35f } })
    {
        // Example: the band card rounds to x 20..320, so the probe column is 170 + 100 = 270; for
        // the strip card it is 500 + 100 = 600.
        const auto area = card.toNearestInt();
        const auto centreX = area.getCentreX() + 100;
        SCOPED_TRACE (area.toString());

        // Four pixels above the bottom the fill must be within 2 of plain cardBase.
        EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (centreX, area.getBottom() - 4), Palette::cardBase, 2));
        // The top line must be brighter than the fill two pixels below it.
        EXPECT_GT (image.getPixelAt (centreX, area.getY() + 1).getPerceivedBrightness(),
                   image.getPixelAt (centreX, area.getY() + 3).getPerceivedBrightness())
            << "top line";
        // Expected top-line colour: cardBase mixed with the tint at the fill alpha, then mixed
        // again at the top-line alpha, e.g. 0.16 then 0.4 for the band card.
        EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (centreX, area.getY() + 1), Palette::cardBase.interpolatedWith (tint, fillAlpha).interpolatedWith (tint, topLineAlpha), 4));
        // Three pixels below the card, at y 643 for these cards, must be darker than the
        // background by more than 0.01.
        EXPECT_GT (darknessBelowBackground (image, centreX, area.getBottom() + 3), 0.01f) << "shadow under the card";
        EXPECT_GT (darknessBelowBackground (image, area.getX() - 3, area.getCentreY()), 0.0f) << "shadow left of the card";
        // The shadow must end within 24 pixels below the card, and nothing is drawn 10 pixels
        // above it.
        EXPECT_EQ (image.getPixelAt (centreX, area.getBottom() + 24), Palette::contentBackground) << "clear below the shadow";
        EXPECT_EQ (image.getPixelAt (centreX, area.getY() - 10), Palette::contentBackground) << "clear above the card";
    }

    // The value arc at 50 % runs through 12 o'clock in the band colour; the track shows beyond it.
    const auto onArc = mw::ui::pointOnCircle (layout.arcCentre.x, layout.arcCentre.y, layout.arcRadius, -0.5f).roundToInt();
    // 1.5 lies between 0 and about 2.36, past the 50 % arc's end, where only the track is drawn.
    const auto onTrack = mw::ui::pointOnCircle (layout.arcCentre.x, layout.arcCentre.y, layout.arcRadius, 1.5f).roundToInt();
    EXPECT_TRUE (kittest::coloursNear (image.getPixelAt (onArc.x, onArc.y), Palette::bandColours[1], 2));
    // The wide tolerance of 60 makes this fail only if the track pixel is close to the band
    // colour.
    EXPECT_FALSE (kittest::coloursNear (image.getPixelAt (onTrack.x, onTrack.y), Palette::bandColours[1], 60));

    // Lock bodies in their colours; only the closed lock has a right leg.
    const auto lockPixel = [&] (juce::Rectangle<float> lock, float unitsX, float unitsY)
    { return image.getPixelAt (juce::roundToInt (lock.getCentreX() + 4.0f * unitsX), juce::roundToInt (lock.getY() + 4.0f * unitsY)); };
    // Offsets are in 4-pixel units from the top centre: 10 units down is 40 pixels into the
    // 56-pixel box, in the body.
    EXPECT_EQ (lockPixel (layout.closedLock, 0.0f, 10.0f), Palette::accent);
    EXPECT_EQ (lockPixel (layout.openLock, 0.0f, 10.0f), Palette::labelText);
    // Twelve pixels right and twenty down is where the closed lock's right leg is; the open lock
    // shows no labelText there.
    EXPECT_EQ (lockPixel (layout.closedLock, 3.0f, 5.0f), Palette::accent);
    EXPECT_NE (lockPixel (layout.openLock, 3.0f, 5.0f), Palette::labelText);

    // The wordmark's two lines in their two colours, inside their boxes.
    for (const auto& [box, height] : { std::pair { layout.smallWordmark, 12.0f }, std::pair { layout.largeWordmark, 20.0f } })
    {
        SCOPED_TRACE (height);
        const auto scale = height / 15.0f;
        const auto topBox = box.withHeight (17.0f * scale).toNearestInt();
        const auto bottomBox = box.withTrimmedTop (17.0f * scale).withHeight (15.0f * scale).toNearestInt();

        // Trimming a row top and bottom keeps edge pixels of the other line out of each probe.
        EXPECT_LE (closestDistance (image, topBox.reduced (0, 1), Palette::wordmarkTop), 3);
        EXPECT_LE (closestDistance (image, bottomBox.reduced (0, 1), Palette::wordmarkBottom), 3);
    }

    // The output path comes from the QUILLMONT_KIT_SPECIMEN_FILE macro.
    const juce::File file (QUILLMONT_KIT_SPECIMEN_FILE);
    // Deleting first means a file from an earlier run cannot pass the reload checks.
    file.deleteFile();
    {
        // The stream is scoped so it is closed before the file is read back.
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }

    // loadFrom picks the decoder from the file's contents.
    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    ASSERT_TRUE (reloaded.isValid());
    EXPECT_EQ (reloaded.getBounds(), image.getBounds());
    // The first swatch's centre must survive the PNG round trip unchanged.
    EXPECT_EQ (reloaded.getPixelAt (layout.swatches.front().getCentreX(), layout.swatches.front().getCentreY()), paletteEntries().front().colour);
}
