#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace qm
{
/** Where a faded switch between quality modes stands. */
enum class QualitySwitchState
{
    Idle = 0,
    FadingOut = 1,
    Muted = 2,
    FadingIn = 3
};

/** The faded switch between the standard and the high-quality modes: it fades the output out over
    10 ms, has the modes switched, keeps the output silent while the new modes fill, and fades it
    back in over 10 ms. It decides once per chunk and yields one gain per sample; its owner switches
    the modes and says how many samples they need to fill.

    A request is looked at only while idle or fading out: one made later starts a new cycle once
    the switch is idle again, and one withdrawn during the fade-out still fades back in, without a
    switch. All calls come from the audio thread, except prepare, which the host calls while it
    does not process.
*/
class QualitySwitch
{
public:
    /** Fades of floor (0.01 x sampleRate) samples; idle, at full gain. */
    void prepare (double sampleRate) noexcept;

    /** At the start of every chunk, with whether the requested modes differ from the active ones.
        Idle with a request: the fade-out starts. The fade-out finished with the request still
        standing: switchModes () switches the modes and returns the samples they need to fill, and
        the output stays silent that long from this chunk on; without the request any more, the
        fade-in starts. */
    template <typename SwitchModes>
    void startChunk (bool requestDiffers, SwitchModes&& switchModes) noexcept
    {
        if (state == QualitySwitchState::Idle)
        {
            if (requestDiffers)
            {
                state = QualitySwitchState::FadingOut;
                fade.setTargetValue (0.0f);
            }
        }
        else if (state == QualitySwitchState::FadingOut && ! fade.isSmoothing())
        {
            if (requestDiffers)
            {
                muteRemaining = switchModes();
                state = QualitySwitchState::Muted;
            }
            else
            {
                fadeIn();
            }
        }
    }

    /** Whether this chunk's output takes the switch's gains: in every state but Idle, as startChunk
        left it. */
    bool isSwitching() const noexcept { return state != QualitySwitchState::Idle; }

    /** Writes the gains of the chunk's samples, one each, moving the fade and the silence on. The
        switch may become idle within the chunk: the samples after that get 1. */
    void computeGains (float* gains, int numSamples) noexcept;

    QualitySwitchState getState() const noexcept { return state; }

private:
    void fadeIn() noexcept;

    QualitySwitchState state = QualitySwitchState::Idle;
    /** The gain of the fades. */
    juce::SmoothedValue<float> fade { 1.0f };
    /** Samples still to silence while Muted. */
    int muteRemaining = 0;
};
} // namespace qm
