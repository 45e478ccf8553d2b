/*
 * Builds and runs the editor's main surface. The header holds the product name, a wordmark that
 * opens the about panel, and a subtitle pill, followed by the preset bar, undo and redo, bypass
 * and options. Below the header sit the control strip and one card per band. The constructor wires
 * every callback into the processor and switches on its meter feeds, and the destructor switches
 * them off again. refreshFromProcessor runs on each editor tick: it compares cached values so that
 * only real changes cause repaints, drains the values the audio thread has accumulated, and
 * decides which bands are heard. Preset locks are a bitmask kept on the processor; the control
 * strip's lock buttons and the lock menu rows both toggle it through togglePresetLock.
 */
#include "QuillmontContent.h"

#include "DrawingHelpers.h"
#include "FallbackSampleRate.h"
#include "LockMenuRow.h"
#include "MakerWordmark.h"
#include "Palette.h"
#include "PresetMenu.h"
#include "PresetSaveDialog.h"
#include "QuillmontAudioProcessor.h"
#include "TooltipTable.h"
#include "Typefaces.h"

#include <string_view>

namespace
{
using mw::ui::Palette;

// The product name is drawn in two parts with separate colours; the family word starts where the
// first part's measured width ends.
const juce::String productNameStart { "Quill" };
const juce::String familyWord { "Mont" };
const juce::String subtitleText { juce::CharPointer_UTF8 ("MURKWELL FAMILY \xc2\xb7 STEREO") };

// The header band, with a 1 px line along its foot and the accent line over its top 3 px.
constexpr int headerHeight = 52;
// With a 52 px header this puts the foot line on row 51, the last row inside the band.
constexpr int headerBottomLineY = headerHeight - 1;
constexpr int accentLineHeight = 3;

// The product name, 16 px in: its first part, then the family word right after it. The first
// part's box is 2 px wider than its text, so that its last letter is never clipped.
constexpr float productNameX = 16.0f, productNameFontHeight = 22.0f;
constexpr float nameStartSlack = 2.0f, familyWordWidth = 80.0f;

/** The maker wordmark's box, right of the product name, and its text height. */
const juce::Rectangle<float> wordmarkBounds { 128.0f, 13.2f, 80.0f, 26.0f };
constexpr float wordmarkHeight = 12.0f;

// The subtitle and its pill, whose outline runs half a pixel inside the subtitle's box.
constexpr float subtitleX = 216.0f, subtitleY = 17.0f, subtitleHeight = 18.0f;
constexpr float subtitlePillCorner = 9.0f;

// The pitch is the card width plus an 8 px gap. Band 0 starts at x 16, and a fourth band would
// start at 16 + 3 × 254 = 778 and end at 1024, the same right edge as the control strip (16 +
// 1008).
constexpr int bandCardY = 164, bandCardWidth = 246, bandCardHeight = 250, bandCardPitch = 254;
const juce::Rectangle<int> controlStripBounds { 16, 60, 1008, 96 };

juce::Rectangle<int> bandCardBounds (int band)
{
    return { 16 + bandCardPitch * band, bandCardY, bandCardWidth, bandCardHeight };
}

/** How long the limiter lamp stays lit after the output clipped. */
constexpr juce::uint32 limiterLampMs = 300;

/** The gain link finds the product's gain stages and link switch under the kit's IDs. */
static_assert (std::string_view (mw::ui::InputOutputLink::inputGainId) == qm::ParameterIds::inputGain
               && std::string_view (mw::ui::InputOutputLink::outputGainId) == qm::ParameterIds::outputGain
               && std::string_view (mw::ui::InputOutputLink::linkId) == qm::ParameterIds::ioLink);

/** The stereo-scope rings hold 1024 pairs; the scope shows the newest 512. */
static_assert (qm::StereoScopeBuffer::size >= qm::ui::StereoScope::numPoints);
} // namespace

QuillmontContent::QuillmontContent (QuillmontAudioProcessor& processorToUse, std::function<void()> onOptions) :
    controlStrip (processorToUse, processorToUse.getValueTreeState()),
    processor (&processorToUse),
    parameters (&processorToUse.getValueTreeState()),
    ioLink (processorToUse.getValueTreeState())
{
    setTitle ("Quillmont");
    // Tab moves focus between this component's children as one keyboard group.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    bypassButton.setClickingTogglesState (true);
    bypassButton.setColour (juce::TextButton::buttonColourId, Palette::buttonFill);
    bypassButton.setColour (juce::TextButton::buttonOnColourId, Palette::amber);
    bypassButton.setColour (juce::TextButton::textColourOffId, Palette::labelText);
    bypassButton.setColour (juce::TextButton::textColourOnId, Palette::windowBackground);
    bypassButton.setTitle ("Bypass");
    // Reachable by Tab, but a click leaves the focus where it was: the focus ring belongs to
    // keyboard navigation only.
    bypassButton.setMouseClickGrabsKeyboardFocus (false);
    // The attachment keeps the button's toggle state and the bypass parameter in step in both
    // directions, so clicks do not need a handler of their own.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (*parameters, qm::ParameterIds::bypass, bypassButton);
    addAndMakeVisible (bypassButton);

    optionsButton.setButtonText ("Options");
    optionsButton.setTitle ("Options");
    optionsButton.setColour (juce::TextButton::buttonColourId, Palette::buttonFill);
    optionsButton.onClick = std::move (onOptions);
    addAndMakeVisible (optionsButton);

    undoButton.setColour (juce::TextButton::buttonColourId, Palette::buttonFill);
    redoButton.setColour (juce::TextButton::buttonColourId, Palette::buttonFill);
    undoButton.setTitle ("Undo");
    redoButton.setTitle ("Redo");
    undoButton.setTooltip ("Undo (Ctrl+Z)");
    redoButton.setTooltip ("Redo (Ctrl+Y)");
    undoButton.onClick = [this]
    { undoClicked(); };
    redoButton.onClick = [this]
    { redoClicked(); };
    addAndMakeVisible (undoButton);
    addAndMakeVisible (redoButton);

    // The callback captures this component, so the destructor must clear it. It is also run once
    // here so that the buttons start out enabled or disabled to match the existing history.
    processor->getEditHistory().onChange = [this]
    { historyChanged(); };
    historyChanged();

    for (auto* button : std::initializer_list<juce::Button*> { &previousButton, &presetNameButton, &nextButton, &lockMenuButton })
        button->setColour (juce::TextButton::buttonColourId, Palette::buttonFill);

    previousButton.setTitle ("Previous preset");
    nextButton.setTitle ("Next preset");
    presetNameButton.setTitle ("Presets");
    presetNameButton.setTooltip ("Load, save, or delete presets");
    previousButton.onClick = [this]
    { previousPresetClicked(); };
    nextButton.onClick = [this]
    { nextPresetClicked(); };
    presetNameButton.onClick = [this]
    { presetNameClicked(); };
    lockMenuButton.setTitle ("Preset locks");
    lockMenuButton.setTooltip ("Preset locks: what stays as it is when you change presets");
    // The lock button asks for its count through this callback; refreshFromProcessor compares the
    // result with the last value and repaints only on a change.
    lockMenuButton.getLockCount = [this]
    { return countPresetLocks(); };
    lockMenuButton.onClick = [this]
    { lockMenuClicked(); };

    addAndMakeVisible (lockMenuButton);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (presetNameButton);
    addAndMakeVisible (nextButton);

    // The bar shows the current preset name from the start, before the first tick.
    qm::ui::updatePresetNameButton (*processor->getPresetManager(), presetNameButton);

    addAndMakeVisible (controlStrip);

    for (int band = 0; band < qm::numBands; ++band)
    {
        auto& card = bandCards[static_cast<size_t> (band)];
        // Every card asks the content for the level range, so all dials follow the processor's
        // single level-view setting.
        card = std::make_unique<qm::ui::QuillBandCard> (*parameters, band);
        card->levelDial.rangeProvider = [this]
        { return getLevelRange(); };
        addAndMakeVisible (*card);

        // The solo and mute values are looked up once per band so that each tick can read them
        // without searching by parameter ID.
        soloValues[static_cast<size_t> (band)] = parameters->getRawParameterValue (qm::ParameterIds::solo[band]);
        muteValues[static_cast<size_t> (band)] = parameters->getRawParameterValue (qm::ParameterIds::mute[band]);
    }

    // The lock buttons hold no state of their own; they read and flip the processor's mask through
    // the content.
    controlStrip.inputLock.isLocked = [this]
    { return isInputLocked(); };
    controlStrip.outputLock.isLocked = [this]
    { return isOutputLocked(); };
    controlStrip.inputLock.onToggle = [this]
    { toggleInputLock(); };
    controlStrip.outputLock.onToggle = [this]
    { toggleOutputLock(); };

    // The options button gets its longer text from the override table; the table must contain the
    // "Options" key, because at() throws when a key is missing.
    optionsButton.setTooltip (getTooltipOverrides().at ("Options"));
    mw::ui::applyTooltips (*this, &getTooltipOverrides());

    // The processor's feeds only collect data while their flag is set; the destructor clears these
    // same four flags.
    processor->getInputPeakMeter().active = true;
    processor->getOutputPeakMeter().active = true;
    processor->getCorrelation().active = true;
    processor->getStereoScope().active = true;

    setSize (contentWidth, contentHeight);
    // Fills the meters, names and lock states once, so the first frame does not have to wait for a
    // tick.
    refreshFromProcessor();
}

QuillmontContent::~QuillmontContent()
{
    // An open save dialog, or the message of a failed save, is a desktop window of its own; it
    // watches this content and closes as the content goes (qm::ui::showSavePresetDialog).
    processor->getEditHistory().onChange = nullptr;

    // Switches off the feeds that the constructor switched on, so the processor stops collecting
    // data for a view that is gone.
    processor->getInputPeakMeter().active = false;
    processor->getOutputPeakMeter().active = false;
    processor->getCorrelation().active = false;
    processor->getStereoScope().active = false;

    // Detaches the bypass button from its parameter here, at a fixed point, rather than leaving it
    // to the order in which members are destroyed.
    bypassAttachment.reset();
}

//==============================================================================
void QuillmontContent::undoClicked()
{
    processor->getEditHistory().undo();
}

void QuillmontContent::redoClicked()
{
    processor->getEditHistory().redo();
}

void QuillmontContent::historyChanged()
{
    const auto& history = processor->getEditHistory();
    // Each button is enabled only while there is at least one step to take in its direction.
    undoButton.setEnabled (history.getUndoCount() > 0);
    redoButton.setEnabled (history.getRedoCount() > 0);
}

void QuillmontContent::previousPresetClicked()
{
    // Steps back one preset, then rewrites the bar at once rather than waiting for the next tick
    // to notice the change count.
    processor->getPresetManager()->stepPreset (-1);
    qm::ui::updatePresetNameButton (*processor->getPresetManager(), presetNameButton);
}

void QuillmontContent::nextPresetClicked()
{
    processor->getPresetManager()->stepPreset (1);
    qm::ui::updatePresetNameButton (*processor->getPresetManager(), presetNameButton);
}

void QuillmontContent::presetNameClicked()
{
    // The menu's callbacks can run after this content has been deleted; the safe pointer is null
    // by then, so they do nothing.
    const juce::Component::SafePointer<QuillmontContent> safeThis (this);

    qm::ui::showPresetMenu (
        *processor->getPresetManager(),
        presetNameButton,
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->presetMenuChanged();
        },
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->saveRequested();
        });
}

void QuillmontContent::presetMenuChanged()
{
    qm::ui::updatePresetNameButton (*processor->getPresetManager(), presetNameButton);
}

void QuillmontContent::saveRequested()
{
    // The same guard applies to the save callback, which may fire after the dialog has outlived an
    // interaction.
    const juce::Component::SafePointer<QuillmontContent> safeThis (this);

    // The dialog belongs to this content: it closes when the content is deleted.
    qm::ui::showSavePresetDialog (*this,
                                  *processor->getPresetManager(),
                                  [safeThis]
                                  {
                                      if (safeThis != nullptr)
                                          safeThis->presetMenuChanged();
                                  });
}

//==============================================================================
void QuillmontContent::lockMenuClicked()
{
    showLockMenu();
}

int QuillmontContent::countPresetLocks() const
{
    const auto mask = processor->getPresetLocks();
    // Counts only bits 0 and 1 and ignores any higher bits. For example, mask 3 gives 2, mask 2
    // gives 1 and mask 0 gives 0.
    return (mask & 1) + ((mask >> 1) & 1);
}

int QuillmontContent::getLevelRange() const
{
    return processor->getLevelViewDb();
}

bool QuillmontContent::isInputLocked() const
{
    // Shifts the lock's bit down to bit 0 and tests it; the output check does the same with its
    // own bit.
    return ((processor->getPresetLocks() >> QuillmontAudioProcessor::inputGainLock) & 1) != 0;
}

bool QuillmontContent::isOutputLocked() const
{
    return ((processor->getPresetLocks() >> QuillmontAudioProcessor::outputGainLock) & 1) != 0;
}

void QuillmontContent::toggleInputLock()
{
    togglePresetLock (QuillmontAudioProcessor::inputGainLock);
}

void QuillmontContent::toggleOutputLock()
{
    togglePresetLock (QuillmontAudioProcessor::outputGainLock);
}

void QuillmontContent::togglePresetLock (int n)
{
    // Only the two gain locks can be flipped; any other n leaves the mask alone but still
    // refreshes.
    if (n == QuillmontAudioProcessor::inputGainLock || n == QuillmontAudioProcessor::outputGainLock)
    {
        // Only the message thread writes the mask, so reading it first and then exchanging in
        // the new value loses nothing; the processor tells the host only when the mask changed.
        const auto mask = processor->getPresetLocks();
        // XOR flips only bit n and leaves the other lock as it is. The result is masked with
        // allPresetLocks so that no undefined bit can end up set.
        processor->setPresetLocks ((mask ^ (1 << n)) & QuillmontAudioProcessor::allPresetLocks);
    }

    // Refreshes straight away so the lock highlights and the count on the lock button change with
    // the click instead of on the next tick.
    refreshFromProcessor();
}

std::function<bool()> QuillmontContent::isLockRowLocked (int bit)
{
    // The row calls this closure each time it draws, so it always shows the processor's current
    // mask. Once the content is gone it reports unlocked.
    return [safeThis = juce::Component::SafePointer<QuillmontContent> (this), bit]
    {
        return safeThis != nullptr && ((safeThis->processor->getPresetLocks() >> bit) & 1) != 0;
    };
}

std::function<void()> QuillmontContent::lockRowToggled (int bit)
{
    // A toggle that arrives after the content has been deleted is dropped.
    return [safeThis = juce::Component::SafePointer<QuillmontContent> (this), bit]
    {
        if (safeThis != nullptr)
            safeThis->togglePresetLock (bit);
    };
}

juce::PopupMenu QuillmontContent::createLockMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Kept when changing presets");

    // Bit 0 is labelled Input and bit 1 Output. Each row has its own id, offset from
    // firstLockMenuItemId.
    for (int bit = 0; bit < 2; ++bit)
    {
        const juce::String label (bit == 0 ? "Input" : "Output");
        menu.addCustomItem (firstLockMenuItemId + bit,
                            std::make_unique<mw::ui::LockMenuRow> (label, isLockRowLocked (bit), lockRowToggled (bit)),
                            nullptr,
                            label);
    }

    return menu;
}

void QuillmontContent::showLockMenu()
{
    // The rows act by themselves; the menu's result is never used.
    createLockMenu().showMenuAsync (juce::PopupMenu::Options()
                                        .withTargetComponent (&lockMenuButton)
                                        .withMinimumWidth (mw::ui::LockMenuRow::idealWidth));
}

//==============================================================================
double QuillmontContent::getLinearPhaseLatencyMs() const
{
    // Uses the same formula as the editor's menu entry, but returns an unrounded value for the
    // strip's display; a zero sample rate again falls back to the fallback rate.
    const auto& crossover = processor->getCrossover();
    const auto sampleRate = processor->getSampleRate() > 0.0 ? processor->getSampleRate() : qm::fallbackSampleRate;
    return (crossover.firLatency() + crossover.blockSize()) * 1000.0 / sampleRate;
}

void QuillmontContent::refreshFromProcessor()
{
    // Level range: only the level dials depend on it.
    if (const auto levelViewDb = processor->getLevelViewDb(); levelViewDb != lastLevelViewDb)
    {
        lastLevelViewDb = levelViewDb;

        // Repaints every dial because each of them draws its scale from the same range.
        for (auto& card : bandCards)
            card->levelDial.repaint();
    }

    // Preset name: loads, saves and host restores all bump the counter.
    auto& presets = *processor->getPresetManager();

    // A counter stands in for comparing names: any load, save or restore bumps it, even when the
    // name stays the same.
    if (presets.changeCount != lastPresetChangeCount)
    {
        lastPresetChangeCount = presets.changeCount;
        qm::ui::updatePresetNameButton (presets, presetNameButton);
    }

    // Runs on every tick as well as from the history callback, so the undo and redo buttons also
    // follow edits that arrive from elsewhere.
    historyChanged();

    // Band activity: while any band is soloed only soloed bands sound, else every unmuted one.
    auto anySolo = false;

    // For example, with solo values 0, 1, 0, 0 any band soloed is true, and only the second band
    // is active whatever its mute says. With no solos and mute values 0, 0, 1, 0, only the third
    // band goes dark.
    for (auto* solo : soloValues)
    {
        if (solo->load() >= 0.5f)
        {
            anySolo = true;
            break;
        }
    }

    for (size_t band = 0; band < bandCards.size(); ++band)
        bandCards[band]->setActive (anySolo ? soloValues[band]->load() >= 0.5f : muteValues[band]->load() < 0.5f);

    controlStrip.crossoverStrip.update();

    controlStrip.setLatencyMs (static_cast<float> (getLinearPhaseLatencyMs()));

    // The callback is checked for null because the count comes from the lock button's optional
    // hook.
    const auto lockCount = lockMenuButton.getLockCount != nullptr ? lockMenuButton.getLockCount() : 0;

    if (lockCount != lockMenuButton.lastLockCount)
    {
        lockMenuButton.lastLockCount = lockCount;
        lockMenuButton.repaint();
    }

    // Either lock changed (here or in the preset-lock menu): the strip redraws its highlights.
    const auto inputLockChanged = controlStrip.inputLock.updateLockState();
    // Both updates run before the test, so a change in the first one does not skip the second
    // one's update through short-circuiting.
    const auto outputLockChanged = controlStrip.outputLock.updateLockState();

    if (inputLockChanged || outputLockChanged)
        controlStrip.repaint();

    // Peaks, correlation sums and scope pairs accumulate in the audio thread until taken here.
    for (auto [meter, view] : { std::pair { &processor->getInputPeakMeter(), &controlStrip.inputMeter },
                                std::pair { &processor->getOutputPeakMeter(), &controlStrip.outputMeter } })
    {
        // Exchanging with zero reads the peak and resets it, so each tick shows the highest level
        // since the previous tick.
        const auto left = meter->peakLeft.exchange (0.0f);
        const auto right = meter->peakRight.exchange (0.0f);
        view->setLevels (left, right);
    }

    auto& correlation = processor->getCorrelation();
    // Each sum is read and cleared in one step. The quotient sumLR / sqrt(sumLL · sumRR) is worked
    // in double: identical channels give 1, one channel inverted gives −1, and jlimit catches
    // rounding just past either end.
    const auto sumLR = static_cast<double> (correlation.sumLR.exchange (0.0f));
    const auto sumLL = static_cast<double> (correlation.sumLL.exchange (0.0f));
    const auto sumRR = static_cast<double> (correlation.sumRR.exchange (0.0f));
    const auto norm = std::sqrt (sumLL * sumRR);
    // Silence on either side counts as mono, not as fully wide.
    constexpr double silentNorm = 1.0e-12;
    // When either side is silent, the norm falls below 1e-12 and the meter shows 1 (mono) rather
    // than an undefined quotient.
    controlStrip.correlationMeter.setCorrelation (static_cast<float> (norm < silentNorm ? 1.0 : juce::jlimit (-1.0, 1.0, sumLR / norm)));

    auto& scope = processor->getStereoScope();
    constexpr int numPairs = qm::ui::StereoScope::numPoints;
    std::array<float, numPairs> left, right;
    // The write count is loaded once, so every index below is measured from the same point in the
    // ring.
    const auto written = scope.writeCount.load (std::memory_order_acquire);

    for (int i = 0; i < numPairs; ++i)
    {
        // Offsets run from −numPairs up to −1 from the write count, so slot 0 gets the oldest of
        // the pairs shown and the last slot the newest; the mask wraps each position into the
        // ring.
        const auto k = static_cast<size_t> (qm::advanceRingCounter (written, i - numPairs) & qm::StereoScopeBuffer::mask);
        left[static_cast<size_t> (i)] = scope.left[k].load (std::memory_order_relaxed);
        right[static_cast<size_t> (i)] = scope.right[k].load (std::memory_order_relaxed);
    }

    controlStrip.stereoScope.pushSamples (left.data(), right.data());

    const auto now = millisecondCounter();

    // A clip seen on this tick restarts the lamp's timer.
    if (processor->takeClipIndicator())
        limiterLampTime = now;

    // For example, a clip taken at 1000 ms keeps the lamp lit at 1250 (250 < 300) and lets it go
    // out at 1300.
    limiterLampLit = now - limiterLampTime < limiterLampMs;

    // The lamp is repainted only when its state flips, not on every tick.
    if (limiterLampLit != controlStrip.limiterToggle.alert)
    {
        controlStrip.limiterToggle.alert = limiterLampLit;
        controlStrip.limiterToggle.repaint();
    }
}

//==============================================================================
bool QuillmontContent::isInWordmarkLink (juce::Point<int> position) noexcept
{
    // A fixed hit box in content coordinates around the wordmark drawn in paint; the same box sets
    // the cursor and opens the about panel.
    return position.x >= 124 && position.x <= 207 && position.y >= 10 && position.y <= 41;
}

void QuillmontContent::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (isInWordmarkLink (e.getPosition()) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
}

void QuillmontContent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void QuillmontContent::mouseUp (const juce::MouseEvent& e)
{
    // A press that turned into a drag does not count as a click, and nothing happens if no about
    // callback was set.
    if (! e.mouseWasDraggedSinceMouseDown() && isInWordmarkLink (e.getPosition()) && aboutCallback != nullptr)
        aboutCallback();
}

//==============================================================================
juce::Font QuillmontContent::getSubtitleFont()
{
    return mw::ui::makeSansFont (9.5f, mw::ui::sansSemiBoldWeight).withExtraKerningFactor (0.08f);
}

float QuillmontContent::getSubtitleWidth()
{
    // The padding is split evenly around the centred text, 9 px on each side, which matches the
    // pill's 9 px corner radius on an 18 px height.
    constexpr float pillPadding = 18.0f;
    return getSubtitleFont().getStringWidthFloat (subtitleText) + pillPadding;
}

const std::map<juce::String, juce::String>& QuillmontContent::getTooltipOverrides()
{
    static const std::map<juce::String, juce::String> overrides {
        { "Options", "Options: Crossover and Spread quality, band level range, window size, tooltips and more" },
        { "Bypass band #", "Bypass band #: the band keeps its stereo as it came in (no Width, no Spread); its Level still applies" },
        { "Input gain", "Input: the level into Quillmont" },
        { "Crossover #", "Crossover between bands # and +: drag left or right, or click to type (1.2k works)" },
    };

    return overrides;
}

void QuillmontContent::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (contentWidth), headerBandHeight = static_cast<float> (headerHeight);

    g.fillAll (Palette::contentBackground);

    g.setColour (Palette::windowBackground);
    // Drawing order matters: the background first, then the header fill, its foot line, and last
    // the accent line, which sits over the header's top rows.
    g.fillRect (0, 0, contentWidth, headerHeight);
    g.setColour (Palette::headerLine);
    g.fillRect (0.0f, static_cast<float> (headerBottomLineY), width, 1.0f);
    g.setColour (Palette::cyan);
    g.fillRect (0, 0, contentWidth, accentLineHeight);

    // The product name in bright text, its family word in the product's cyan, both centred in the
    // header band's height.
    const auto nameFont = mw::ui::makeSansFont (productNameFontHeight, mw::ui::sansSemiBoldWeight);
    // The first part's measured width places the family word directly after it, whatever the
    // font's metrics turn out to be.
    const auto nameStartWidth = nameFont.getStringWidthFloat (productNameStart);
    g.setFont (nameFont);
    g.setColour (Palette::brightText);
    g.drawText (productNameStart, juce::Rectangle<float> (productNameX, 0.0f, nameStartWidth + nameStartSlack, headerBandHeight), juce::Justification::centredLeft, false);
    g.setColour (Palette::cyan);
    g.drawText (familyWord, juce::Rectangle<float> (productNameX + nameStartWidth, 0.0f, familyWordWidth, headerBandHeight), juce::Justification::centredLeft, false);

    mw::ui::drawMakerWordmark (g, wordmarkBounds, wordmarkHeight, juce::Justification::centredLeft);

    const auto subtitleWidth = getSubtitleWidth();
    g.setColour (Palette::segmentOutline);
    // The half-pixel inset centres the 1 px stroke on whole pixels. std::max stops the width from
    // going negative if the subtitle ever measures under 1 px.
    g.drawRoundedRectangle (subtitleX + 0.5f, subtitleY + 0.5f, std::max (subtitleWidth - 1.0f, 0.0f), subtitleHeight - 1.0f, subtitlePillCorner, 1.0f);
    g.setFont (getSubtitleFont());
    g.setColour (Palette::dimText);
    g.drawText (subtitleText, juce::Rectangle<float> (subtitleX, subtitleY, subtitleWidth, subtitleHeight), juce::Justification::centred, false);

    // The control strip and the band cards paint over their shadows.
    mw::ui::drawDropShadow (g, controlStripBounds.toFloat());

    // Shadows are drawn here, under the children, and each card then paints over its own shadow.
    for (int band = 0; band < qm::numBands; ++band)
        mw::ui::drawDropShadow (g, bandCardBounds (band).toFloat());
}

void QuillmontContent::resized()
{
    // The preset bar starts 10 px right of the subtitle pill's right edge.
    const auto subtitleRight = juce::roundToInt (subtitleX + getSubtitleWidth());

    // The right-hand buttons are laid out from right to left off the options button, which ends at
    // x 1024: bypass ends 8 px before it at 940, redo at 848, and undo at 814, leaving 4 px
    // between undo and redo.
    optionsButton.setBounds (948, 10, 76, 32);
    bypassButton.setBounds (optionsButton.getX() - 92, 10, 84, 32);
    redoButton.setBounds (bypassButton.getX() - 38, 10, 30, 32);
    undoButton.setBounds (redoButton.getX() - 34, 10, 30, 32);

    lockMenuButton.setBounds (subtitleRight + 10, 11, 48, 30);
    previousButton.setBounds (subtitleRight + 64, 11, 30, 30);
    // The name button takes the space that is left: it starts at subtitleRight + 100 and ends at
    // undo.x − 44, so the next button (undo.x − 38 to undo.x − 8) sits 6 px after it and 8 px
    // before undo.
    presetNameButton.setBounds (subtitleRight + 100, 11, undoButton.getX() - subtitleRight - 144, 30);
    nextButton.setBounds (undoButton.getX() - 38, 11, 30, 30);

    controlStrip.setBounds (controlStripBounds);

    for (int band = 0; band < qm::numBands; ++band)
        bandCards[static_cast<size_t> (band)]->setBounds (bandCardBounds (band));
}
