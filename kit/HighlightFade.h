#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace mw::ui
{
/** The hover and press glow of a kit control: listens to its owner's mouse events and eases two
    levels between 0 and 1, which the owner's paint turns into one highlight amount.

    A hover fades in over 120 ms and out over 200 ms; a press shows fully at once and fades out over
    180 ms after release. The timer runs only while a level moves, so a control at rest costs nothing.
    Message thread only.
*/
class HighlightFade : public juce::MouseListener, private juce::Timer
{
public:
    /** Starts listening to the owner (not to its children). */
    explicit HighlightFade (juce::Component& owner);
    ~HighlightFade() override;

    /** Optional test whether an event may raise the levels; empty lets every event through. Owners
        that can be read-only reject events while they are. */
    std::function<bool (const juce::MouseEvent&)> filter;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** max(0.55 s(hover), s(press)) with the smoothstep s: a hover alone lights a control to at most
        0.55, a press lights it fully. */
    float getHighlightAmount() const noexcept;

    /** One fade step at the given time (juce::Time::getMillisecondCounterHiRes); the timer calls it
        every 16 ms. Stops the timer when neither level moved. */
    void advanceTo (double nowMilliseconds);

    /** The time of the last step, in milliseconds of the high-resolution counter. */
    double getLastStepTime() const noexcept { return lastTime; }

    /** Whether the fade is moving a level (its timer runs). */
    bool isFading() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    void startFading();
    bool accepts (const juce::MouseEvent& e) const;

    juce::Component& owner;
    bool hoverTarget = false;
    bool pressTarget = false;

public:
    /** Levels read directly by the painters. */
    float hover = 0.0f;
    float press = 0.0f;

private:
    double lastTime = 0.0;

public:
    /** Owner-relative position of the last mouse move, enter or press seen. */
    juce::Point<float> lastMousePosition;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HighlightFade)
};

/** The smoothstep (3 - 2v) v^2 of a level in 0..1. */
float smoothStep (float v) noexcept;

/** The highlight amount of a hover and a press level: max(0.55 s(hover), s(press)). */
float highlightAmount (float hover, float press) noexcept;
} // namespace mw::ui
