/*
 * Brings the shared message-loop and mouse-event helpers into kittest and gives tests a fixture
 * that owns a real audio processor. Bound controls edit that processor's parameters, and its edit
 * history counts the undo steps tests expect. Parameters are looked up by ID, and an unknown ID
 * records a test failure.
 */
#pragma once

#include "MessageLoop.h"
#include "MouseEvents.h"
#include "QuillmontAudioProcessor.h"
#include "kit/GestureCounter.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kittest
{
using testsupport::flushMessageLoop;
using testsupport::makeMouseEvent;
using testsupport::makeWheel;
using testsupport::runMessageLoopFor;
using testsupport::runMessageLoopUntil;

/** A real processor, its parameter tree and edit history: what every bound control edits. */
class ProcessorFixture : public ::testing::Test
{
protected:
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    float plainValue (const juce::String& id) { return plain (parameter (id)); }
    void setPlainValue (const juce::String& id, float value) { setPlain (parameter (id), value); }

    size_t undoSteps() const { return history.getUndoCount(); }

    QuillmontAudioProcessor processor;
    // Declared after processor, so it is bound only once the processor is constructed.
    EditHistory& history = processor.getEditHistory();
};
} // namespace kittest
