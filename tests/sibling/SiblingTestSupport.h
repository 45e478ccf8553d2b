/*
 * Shared fixture and names for the sibling widget tests. HostFixture gives each test a fresh
 * SiblingTestHost, since gtest builds the fixture anew for every test. It also gives short helpers
 * to fetch a parameter by id, read or write its plain value, and count undo steps.
 */
#pragma once

#include "MessageLoop.h"
#include "MouseEvents.h"
#include "SiblingTestHost.h"
#include "kit/GestureCounter.h"
#include "kit/ImageTestHelpers.h"
#include "sibling/SiblingParameterIds.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace siblingtest
{
namespace ids = mw::ui::siblingIds;
using kittest::GestureCounter;
using testsupport::click;
using testsupport::drag;
using testsupport::makeMouseEvent;
using testsupport::makeWheel;

/** The sibling host: what every sibling widget edits in these tests. */
class HostFixture : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id) { return host.parameter (id); }

    float plainValue (const juce::String& id) { return kittest::plain (parameter (id)); }
    void setPlainValue (const juce::String& id, float plain) { kittest::setPlain (parameter (id), plain); }

    // Tests record this before an action and compare it afterwards to count the undo steps the
    // action made.
    size_t undoSteps() { return host.getEditHistory().getUndoCount(); }

    kelo::testing::SiblingTestHost host;
};

using kittest::paintAlone;
} // namespace siblingtest
