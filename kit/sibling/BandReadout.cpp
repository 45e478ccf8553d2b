/*
 * Shows either the name and value of the control touched last or, after a quiet spell, a two-half
 * idle view of drive and level. A click opens an inline text box that writes the typed value back
 * to a parameter. The timer moves `idleAmount` toward 0 or 1 according to the time since
 * `lastTouchTime`, and paint cross-fades the two views from that amount. `getEntry` maps an index
 * to the entry on view, so mouseDown, showTextEditor and commitText agree on the target. While the
 * box is open the timer leaves `idleAmount` alone, so the entry resolved at commit is the one that
 * was opened.
 */
#include "BandReadout.h"

#include "DrawingHelpers.h"
#include "Palette.h"
#include "SiblingPalette.h"
#include "Typefaces.h"

namespace mw::ui
{
namespace
{
    // The idle view takes over after three quiet seconds and fades in over twelve ticks.
    constexpr double quietSeconds = 3.0;
    // Twelve float additions of 1/12 need not land exactly on 1. Anything above 0.999 snaps to 1,
    // so the exact tests in getEntry, mouseDown and the timer see a fully idle readout.
    constexpr float idleStep = 1.0f / 12.0f;
    constexpr float idleSnap = 0.999f;
    // While nothing fades, every third tick repaints (the values shown may move).
    constexpr int ticksPerRepaint = 3;

    // A readout at least this tall (less one pixel) gets the larger fonts.
    constexpr float tallHeight = 34.0f;
    constexpr float corner = 4.5f;
    constexpr float outlineAccent = 0.85f;
    constexpr float labelKerning = 0.04f;

    // The normalised value is clamped before conversion so the plain value stays within the range.
    float plainValueOf (const juce::RangedAudioParameter& parameter)
    {
        return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue()));
    }

    // An entry without a parameter shows its fixed text; one without a display function shows the
    // plain value with two decimals.
    juce::String valueText (const BandReadout::Entry& entry)
    {
        if (entry.param == nullptr)
            return entry.text;

        const auto value = plainValueOf (*entry.param);
        return entry.format.display ? entry.format.display (value) : juce::String (value, 2);
    }
} // namespace

BandReadout::BandReadout() = default;

BandReadout::~BandReadout()
{
    // Deleting an open box takes its focus away, which it would report to this half-destroyed readout.
    if (editor != nullptr)
        editor->removeListener (this);
}

double BandReadout::now()
{
    constexpr double secondsPerMillisecond = 0.001;
    // The high-resolution millisecond counter scaled to seconds; only differences between readings
    // are used.
    return juce::Time::getMillisecondCounterHiRes() * secondsPerMillisecond;
}

const BandReadout::Entry& BandReadout::getEntry (int index) const
{
    // Only a fully idle readout resolves the index. During the fade and in the touched view, every
    // index gives the touched entry.
    if (idleAmount >= 1.0f)
        return index == 1 ? level : drive;

    return touched;
}

juce::String BandReadout::idleValueText (const Entry& entry, const juce::String& overrideText)
{
    // The override wins when not empty; otherwise "+3.0 dB" becomes "+3.0", and text without " dB"
    // is kept whole.
    auto text = overrideText.isNotEmpty() ? overrideText : valueText (entry);

    // The unit would crowd a half; the label says what the number is.
    if (text.contains (" dB"))
        text = text.upToFirstOccurrenceOf (" dB", false, false);

    return text;
}

void BandReadout::mouseDown (const juce::MouseEvent& e)
{
    // In the idle view a click on the right half edits the level and anywhere else the drive;
    // otherwise index 0 still resolves to the touched entry.
    const bool rightHalf = e.position.x >= static_cast<float> (getWidth()) * 0.5f;
    showTextEditor (idleAmount >= 1.0f && rightHalf ? 1 : 0);
}

juce::Rectangle<int> BandReadout::textEditorBounds() const
{
    // 3 pixels inside the sides, 4 inside the top and bottom; nothing when that leaves no room.
    if (getWidth() < 7 || getHeight() < 9)
        return {};

    // For example, a 60 × 30 readout gives a 54 × 22 box at (3, 4).
    return { 3, 4, getWidth() - 6, getHeight() - 8 };
}

void BandReadout::showTextEditor (int index)
{
    // Only one box opens at a time, and entries without a parameter, which show fixed text, open
    // none.
    if (editor != nullptr)
        return;

    const auto& entry = getEntry (index);

    if (entry.param == nullptr)
        return;

    editingIndex = index;
    editor = makeCmdPassingTextEditor();

    constexpr float fontHeight = 10.5f;
    editor->setFont (makeMonoFont (fontHeight));
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::backgroundColourId, Palette::fieldFill);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::textColourId, Palette::brightText);
    editor->setTitle (entry.name);

    const auto value = plainValueOf (*entry.param);
    // Starts from the format's edit text, or else the plain value's default string, all selected
    // so that typing replaces it.
    editor->setStartingText (entry.format.edit ? entry.format.edit (value) : juce::String (value));
    editor->selectAll();
    editor->addListener (this);
    addAndMakeVisible (*editor);
    editor->setBounds (textEditorBounds());

    // Focus is only taken while the readout is on screen.
    if (isShowing())
        editor->grabKeyboardFocus();

    lastTouchTime = now();
    repaint();
}

void BandReadout::hideTextEditor (bool commit)
{
    if (editor == nullptr)
        return;

    // Moving the box out first leaves `editor` null, so a nested close, such as a focus loss
    // raised while the box goes, returns at the top; removing the listener stops further callbacks
    // from it.
    auto closing = std::move (editor);
    closing->removeListener (this);

    // The edit text is the value rounded for typing: left as it was, it commits nothing.
    if (commit && closing->isTextChanged())
    {
        // Uses the index saved at opening; `idleAmount` has not moved since then, so it resolves
        // to the same entry.
        commitText (closing->getText(), editingIndex);
        repaint();
    }

    editingIndex = -1;
    // Renewing the touch time makes the next tick drop `idleAmount` straight to 0, so the touched
    // view returns for three seconds after any edit.
    lastTouchTime = now();
    repaint();

    // Removes the box from the children at once; deletes it after the callback that closed it.
    deleteInlineTextEditorLater (std::move (closing), this);
}

void BandReadout::commitText (const juce::String& text, int index)
{
    const auto& entry = getEntry (index);

    if (entry.param == nullptr || ! entry.format.parse)
        return;

    const auto typed = entry.format.parse (text);

    // Unreadable or non-finite text changes nothing.
    if (! typed.has_value() || ! std::isfinite (*typed))
        return;

    auto& parameter = *entry.param;
    const auto& range = parameter.getNormalisableRange();
    // Clamped to the range, then snapped to a legal value: with a 20 to 20000 range, a typed 30000
    // is set as 20000.
    const auto value = range.snapToLegalValue (juce::jlimit (range.start, range.end, *typed));

    // Begin, set and end together make the edit one gesture for the host.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (range.convertTo0to1 (value));
    parameter.endChangeGesture();
}

void BandReadout::resized()
{
    if (editor != nullptr)
        editor->setBounds (textEditorBounds());
}

void BandReadout::textEditorReturnKeyPressed (juce::TextEditor&)
{
    hideTextEditor (true);
}

void BandReadout::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    hideTextEditor (false);
}

void BandReadout::textEditorFocusLost (juce::TextEditor&)
{
    // Losing focus commits the same way as Return, so a click elsewhere keeps the typed value.
    hideTextEditor (true);
}

void BandReadout::timerCallback()
{
    // The target view is the touched one within three seconds of the last touch, and the idle one
    // after that.
    const auto wanted = now() - lastTouchTime < quietSeconds ? 0.0f : 1.0f;

    // While a box is open or the fade has arrived, a repaint on every third tick keeps moving
    // values current.
    if (editor != nullptr || idleAmount == wanted)
    {
        if (++tickCount % ticksPerRepaint == 0)
            repaint();

        return;
    }

    // The idle view fades in; a touch brings the touched view back at once.
    idleAmount = wanted > idleAmount ? idleAmount + idleStep : wanted;

    if (idleAmount > idleSnap)
        idleAmount = 1.0f;

    repaint();
}

void BandReadout::paint (juce::Graphics& g)
{
    // One pixel less and drawn from 0.5, so the 1 px outline falls on whole pixels.
    const auto w = std::max (static_cast<float> (getWidth()) - 1.0f, 0.0f);
    const auto h = std::max (static_cast<float> (getHeight()) - 1.0f, 0.0f);
    const juce::Rectangle<float> box { 0.5f, 0.5f, w, h };

    g.setColour (Palette::fieldFill);
    g.fillRoundedRectangle (box, corner);
    // The outline leans 85 % toward the accent in the touched view and returns to the plain
    // outline as the idle view arrives.
    g.setColour (Palette::fieldOutline.interpolatedWith (accentColour, (1.0f - idleAmount) * outlineAccent));
    g.drawRoundedRectangle (box, corner, 1.0f);

    // With a box open, only the card shows behind it.
    if (editor != nullptr)
        return;

    const bool tall = h >= tallHeight;
    // The label takes the top 30 % of a tall readout and 42 % of a short one.
    const auto top = tall ? 4.5f : 2.5f;
    const auto labelHeight = h * (tall ? 0.3f : 0.42f);
    const auto valueTop = 0.4f * h;

    // The views cross-fade through a gap: the touched view fades out between idle 0 and 0.5, where
    // at 0.25 its alpha is 0.5, and the idle view fades in between 0.5 and 1, so at exactly 0.5
    // neither draws. A touched entry with no parameter and no text draws nothing.
    if (idleAmount < 0.5f && (touched.param != nullptr || touched.text.isNotEmpty()))
    {
        const auto alpha = alphaByte (1.0f - 2.0f * idleAmount);

        g.setFont (makeSansFont (tall ? 10.5f : 10.0f, sansSemiBoldWeight).withExtraKerningFactor (labelKerning));
        g.setColour (accentColour.withAlpha (alpha));
        g.drawText (touched.name.toUpperCase(), juce::Rectangle<float> { 0.5f, top, w, labelHeight }, juce::Justification::centred, false);

        constexpr float valueInset = 4.0f;
        g.setFont (makeMonoFont (tall ? 12.5f : 10.5f, true));
        g.setColour (Palette::brightText.withAlpha (alpha));
        // The value is kept on one line and squeezed to no less than 80 % width before it is
        // shortened.
        g.drawFittedText (valueText (touched),
                          juce::Rectangle<int> { static_cast<int> (valueInset),
                                                 juce::roundToInt (valueTop + 0.5f),
                                                 juce::roundToInt (std::max (w - 6.0f, 0.0f)),
                                                 juce::roundToInt (std::max (0.6f * h - (tall ? 3.0f : 0.0f), 0.0f)) },
                          juce::Justification::centred,
                          1,
                          0.8f);
    }

    if (idleAmount > 0.5f)
    {
        const auto alpha = alphaByte (2.0f * idleAmount - 1.0f);
        const auto halfWidth = w * 0.5f;

        const auto drawHalf = [&] (const Entry& entry, float x, const juce::String& overrideText)
        {
            g.setFont (makeSansFont (10.0f, sansSemiBoldWeight).withExtraKerningFactor (labelKerning));
            g.setColour (Palette::mutedText.withAlpha (alpha));
            g.drawText (entry.name.toUpperCase(), juce::Rectangle<float> { x, top, halfWidth, labelHeight }, juce::Justification::centred, false);

            const auto text = idleValueText (entry, overrideText);
            g.setFont (makeMonoFont (tall ? 11.5f : 10.5f));
            g.setColour (SiblingPalette::idleValue.withAlpha (alpha));
            g.drawFittedText (text,
                              juce::Rectangle<int> { juce::roundToInt (x),
                                                     juce::roundToInt (valueTop + top),
                                                     juce::roundToInt (halfWidth),
                                                     juce::roundToInt (std::max (0.6f * h - 2.0f, 0.0f)) },
                              juce::Justification::centred,
                              1,
                              0.7f);
        };

        // The drive half takes the override text; the level half always shows its entry's own
        // value.
        drawHalf (drive, 0.5f, driveText);
        drawHalf (level, halfWidth + 0.5f, {});
    }
}
} // namespace mw::ui
