#pragma once

/** A linear gain set in dB, with clip detection and an optional hard clip at full scale.

    The processor owns two: the input stage, which only measures, and the output stage, which
    also clips while the limiter is on. Both report whether the last processed block went beyond
    full scale, so the clip indicator reacts to overs whether or not they were clipped.

    The members are public because the processor's parameter dispatch writes `clipEnabled` and its
    block processing reads `clipped`; set the gain through setGainDb so that the two gain fields
    agree. All calls come from the audio thread.
*/
class GainStage
{
public:
    /** The only clip mode: samples beyond full scale are clamped to it. */
    static constexpr int hardClip = 1;

    /** Stores the gain in dB and its linear value 10^(dB/20), computed in single precision.
        A value that is not a number leaves the gain unchanged. */
    void setGainDb (float dB) noexcept;

    /** Multiplies both channels by the gain in place; `clipped` tells whether any result lies
        beyond ±1. Nothing is clipped. */
    void processWithoutClip (float* left, float* right, int numSamples) noexcept;

    /** Multiplies both channels by the gain in place and, while clipping is enabled in the hard
        clip mode, clamps every result to [-1, 1]; `clipped` tells whether any result lay beyond
        ±1 before clamping. A sample of exactly ±1 is not an over. */
    void process (float* left, float* right, int numSamples) noexcept;

    float gainDb = 0.0f;
    float gain = 1.0f;
    int clipMode = hardClip;
    bool clipEnabled = true;
    /** Whether the last processed block had a sample beyond full scale. */
    bool clipped = false;

private:
    bool applyGain (float* samples, int numSamples, bool clamp) const noexcept;
};
