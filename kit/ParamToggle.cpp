/*
 * Paints a parameter-bound toggle button in one of six looks chosen by `style`, plus the
 * chain-link glyph that styles 3 and 4 and other painters draw. The constructor binds the button
 * to its parameter through a ButtonParameterAttachment and lets clicks flip the toggle state. On
 * each paint, paintButton reads that state, the enabled flag and the hover highlight, and picks
 * fill, outline and content colours from them. Styles 1 and 3 hand their content row to
 * paintTextContent, which measures the texts to centre them, and a style value outside 0 to 5
 * paints as the style 5 box.
 */
#include "ParamToggle.h"

#include "Palette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    // Colours of an off control and of content; on content uses the window background so it reads
    // against a `colour` fill.
    const juce::Colour offFill { Palette::fieldFill };
    const juce::Colour offOutline { Palette::segmentOutline };
    const juce::Colour highlightedOutline { Palette::outline };
    const juce::Colour onContent { Palette::windowBackground };
    const juce::Colour offContent { Palette::lightGrey };
    /** 0x59 of 255: the glow ring of an on toggle and the halo of a lit lamp. */
    constexpr juce::uint8 glowAlpha = 0x59;
    /** 0xcc of 255: the outline of a highlighted box. */
    constexpr juce::uint8 boxHighlightAlpha = 0xcc;

    // Text height of styles 0, 2 and 5.
    constexpr float toggleTextHeight = 11.0f;
    /** Styles 1 and 3 cap their corners here, so wide buttons stay rectangles with rounded corners. */
    constexpr float buttonCorner = 7.5f;
    // Style 5's corner cap; like buttonCorner it drops to half the height on short boxes.
    constexpr float boxCorner = 5.0f;

    /** The pill's lamp: a 6 pixel disc 7.5 pixels in, with an 11 pixel halo. */
    constexpr float lampX = 7.5f;
    constexpr float lampSize = 6.0f;
    // The halo starts 5 pixels in so it centres on the lamp: 5 + 11 / 2 and 7.5 + 6 / 2 both give
    // 10.5.
    constexpr float lampHaloX = 5.0f;
    constexpr float lampHaloSize = 11.0f;
    /** The pill's text starts right of the lamp and keeps 6 pixels from the right end. */
    constexpr float pillTextLeft = 17.5f;
    constexpr float pillTextRightMargin = 6.0f;
    constexpr float pillKerning = 0.06f;

    // Scale of the glyph drawn alone in style 4; style 3 draws it at scale 1.
    constexpr float glyphScaleStyle4 = 1.15f;
    /** Styles 1 and 3: text sizes and spacing of the content row. */
    constexpr float firstTextHeight = 10.5f;
    constexpr float firstTextKerning = 0.08f;
    constexpr float secondTextHeight = 10.0f;
    constexpr float secondTextGap = 4.0f;
    constexpr float secondTextWidth = 40.0f;
    // The glyph is 12 units wide at scale 1, so this 14-pixel slot leaves a 2-pixel gap before the
    // text.
    constexpr float glyphSlotWidth = 14.0f;
    /** Half the link glyph's width at scale 1: its left end lies this far left of its centre. */
    constexpr float glyphHalfWidth = 6.0f;

    // Scales the colour's own alpha, so a translucent colour stays proportionally so: alpha 200 at
    // factor 0.5 gives 100; the cap keeps factors above 1 within a byte.
    juce::Colour withTextAlpha (juce::Colour c, float factor)
    {
        return c.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (c.getAlpha() * factor))));
    }

    // At scale 1 the line is 1.3 pixels; at 1.15 it is max (1.035, 1) * 1.3, about 1.35.
    juce::PathStrokeType linkStroke (float scale)
    {
        // The line thickens with the scale but never below 1.3 pixels.
        return { juce::jmax (0.9f * scale, 1.0f) * 1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }
} // namespace

juce::Path makeLinkGlyphPath (float centreX, float centreY, float scale)
{
    const auto s = scale;
    // a is the glyph's left end, 6 units left of the centre, the same distance as glyphHalfWidth.
    const auto a = centreX - 6.0f * s;
    const auto pi = juce::MathConstants<float>::pi;

    // Coordinates in units of s from the left end: each bow is a half circle of radius 3 whose
    // straight ends reach 1.5 units toward the middle; the bar spans units 4 to 8.
    juce::Path path;
    path.startNewSubPath (a + 4.5f * s, centreY - 3.0f * s);
    path.lineTo (a + 3.0f * s, centreY - 3.0f * s);
    // JUCE measures arc angles clockwise from 12 o'clock, so 0 to -pi sweeps the left half circle
    // from top to bottom.
    path.addCentredArc (a + 3.0f * s, centreY, 3.0f * s, 3.0f * s, 0.0f, 0.0f, -pi, false);
    path.lineTo (a + 4.5f * s, centreY + 3.0f * s);

    path.startNewSubPath (a + 7.5f * s, centreY - 3.0f * s);
    path.lineTo (a + 9.0f * s, centreY - 3.0f * s);
    // 0 to pi sweeps the right half circle from top to bottom, mirroring the left bow.
    path.addCentredArc (a + 9.0f * s, centreY, 3.0f * s, 3.0f * s, 0.0f, 0.0f, pi, false);
    path.lineTo (a + 7.5f * s, centreY + 3.0f * s);

    path.startNewSubPath (a + 4.0f * s, centreY);
    path.lineTo (a + 8.0f * s, centreY);
    return path;
}

void drawLinkGlyph (juce::Graphics& g, float centreX, float centreY, float scale)
{
    // The stroke is derived from the same scale, so the glyph and its line width grow together.
    g.strokePath (makeLinkGlyphPath (centreX, centreY, scale), linkStroke (scale));
}

//==============================================================================
ParamToggle::ParamToggle (juce::RangedAudioParameter& parameter,
                          juce::String buttonText,
                          juce::String title,
                          int buttonStyle,
                          juce::Colour onColour) :
    juce::Button (buttonText),
    text (std::move (buttonText)),
    style (buttonStyle),
    colour (onColour),
    attachment (parameter, *this, nullptr)
{
    // The title is what accessibility clients announce; the drawn label is `text`.
    setTitle (title);
    // A click flips the toggle state, and the attachment carries that change to the parameter.
    setClickingTogglesState (true);
    // A click therefore leaves keyboard focus where it was.
    setWantsKeyboardFocus (false);
}

ParamToggle::~ParamToggle() = default;

void ParamToggle::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto on = getToggleState();
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // One pixel less than the bounds, with the box offset by half a pixel, so 1-pixel outlines
    // fall on pixel centres; clamped at 0 for empty bounds.
    const auto hh = juce::jmax (h - 1.0f, 0.0f);
    const auto half = hh / 2.0f;
    const auto ww = juce::jmax (w - 1.0f, 0.0f);
    const juce::Rectangle<float> box (0.5f, 0.5f, ww, hh);
    const auto textAlpha = isEnabled() ? 1.0f : 0.5f;
    const auto contentColour = withTextAlpha (on ? onContent : offContent, textAlpha);
    // While on, the outline takes the accent colour whatever the hover; while off, hovering
    // brightens it.
    const auto outlineColour = on ? colour : (highlighted ? highlightedOutline : offOutline);

    switch (style)
    {
        case roundToggle:
            g.setColour (on ? colour : offFill);
            // A radius of half the height makes the ends fully round: a 20-pixel-high toggle (hh
            // 19) gets 9.5.
            g.fillRoundedRectangle (box, half);

            if (on)
            {
                // A ring 1.5 pixels outside the outline.
                g.setColour (colour.withAlpha (glowAlpha));
                // The ring's rectangle grows 1.5 pixels on every side of the box: origin 0.5 - 1.5
                // = -1, size plus 3.
                g.drawRoundedRectangle ({ -1.0f, -1.0f, juce::jmax (ww + 3.0f, 0.0f), juce::jmax (hh + 3.0f, 0.0f) }, half + 1.5f, 2.0f);
            }

            g.setColour (outlineColour);
            g.drawRoundedRectangle (box, half, 1.0f);
            g.setColour (contentColour);
            g.setFont (makeSansFont (toggleTextHeight, sansSemiBoldWeight));
            // Centred in the full bounds, with an ellipsis when the text is too wide.
            g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, true);
            break;

        case buttonWithTexts:
        case buttonWithGlyph:
        case linkGlyph:
        {
            // A 12-pixel-high button (half 5.5) gets radius 5.5 and is a full pill; a
            // 24-pixel-high one keeps 7.5.
            const auto corner = juce::jmin (buttonCorner, half);
            g.setColour (on ? colour : offFill);
            g.fillRoundedRectangle (box, corner);
            g.setColour (outlineColour);
            g.drawRoundedRectangle (box, corner, 1.0f);
            g.setColour (contentColour);

            if (style == linkGlyph)
                drawLinkGlyph (g, ww / 2.0f + 0.5f, hh / 2.0f + 0.5f, glyphScaleStyle4);
            else
                paintTextContent (g, contentColour, ww, hh);

            break;
        }

        case pillWithLamp:
        {
            // The pill's fill and outline never change with the state; only the lamp shows it.
            g.setColour (offFill);
            g.fillRoundedRectangle (box, half);
            g.setColour (highlighted ? highlightedOutline : offOutline);
            g.drawRoundedRectangle (box, half, 1.0f);

            // Centres the lamp vertically: for h 20, hh is 19, half 9.5, and lampTop 9.5 + 0.5 - 3
            // = 7.
            const auto lampTop = half + 0.5f - lampSize / 2.0f;

            if (on)
            {
                const auto lamp = alert ? Palette::meterRed : Palette::ledGreen;
                g.setColour (lamp.withAlpha (glowAlpha));
                // The halo's top lies (11 - 6) / 2 = 2.5 pixels above the lamp's, centring it on
                // the lamp.
                g.fillEllipse (lampHaloX, lampTop - (lampHaloSize - lampSize) / 2.0f, lampHaloSize, lampHaloSize);
                g.setColour (lamp);
            }
            else
            {
                g.setColour (Palette::lampOff);
            }

            g.fillEllipse (lampX, lampTop, lampSize, lampSize);

            // The pill's text keeps the off colour in both states.
            g.setColour (withTextAlpha (offContent, textAlpha));
            g.setFont (makeSansFont (toggleTextHeight, sansSemiBoldWeight).withExtraKerningFactor (pillKerning));
            // The text runs from 17.5 to 6 pixels short of the box's right edge at ww + 0.5: for w
            // 80 that is 79.5 - 17.5 - 6 = 56; narrow pills clamp it to 0.
            const auto textWidth = juce::jmax (juce::jmax (ww + 0.5f - pillTextLeft, 0.0f) - pillTextRightMargin, 0.0f);
            g.drawText (text, juce::Rectangle<float> (pillTextLeft, 0.5f, textWidth, hh), juce::Justification::centred, true);
            break;
        }

        case boxWithText:
        default:
        {
            const auto corner = juce::jmin (boxCorner, half);
            g.setColour (offFill);
            g.fillRoundedRectangle (box, corner);
            // The highlight uses the accent colour at 0xcc alpha; being on changes only the text,
            // not the outline.
            g.setColour (highlighted ? colour.withAlpha (boxHighlightAlpha) : offOutline);
            g.drawRoundedRectangle (box, corner, 1.0f);
            g.setColour (withTextAlpha (dimmed ? Palette::mutedText : offContent, textAlpha));
            // A monospaced font, unlike the other styles' sans.
            g.setFont (makeMonoFont (toggleTextHeight, true));
            g.drawText (on ? onText : text, getLocalBounds().toFloat(), juce::Justification::centred, true);
            break;
        }
    }
}

// Lays out an optional glyph, `text` and, while on, `secondText` as one row, centring the row's
// total measured width in the box.
void ParamToggle::paintTextContent (juce::Graphics& g, juce::Colour contentColour, float boxWidth, float boxHeight)
{
    const auto firstFont = makeSansFont (firstTextHeight, sansSemiBoldWeight).withExtraKerningFactor (firstTextKerning);
    const auto secondFont = makeMonoFont (secondTextHeight, true);
    // The second text counts only while on, so the off row centres on `text` alone.
    const auto second = getToggleState() ? secondText : juce::String();
    const auto firstWidth = firstFont.getStringWidthFloat (text);
    const auto secondReserve = second.isNotEmpty() ? secondFont.getStringWidthFloat (second) + secondTextGap : 0.0f;
    // Example: boxWidth 99, a first text 40 wide, no second text, style 3: x = 87 / 2 + 6.5 - 54 /
    // 2 = 23, the glyph centres at 29 and the text starts at 37.
    const auto glyphReserve = style == buttonWithGlyph ? glyphSlotWidth : 0.0f;

    // The row is centred in the box less 12 pixels of padding.
    auto x = juce::jmax (boxWidth - 12.0f, 0.0f) / 2.0f + 6.5f - (firstWidth + secondReserve + glyphReserve) / 2.0f;

    g.setColour (contentColour);

    if (style == buttonWithGlyph)
    {
        // The glyph's left end lands on x, since its centre lies glyphHalfWidth to the right.
        g.strokePath (makeLinkGlyphPath (x + glyphHalfWidth, boxHeight / 2.0f + 0.5f, 1.0f), linkStroke (1.0f));
        x += glyphSlotWidth;
    }

    g.setFont (firstFont);
    // One pixel wider than measured so the text is not cut; drawn without an ellipsis.
    g.drawText (text, juce::Rectangle<float> (x, 0.5f, firstWidth + 1.0f, boxHeight), juce::Justification::centredLeft, false);

    if (second.isNotEmpty())
    {
        g.setFont (secondFont);
        // Starts one gap after the first text in a fixed 40-pixel box, without an ellipsis.
        g.drawText (second,
                    juce::Rectangle<float> (x + firstWidth + secondTextGap, 0.5f, secondTextWidth, boxHeight),
                    juce::Justification::centredLeft,
                    false);
    }
}
} // namespace mw::ui
