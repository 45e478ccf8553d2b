#pragma once

#include "ControlStrip.h"
#include "InputOutputLink.h"
#include "NoKeyTextButton.h"
#include "PresetBarButtons.h"
#include "ProductHost.h"
#include "QuillBandCard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>

class QuillmontAudioProcessor;

/** The whole surface of the product editor at its fixed logical size (`ProductHost::editorWidth`
    by `ProductHost::editorHeight`); the editor frame scales it to the window.

    It draws the header (product name, maker wordmark, subtitle pill), holds the header buttons,
    the preset bar, the control strip and the four band cards, wires their callbacks to the
    processor, and pulls every live figure from the processor in refreshFromProcessor, which the
    frame calls on each 33 ms tick. While it exists the processor feeds its peak meters,
    correlation sums and stereo-scope rings; the destructor switches them off again.

    Message thread only.
*/
class QuillmontContent : public juce::Component
{
public:
    static constexpr int contentWidth = ProductHost::editorWidth, contentHeight = ProductHost::editorHeight;

    QuillmontContent (QuillmontAudioProcessor& processor, std::function<void()> onOptions);
    ~QuillmontContent() override;

    /** Pulls the live state from the processor and updates what changed. Allocates nothing in
        steady state. */
    void refreshFromProcessor();

    /** The linear-phase crossover's latency in milliseconds at the processor's current rate (48 kHz
        before it is prepared), whether or not that mode is active. */
    double getLinearPhaseLatencyMs() const;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static juce::Font getSubtitleFont();
    /** The subtitle text's width in the subtitle font, plus the pill's padding. */
    static float getSubtitleWidth();
    /** Tooltip texts by control title, the title's first run of digits written as "#". */
    static const std::map<juce::String, juce::String>& getTooltipOverrides();

    /** Flips preset lock n (0 input gain, 1 output gain; other values change nothing), tells the
        host when the mask changed, and refreshes at once so every lock display follows. */
    void togglePresetLock (int n);

    /** The preset-lock menu: a header and one row per lock; the rows flip their lock and keep the
        menu open. */
    juce::PopupMenu createLockMenu();
    /** Opens a fresh lock menu under the lock menu button. */
    void showLockMenu();

    /** Item ids of the lock menu's rows (never returned as a result: the rows are not triggered). */
    static constexpr int firstLockMenuItemId = 100;

    /** Whether a content position lies on the maker wordmark, which opens the about panel. */
    static bool isInWordmarkLink (juce::Point<int> position) noexcept;

    /** Whether the limiter lamp is lit: the output clipped within the last 300 ms. */
    bool isLimiterLampLit() const noexcept { return limiterLampLit; }

    std::function<void()> aboutCallback;
    /** The millisecond counter the limiter lamp is timed by; replaceable so its timing can be
        checked without waiting. */
    std::function<juce::uint32()> millisecondCounter { []
                                                       { return juce::Time::getMillisecondCounter(); } };

    juce::TextButton bypassButton { "BYPASS" };
    NoKeyTextButton optionsButton;
    IconButton undoButton { IconButton::undo }, redoButton { IconButton::redo };
    IconButton previousButton { IconButton::previous }, nextButton { IconButton::next };
    LockMenuButton lockMenuButton;
    PresetNameButton presetNameButton;
    qm::ui::ControlStrip controlStrip;
    std::array<std::unique_ptr<qm::ui::QuillBandCard>, 4> bandCards;

private:
    void undoClicked();
    void redoClicked();
    void historyChanged();
    void previousPresetClicked();
    void nextPresetClicked();
    void presetNameClicked();
    void presetMenuChanged();
    void saveRequested();
    void lockMenuClicked();
    /** How many of the two preset locks are set (0, 1 or 2), for the lock menu button's badge. */
    int countPresetLocks() const;
    /** The level view's top in dB (3, 6, 12 or 24), the range of every band's level dial. */
    int getLevelRange() const;
    bool isInputLocked() const;
    bool isOutputLocked() const;
    /** The control strip's lock buttons: flip their lock as the lock menu does. */
    void toggleInputLock();
    void toggleOutputLock();
    std::function<bool()> isLockRowLocked (int bit);
    std::function<void()> lockRowToggled (int bit);

    QuillmontAudioProcessor* processor;
    juce::AudioProcessorValueTreeState* parameters;
    /** Moves the output gain against input gain edits while "IO Link" is on. */
    mw::ui::InputOutputLink ioLink;

    /** Millisecond counter at the last limiter activity. */
    juce::uint32 limiterLampTime = 0;
    bool limiterLampLit = false;
    int lastPresetChangeCount = -1;
    int lastLevelViewDb = -1;

    /** The solo and mute switches' plain values, looked up once so a refresh builds no IDs. */
    std::array<std::atomic<float>*, 4> soloValues {}, muteValues {};

    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmontContent)
};
