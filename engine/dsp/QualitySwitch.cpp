/*
 * Turns the switch's state into one gain per sample, keeping the silence count and fade in step.
 * startChunk acts once per chunk, and computeGains then counts down the silence and steps the
 * fades sample by sample.
 */
#include "QualitySwitch.h"

namespace qm
{
namespace
{
    constexpr double fadeSeconds = 0.01;
} // namespace

void QualitySwitch::prepare (double sampleRate) noexcept
{
    state = QualitySwitchState::Idle;
    muteRemaining = 0;
    // Ramps of floor (0.01 x rate) steps, for example 480 at 48 kHz.
    fade.reset (sampleRate, fadeSeconds);
    // Jumps to full gain with no ramp left from before.
    fade.setCurrentAndTargetValue (1.0f);
}

void QualitySwitch::fadeIn() noexcept
{
    state = QualitySwitchState::FadingIn;
    fade.setTargetValue (1.0f);
}

void QualitySwitch::computeGains (float* gains, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (state == QualitySwitchState::Muted)
        {
            if (muteRemaining > 0)
            {
                gains[i] = 0.0f;
                --muteRemaining;
                continue;
            }

            // The silence ends at this sample, which already takes the fade-in's first step rather
            // than 0.
            fadeIn();
        }

        switch (state)
        {
            case QualitySwitchState::FadingOut:
                // Once the ramp reaches 0 this keeps yielding 0 until the next startChunk moves
                // on.
                gains[i] = fade.getNextValue();
                break;

            case QualitySwitchState::FadingIn:
                gains[i] = fade.getNextValue();

                // After the last step the following samples fall to the Idle case.
                if (! fade.isSmoothing())
                    state = QualitySwitchState::Idle;

                break;

            case QualitySwitchState::Idle:
            case QualitySwitchState::Muted:
                // Back to Idle within this chunk: the rest passes at full level.
                gains[i] = 1.0f;
                break;
        }
    }
}
} // namespace qm
