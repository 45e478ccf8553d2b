#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mw::ui
{
/** The steps the kit's dials and bars share, as fractions of the range: one wheel notch, an arrow
    key, and an arrow key with Shift. */
inline constexpr float wheelNotchStep = 1.0f / 80.0f;
inline constexpr float arrowKeyStep = 0.0125f;
inline constexpr float fineArrowKeyStep = 0.0025f;

/** The direction one wheel movement steps a value: 1 up, -1 down, flipped for a reversed wheel. A
    purely horizontal movement (a vertical delta of 0) counts as a step down. An inertial movement
    (the glide after a flick) gives 0: controls step only on the user's own movement.
*/
inline float wheelStepDirection (const juce::MouseWheelDetails& wheel) noexcept
{
    if (wheel.isInertial)
        return 0.0f;

    const auto direction = wheel.deltaY > 0.0f ? 1.0f : -1.0f;
    return wheel.isReversed ? -direction : direction;
}

/** 1 for the up and right arrow keys, -1 for down and left, 0 for every other key. */
inline float arrowKeyDirection (const juce::KeyPress& key) noexcept
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return 1.0f;

    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return -1.0f;

    return 0.0f;
}
} // namespace mw::ui
