/*
 * Tests the band mixer's solo and mute summing and the gain stage's level and clipping, using
 * Google Test. MixFixture gives each band a distinct power of two, so one mixed sample reads
 * directly as the bit mask of the bands that sounded. A table of solo and mute masks drives a
 * parameterised test, and further tests cover the switch threshold, out-of-range bands and NaN
 * propagation. The gain-stage tests check the dB-to-linear conversion, rejection of NaN, over
 * detection on either channel with and without clipping, and that the clipped flag reflects only
 * the most recent block.
 */
#include "BandMixer.h"
#include "GainStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int numBands = BandMixer::numBands;
constexpr int blockLength = 16;

/** Four band buffers whose band b holds 2^b on the left and -2^b on the right, so that the
    mixed sum names exactly the bands that sound. */
struct MixFixture
{
    // Band b holds 2^b on the left and -2^b on the right. For example, if bands 1 and 3 sound, the
    // mixed left sample is 2 + 8 = 10 and the right sample is -10.
    MixFixture()
    {
        for (int band = 0; band < numBands; ++band)
        {
            bands[band].setSize (2, blockLength);
            const auto value = (float) (1 << band);
            juce::FloatVectorOperations::fill (bands[band].getWritePointer (0), value, blockLength);
            juce::FloatVectorOperations::fill (bands[band].getWritePointer (1), -value, blockLength);
        }
    }

    /** The bit mask of the sounding bands, after checking that every sample agrees. */
    int mix (const BandMixer& mixer)
    {
        // Stale contents that the mixer must overwrite rather than add to.
        std::vector<float> left (blockLength, 100.0f), right (blockLength, -100.0f);
        // The buffers are pre-filled with ±100, so any mixer that adds to its output instead of
        // overwriting it would push the result outside the range 0..15.
        mixer.mixBands (bands, left.data(), right.data(), blockLength);

        // Every sample must equal the first, and the right channel must be the exact negation of
        // the left; this is what makes the single value below trustworthy.
        for (int i = 0; i < blockLength; ++i)
        {
            EXPECT_EQ (left[(size_t) i], left[0]);
            EXPECT_EQ (right[(size_t) i], -left[0]);
        }

        // A sum of distinct small powers of two is exact in float, so truncating it to int yields
        // the mask unchanged.
        return (int) left[0];
    }

    juce::AudioBuffer<float> bands[numBands];
};

// The table encodes this rule: if any band is soloed, exactly the soloed bands sound and their
// mutes are ignored (SoloBands1And3MuteBand1 gives 0b0101); with no solo, every unmuted band
// sounds.
struct SoloMuteCase
{
    const char* name;
    int soloMask;
    int muteMask;
    int soundingMask;
};

// Bit b stands for band b + 1.
const SoloMuteCase soloMuteTable[] {
    { "NothingSet", 0b0000, 0b0000, 0b1111 },
    { "MuteBand2", 0b0000, 0b0010, 0b1101 },
    { "MuteBands1And3", 0b0000, 0b0101, 0b1010 },
    { "AllMuted", 0b0000, 0b1111, 0b0000 },
    { "SoloBand4", 0b1000, 0b0000, 0b1000 },
    { "SoloAndMuteBand2", 0b0010, 0b0010, 0b0010 },
    { "SoloBands1And3MuteBand1", 0b0101, 0b0001, 0b0101 },
    { "SoloBand1MuteOthers", 0b0001, 0b1110, 0b0001 },
    { "AllSoloedAllMuted", 0b1111, 0b1111, 0b1111 },
};

// Google Test calls this to name the row in failure messages instead of dumping raw bytes.
void PrintTo (const SoloMuteCase& row, std::ostream* os)
{
    *os << row.name;
}

class BandMixerSoloMute : public testing::TestWithParam<SoloMuteCase>
{
};
} // namespace

TEST_P (BandMixerSoloMute, SoundingBandsFollowTheTruthTable)
{
    const auto& row = GetParam();
    BandMixer mixer;

    for (int band = 0; band < numBands; ++band)
    {
        // The switches take floats: bit b of each mask becomes 1.0 or 0.0 for band b.
        mixer.setSolo ((row.soloMask >> band) & 1 ? 1.0f : 0.0f, band);
        mixer.setMute ((row.muteMask >> band) & 1 ? 1.0f : 0.0f, band);
    }

    MixFixture fixture;
    EXPECT_EQ (fixture.mix (mixer), row.soundingMask);
}

// The name generator uses each row's name as the test suffix, so the names must be valid
// identifiers and unique.
INSTANTIATE_TEST_SUITE_P (Table,
                          BandMixerSoloMute,
                          testing::ValuesIn (soloMuteTable),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (BandMixer, SwitchesTurnOnFromTheMidPoint)
{
    BandMixer mixer;
    MixFixture fixture;

    // A switch is on at 0.5 and above; 0.49 leaves band index 1 sounding.
    mixer.setMute (0.49f, 1);
    EXPECT_EQ (fixture.mix (mixer), 0b1111);
    mixer.setMute (0.5f, 1);
    EXPECT_EQ (fixture.mix (mixer), 0b1101);

    mixer.setSolo (0.49f, 2);
    EXPECT_EQ (fixture.mix (mixer), 0b1101);
    mixer.setSolo (0.5f, 2);
    // Once index 2 is soloed, it alone sounds, so the mute on index 1 no longer matters.
    EXPECT_EQ (fixture.mix (mixer), 0b0100);

    // Releasing the last solo brings the mutes back.
    mixer.setSolo (0.0f, 2);
    EXPECT_EQ (fixture.mix (mixer), 0b1101);
}

TEST (BandMixer, IgnoresBandsOutsideTheFour)
{
    BandMixer mixer;
    MixFixture fixture;

    // Index -1 and index numBands must be ignored without affecting the four valid bands.
    mixer.setMute (1.0f, -1);
    mixer.setMute (1.0f, numBands);
    mixer.setSolo (1.0f, numBands);
    EXPECT_EQ (fixture.mix (mixer), 0b1111);
}

TEST (BandMixer, SilencedBandsStillCarryNonFiniteSamples)
{
    // A muted band is summed with gain 0: a NaN in it reaches the output, where the processor's
    // non-finite guard resets the filters, instead of hiding a failing filter.
    BandMixer mixer;
    MixFixture fixture;
    mixer.setMute (1.0f, 3);
    fixture.bands[3].setSample (0, 5, std::numeric_limits<float>::quiet_NaN());

    std::vector<float> left (blockLength), right (blockLength);
    mixer.mixBands (fixture.bands, left.data(), right.data(), blockLength);
    EXPECT_TRUE (std::isnan (left[5]));
    // Sample 4 is 1 + 2 + 4 = 7 because band 3 (value 8) is muted; the NaN appears only at sample
    // 5.
    EXPECT_EQ (left[4], 0b0111);
}

//==============================================================================
namespace
{
struct GainCase
{
    float dB;
    float gain;
};

void PrintTo (const GainCase& row, std::ostream* os)
{
    *os << row.dB << " dB";
}

class GainStageGain : public testing::TestWithParam<GainCase>
{
};

// This is 2x in linear gain, and its negative is 0.5x.
constexpr float sixDb = 6.0206f; // 20 log10 (2)

const GainCase gainTable[] {
    { 0.0f, 1.0f },
    { -20.0f, 0.1f },
    { 20.0f, 10.0f },
    { sixDb, 2.0f },
    { -sixDb, 0.5f },
    { -120.0f, 1.0e-6f },
};
} // namespace

TEST_P (GainStageGain, LinearGainIsTenToTheDbOverTwenty)
{
    GainStage stage;
    stage.setGainDb (GetParam().dB);

    EXPECT_EQ (stage.gainDb, GetParam().dB);
    // The tolerance is relative to the expected gain, so even -120 dB (1e-6) is checked to five
    // significant digits.
    EXPECT_NEAR (stage.gain, GetParam().gain, GetParam().gain * 1.0e-5f);

    std::vector<float> left { 0.25f, -0.5f }, right { 0.125f, 0.0f };
    stage.processWithoutClip (left.data(), right.data(), 2);
    // Exact equality holds because each output sample is the input multiplied by the stored linear
    // gain.
    EXPECT_EQ (left[0], 0.25f * stage.gain);
    EXPECT_EQ (left[1], -0.5f * stage.gain);
    EXPECT_EQ (right[0], 0.125f * stage.gain);
    EXPECT_EQ (right[1], 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Table, GainStageGain, testing::ValuesIn (gainTable));

TEST (GainStage, StartsAtUnityWithClippingEnabled)
{
    GainStage stage;
    EXPECT_EQ (stage.gainDb, 0.0f);
    EXPECT_EQ (stage.gain, 1.0f);
    EXPECT_EQ (stage.clipMode, GainStage::hardClip);
    EXPECT_TRUE (stage.clipEnabled);
    EXPECT_FALSE (stage.clipped);
}

TEST (GainStage, NotANumberLeavesTheGainUnchanged)
{
    GainStage stage;
    stage.setGainDb (-6.0f);
    const float before = stage.gain;
    // A NaN request is rejected: both the dB value and the linear gain keep their values from the
    // -6 dB call.
    stage.setGainDb (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (stage.gainDb, -6.0f);
    EXPECT_EQ (stage.gain, before);
}

namespace
{
struct ClipCase
{
    const char* name;
    float sample;
    bool overFullScale;
};

// Full scale itself is not an over; anything beyond it is, on either side.
const ClipCase clipTable[] {
    { "Zero", 0.0f, false },
    { "PlusFullScale", 1.0f, false },
    { "MinusFullScale", -1.0f, false },
    { "JustAbove", std::nextafter (1.0f, 2.0f), true },
    { "JustBelow", std::nextafter (-1.0f, -2.0f), true },
    { "FarAbove", 3.5f, true },
    { "FarBelow", -3.5f, true },
};

void PrintTo (const ClipCase& row, std::ostream* os)
{
    *os << row.name;
}

class GainStageClip : public testing::TestWithParam<ClipCase>
{
};
} // namespace

TEST_P (GainStageClip, DetectsOversInEitherChannel)
{
    const auto& row = GetParam();

    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE (channel);
        const auto limit = [] (float x)
        { return juce::jlimit (-1.0f, 1.0f, x); };

        {
            // processWithoutClip still sets the flag on an over but must leave the sample itself
            // untouched.
            GainStage input;
            std::vector<float> samples[2] { { 0.5f, 0.0f, -0.5f }, { 0.5f, 0.0f, -0.5f } };
            samples[channel][1] = row.sample;
            input.processWithoutClip (samples[0].data(), samples[1].data(), 3);
            EXPECT_EQ (input.clipped, row.overFullScale);
            EXPECT_EQ (samples[channel][1], row.sample);
        }

        // process flags an over whether or not clipping is enabled; only with clipping does it
        // clamp the sample to ±1.
        for (bool clipEnabled : { true, false })
        {
            SCOPED_TRACE (clipEnabled);
            GainStage output;
            output.clipEnabled = clipEnabled;
            std::vector<float> samples[2] { { 0.5f, 0.0f, -0.5f }, { 0.5f, 0.0f, -0.5f } };
            samples[channel][1] = row.sample;
            output.process (samples[0].data(), samples[1].data(), 3);
            EXPECT_EQ (output.clipped, row.overFullScale);
            EXPECT_EQ (samples[channel][1], clipEnabled ? limit (row.sample) : row.sample);
            // The neighbouring sample at 0.5 must pass through unchanged in both modes.
            EXPECT_EQ (samples[channel][0], 0.5f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table,
                          GainStageClip,
                          testing::ValuesIn (clipTable),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

TEST (GainStage, SixDecibelsOnAFullScaleSineWithAndWithoutTheLimiter)
{
    constexpr int length = 480;
    constexpr double cycles = 10.0;
    std::vector<float> sine (length);

    // 10 whole cycles over 480 samples: the peaks at 12 and 36 samples per cycle land exactly.
    for (int i = 0; i < length; ++i)
        sine[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * cycles * i / length);

    for (bool limiter : { true, false })
    {
        SCOPED_TRACE (limiter);
        GainStage output;
        output.clipEnabled = limiter;
        // About 2x gain turns ±1 peaks into ±2. The limiter clamps them to exactly ±1, and without
        // it they stay within 1e-4 of ±2.
        output.setGainDb (sixDb);

        auto left = sine, right = sine;
        output.process (left.data(), right.data(), length);

        const auto range = juce::FloatVectorOperations::findMinAndMax (left.data(), length);
        EXPECT_TRUE (output.clipped);

        if (limiter)
        {
            EXPECT_EQ (range.getEnd(), 1.0f);
            EXPECT_EQ (range.getStart(), -1.0f);
        }
        else
        {
            EXPECT_NEAR (range.getEnd(), 2.0f, 1.0e-4f);
            EXPECT_NEAR (range.getStart(), -2.0f, 1.0e-4f);
        }

        // Both channels received the same input, so they must come out identical.
        EXPECT_EQ (left, right);

        // The flag describes the last block only.
        std::vector<float> quietLeft (length, 0.25f), quietRight (length, -0.25f);
        output.process (quietLeft.data(), quietRight.data(), length);
        // A quiet block clears the flag set by the previous block.
        EXPECT_FALSE (output.clipped);
    }
}
