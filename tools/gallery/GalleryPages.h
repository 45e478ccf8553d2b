#pragma once

#include "SiblingTestHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace gallery
{
/** One drawn state of a widget: the PNG is named after the page and the state. */
struct Shot
{
    juce::String state;
    juce::Image image;
};

/** A widget's page: draws the widget in each of its states on a fresh host. */
struct Page
{
    juce::String name;
    std::function<std::vector<Shot> (kelo::testing::SiblingTestHost&)> draw;
};

/** Every page of the gallery, in drawing order. A new widget registers its page here. */
const std::vector<Page>& allPages();

/** The component and its children drawn at twice their size over the editor's background, with a
    margin around them. */
juce::Image render (juce::Component& component);

// The pages of the sibling controls.
std::vector<Shot> drawParamMenuPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawRadioRowPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawDriveLevelDialPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawVerticalFaderPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawRoutingSelectorPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawLedTogglePage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawAmountBarPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawTransferCurvePage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawGradientMeterPage (kelo::testing::SiblingTestHost& host);

// The pages of the frequency display and the band readout.
std::vector<Shot> drawFrequencyDisplayPage (kelo::testing::SiblingTestHost& host);
std::vector<Shot> drawBandReadoutPage (kelo::testing::SiblingTestHost& host);
} // namespace gallery
