/*
 * Eases a control's hover and press levels toward targets that its mouse events set. The mouse
 * handlers only set hoverTarget and pressTarget (a press also jumps its level to 1) and start a 16
 * ms timer if none is running. On each tick, advanceTo moves each level linearly at its own in or
 * out rate and repaints the owner, stopping the timer once neither level changed. Painters turn
 * the two levels into one value through highlightAmount, which shapes each with smoothstep.
 */
#include "HighlightFade.h"

#include <functional>

namespace mw::ui
{
namespace
{
    constexpr int timerIntervalMs = 16;
    // The longest step one timer tick may take: after a stall the fade resumes instead of jumping.
    constexpr double maximumStepSeconds = 0.1;
    constexpr double hoverInSeconds = 0.12;
    constexpr double hoverOutSeconds = 0.2;
    constexpr double pressInSeconds = 0.05;
    constexpr double pressOutSeconds = 0.18;
    // A hover alone lights a control to at most this.
    constexpr float hoverWeight = 0.55f;
} // namespace

float smoothStep (float v) noexcept
{
    return (3.0f - 2.0f * v) * v * v;
}

float highlightAmount (float hover, float press) noexcept
{
    // Example: hover 1 and press 0.5 give max(0.55 × 1, 0.5) = 0.55, since smoothStep(0.5) = (3 -
    // 1) × 0.25 = 0.5.
    return std::max (hoverWeight * smoothStep (hover), smoothStep (press));
}

HighlightFade::HighlightFade (juce::Component& ownerToListenTo) :
    owner (ownerToListenTo)
{
    owner.addMouseListener (this, false);
}

HighlightFade::~HighlightFade()
{
    owner.removeMouseListener (this);
    filter = nullptr;
    stopTimer();
}

bool HighlightFade::accepts (const juce::MouseEvent& e) const
{
    return filter == nullptr || filter (e);
}

void HighlightFade::mouseMove (const juce::MouseEvent& e)
{
    lastMousePosition = e.position;
    hoverTarget = accepts (e);
    owner.repaint();
    startFading();
}

void HighlightFade::mouseEnter (const juce::MouseEvent& e)
{
    lastMousePosition = e.position;
    hoverTarget = accepts (e);
    startFading();
}

void HighlightFade::mouseExit (const juce::MouseEvent&)
{
    hoverTarget = false;
    startFading();
}

void HighlightFade::mouseDown (const juce::MouseEvent& e)
{
    lastMousePosition = e.position;

    if (! accepts (e))
        return;

    pressTarget = true;
    // The level jumps straight to full, and pressTarget holds it at 1 until release, so only the
    // fade out is gradual.
    press = 1.0f;
    owner.repaint();
    startFading();
}

void HighlightFade::mouseUp (const juce::MouseEvent& e)
{
    pressTarget = false;
    // The release can land outside the owner after a drag left it, so hover stays only if the
    // release point lies inside the owner's bounds and the filter accepts it.
    hoverTarget = accepts (e) && e.position.x >= 0.0f && e.position.x < static_cast<float> (owner.getWidth())
                  && e.position.y >= 0.0f && e.position.y < static_cast<float> (owner.getHeight());
    startFading();
}

float HighlightFade::getHighlightAmount() const noexcept
{
    return highlightAmount (hover, press);
}

void HighlightFade::startFading()
{
    // A running timer keeps its lastTime, so a new mouse event never resets the step clock in the
    // middle of a fade.
    if (isTimerRunning())
        return;

    lastTime = juce::Time::getMillisecondCounterHiRes();
    startTimer (timerIntervalMs);
}

void HighlightFade::timerCallback()
{
    advanceTo (juce::Time::getMillisecondCounterHiRes());
}

void HighlightFade::advanceTo (double nowMilliseconds)
{
    // Example: a 40 ms gap with hoverTarget set raises hover by 0.04 / 0.12 ≈ 0.33. A 500 ms stall
    // is clamped to 0.1 s.
    const auto dt = static_cast<float> (juce::jlimit (0.0, maximumStepSeconds, (nowMilliseconds - lastTime) * 0.001));
    lastTime = nowMilliseconds;

    const auto oldHover = hover;
    const auto oldPress = press;

    hover = hoverTarget ? std::min (hover + dt / static_cast<float> (hoverInSeconds), 1.0f)
                        : std::max (hover - dt / static_cast<float> (hoverOutSeconds), 0.0f);
    press = pressTarget ? std::min (press + dt / static_cast<float> (pressInSeconds), 1.0f)
                        : std::max (press - dt / static_cast<float> (pressOutSeconds), 0.0f);

    const std::equal_to<float> unchanged;

    // Both levels are clamped to exactly 0 or 1, so the exact comparison detects that they have
    // settled and lets the timer stop.
    if (unchanged (hover, oldHover) && unchanged (press, oldPress))
        stopTimer();
    else
        owner.repaint();
}
} // namespace mw::ui
