#include "LevelDial.h"
#include "PanelTestSupport.h"

#include "BandCardHeader.h"
#include "ParameterIds.h"

namespace
{
using kittest::GestureCounter;
using kittest::makeMouseEvent;
using kittest::makeWheel;

/** The dial of band 2 at the card's size, on a real parameter tree, with a level view the test
    sets. */
class LevelDialFixture : public kittest::ProcessorFixture
{
protected:
    LevelDialFixture()
    {
        dial.setSize (44, 44);
        dial.rangeProvider = [this]
        { return viewTopDb; };
    }

    juce::RangedAudioParameter& level() { return parameter (qm::ParameterIds::bandLevel[1]); }
    float levelDb() { return plainValue (qm::ParameterIds::bandLevel[1]); }
    void setLevelDb (float db) { setPlainValue (qm::ParameterIds::bandLevel[1], db); }

    /** Presses a key as the framework delivers it to the focused dial. */
    bool press (int keyCode, juce::ModifierKeys mods = {})
    {
        return dial.keyPressed (juce::KeyPress (keyCode, mods, 0));
    }

    /** How strongly the over-the-top dot shows: pixels of its core colour (the band colour a quarter
        of the way to white, bluer than the arc's 45 %) at the end of the scale. */
    double overTopInk()
    {
        const auto core = mw::ui::bandColour (1).interpolatedWith (juce::Colours::white, 0.25f);
        const auto image = qmtest::render (dial);
        const auto u = 44.0f / 96.0f;
        const auto end = juce::Point<float> (22.0f, 22.0f) + juce::Point<float> (std::sin (2.3562f), -std::cos (2.3562f)) * (41.0f * u);
        const auto probe = juce::Rectangle<float> (3.0f, 3.0f).withCentre (end).getSmallestIntegerContainer();
        double ink = 0.0;

        for (int y = probe.getY(); y < probe.getBottom(); ++y)
            for (int x = probe.getX(); x < probe.getRight(); ++x)
                if (kittest::coloursNear (image.getPixelAt (x, y), core, 14))
                    ink += 1.0;

        return ink;
    }

    int viewTopDb = 12;
    qm::ui::LevelDial dial { parameter (qm::ParameterIds::bandLevel[1]), 1 };
};
} // namespace

TEST_F (LevelDialFixture, MapsLevelsToPositionsAndBack)
{
    struct Row
    {
        int top;
        float db, position;
    };

    // Lower half logarithmic (60 dB per decade of position), 0 dB straight up, upper half linear to
    // the view's top; beyond the top the position runs on past 1.
    for (const auto& row : { Row { 12, -120.0f, 0.0f },
                             Row { 12, -60.0f, 0.05f },
                             Row { 12, -6.0f, 0.5f * std::pow (10.0f, -0.1f) },
                             Row { 12, 0.0f, 0.5f },
                             Row { 12, 6.0f, 0.75f },
                             Row { 12, 12.0f, 1.0f },
                             Row { 12, 24.0f, 1.5f },
                             Row { 3, 3.0f, 1.0f },
                             Row { 24, 12.0f, 0.75f },
                             Row { 0, 1.0f, 1.0f } }) // a top below 1 dB counts as 1
    {
        viewTopDb = row.top;
        setLevelDb (row.db);
        EXPECT_NEAR (dial.getPosition(), row.position, 1.0e-4f) << row.db << " dB at top " << row.top;

        setLevelDb (-30.0f);
        dial.setPosition (row.position);
        EXPECT_NEAR (levelDb(), row.db, 0.01f) << "position " << row.position << " at top " << row.top;
    }

    // Without a provider the view tops out at +12 dB; positions below 0 are silence and nothing
    // goes past the parameter's +24 dB.
    dial.rangeProvider = nullptr;
    setLevelDb (12.0f);
    EXPECT_NEAR (dial.getPosition(), 1.0f, 1.0e-5f);
    dial.setPosition (-0.3f);
    EXPECT_FLOAT_EQ (levelDb(), -120.0f);
    dial.setPosition (5.0f);
    EXPECT_FLOAT_EQ (levelDb(), 24.0f);
}

TEST_F (LevelDialFixture, ArrowKeysStepThePositionAsOneGestureEach)
{
    struct Row
    {
        int top, key;
        juce::ModifierKeys mods;
        float expectedDb;
    };

    const auto down = -60.0f * std::log10 (1.0f / (1.0f - 2.0f * 0.0125f)); // 0.4875 of the travel

    for (const auto& row : { Row { 12, juce::KeyPress::upKey, {}, 0.3f },
                             Row { 12, juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0.06f },
                             Row { 3, juce::KeyPress::upKey, {}, 0.075f },
                             Row { 12, juce::KeyPress::leftKey, {}, down } })
    {
        viewTopDb = row.top;
        setLevelDb (0.0f);
        GestureCounter gestures (level());

        EXPECT_TRUE (press (row.key, row.mods));
        EXPECT_NEAR (levelDb(), row.expectedDb, 0.002f) << "key " << row.key << " at top " << row.top;
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }

    // Host shortcuts pass: Ctrl+arrow and other keys are not consumed and change nothing.
    setLevelDb (0.0f);
    EXPECT_FALSE (press (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (press ('a'));
    EXPECT_FLOAT_EQ (levelDb(), 0.0f);
}

TEST_F (LevelDialFixture, DragReachesTheViewTopIn100PixelsAndGoesOnToTheCeiling)
{
    setLevelDb (0.0f);
    GestureCounter gestures (level());

    dial.mouseDown (makeMouseEvent (dial, { 22.0f, 200.0f }));
    EXPECT_EQ (gestures.open(), 1);

    dial.mouseDrag (makeMouseEvent (dial, { 22.0f, 100.0f }, {}, 1, { 22.0f, 200.0f }, true));
    EXPECT_NEAR (levelDb(), 12.0f, 0.01f);
    EXPECT_EQ (overTopInk(), 0.0);

    // On past the top: +18 dB at 150 px, then held at +24 dB however far the drag goes. The
    // pointer stays at the end of the scale and the over-the-top dot lights.
    dial.mouseDrag (makeMouseEvent (dial, { 22.0f, 50.0f }, {}, 1, { 22.0f, 200.0f }, true));
    EXPECT_NEAR (levelDb(), 18.0f, 0.01f);
    dial.mouseDrag (makeMouseEvent (dial, { 22.0f, -400.0f }, {}, 1, { 22.0f, 200.0f }, true));
    EXPECT_FLOAT_EQ (levelDb(), 24.0f);
    EXPECT_GT (overTopInk(), 2.0);

    // Shift: 1000 px for the whole travel, measured from the press.
    dial.mouseDrag (makeMouseEvent (dial, { 22.0f, 150.0f }, juce::ModifierKeys::shiftModifier, 1, { 22.0f, 200.0f }, true));
    EXPECT_NEAR (levelDb(), 12.0f * 2.0f * 0.05f, 0.01f);

    dial.mouseUp (makeMouseEvent (dial, { 22.0f, 150.0f }));
    EXPECT_EQ (gestures.begins, 1);
    EXPECT_EQ (gestures.ends, 1);

    // A drag without a press (its mouseDown went elsewhere) changes nothing.
    dial.mouseDrag (makeMouseEvent (dial, { 22.0f, 0.0f }, {}, 1, { 22.0f, 200.0f }, true));
    EXPECT_NEAR (levelDb(), 1.2f, 0.01f);
}

TEST_F (LevelDialFixture, WheelStepsAnEightiethAndIgnoresInertia)
{
    struct Row
    {
        float deltaY;
        bool reversed, inertial;
        float expectedPosition;
    };

    for (const auto& row : { Row { 0.2f, false, false, 0.5f + 1.0f / 80.0f },
                             Row { -0.2f, false, false, 0.5f - 1.0f / 80.0f },
                             Row { 0.0f, false, false, 0.5f - 1.0f / 80.0f }, // no movement counts as down
                             Row { 0.2f, true, false, 0.5f - 1.0f / 80.0f },
                             Row { 0.2f, false, true, 0.5f } })
    {
        setLevelDb (0.0f);
        GestureCounter gestures (level());

        dial.mouseWheelMove (makeMouseEvent (dial, { 22.0f, 22.0f }), makeWheel (row.deltaY, row.reversed, row.inertial));

        EXPECT_NEAR (dial.getPosition(), row.expectedPosition, 1.0e-4f) << row.deltaY << (row.reversed ? " reversed" : "") << (row.inertial ? " inertial" : "");
        EXPECT_EQ (gestures.begins, row.inertial ? 0 : 1);
        EXPECT_EQ (gestures.open(), 0);
    }
}

TEST_F (LevelDialFixture, ANarrowerViewKeepsTheLevelAndLightsTheDot)
{
    viewTopDb = 24;
    setLevelDb (12.0f);
    EXPECT_NEAR (dial.getPosition(), 0.75f, 1.0e-5f);
    EXPECT_EQ (overTopInk(), 0.0);

    viewTopDb = 6;
    EXPECT_FLOAT_EQ (levelDb(), 12.0f);
    EXPECT_NEAR (dial.getPosition(), 1.5f, 1.0e-5f);
    EXPECT_GT (overTopInk(), 2.0);

    // Exactly at the top is not above it.
    setLevelDb (6.0f);
    EXPECT_EQ (overTopInk(), 0.0);
}

TEST_F (LevelDialFixture, DoubleClickResetsToZeroDecibelsAsOneUndoStep)
{
    setLevelDb (7.5f);
    const auto stepsBefore = undoSteps();

    dial.mouseDoubleClick (makeMouseEvent (dial, { 22.0f, 22.0f }, {}, 2));

    EXPECT_FLOAT_EQ (levelDb(), 0.0f);
    EXPECT_EQ (undoSteps(), stepsBefore + 1);
}

TEST_F (LevelDialFixture, PaintsThePointerAtItsAngleWithNoArcAtZeroDecibels)
{
    // 0 dB: the pointer points straight up from the cap, and no value arc leaves the top.
    setLevelDb (0.0f);
    auto image = qmtest::render (dial);
    const auto arcColour = mw::ui::bandColour (1).interpolatedWith (juce::Colours::white, 0.45f);
    const auto u = 44.0f / 96.0f;

    const auto litOnTrack = [&] (const juce::Image& img, float angleDegrees)
    {
        const auto a = juce::degreesToRadians (angleDegrees);
        const auto p = juce::Point<float> (22.0f, 22.0f) + juce::Point<float> (std::sin (a), -std::cos (a)) * (41.0f * u);
        return kittest::coloursNear (img.getPixelAt (juce::roundToInt (p.x - 0.5f), juce::roundToInt (p.y - 0.5f)).withAlpha (juce::uint8 { 255 }), arcColour, 60);
    };

    EXPECT_FALSE (litOnTrack (image, 45.0f));
    EXPECT_FALSE (litOnTrack (image, -45.0f));

    // +6 dB at top 12 is three quarters of the travel: the arc runs right of the top to 67.5 deg.
    setLevelDb (6.0f);
    image = qmtest::render (dial);
    EXPECT_TRUE (litOnTrack (image, 45.0f));
    EXPECT_FALSE (litOnTrack (image, -45.0f));
    EXPECT_FALSE (litOnTrack (image, 110.0f));
}
