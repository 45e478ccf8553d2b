#pragma once

#include "MessageLoop.h"
#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <functional>
#include <optional>

namespace qm::test
{
using testsupport::flushMessageLoop;
using testsupport::runMessageLoopUntil;

/** Points HOME, and with it the application-data folder, at a fresh temporary folder for the
    lifetime of the object, so that the process-wide preferences file is a private one. Create it
    while no processor exists: a live preferences object keeps the file it was opened with. */
class ScopedTemporaryHome
{
public:
    ScopedTemporaryHome() :
        folder (juce::File::createTempFile ("quillmont-home"))
    {
        folder.createDirectory();

        if (const char* home = std::getenv ("HOME"))
            previousHome = home;

        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryHome()
    {
        if (previousHome.has_value())
            ::setenv ("HOME", previousHome->toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File& getFolder() const { return folder; }

private:
    juce::File folder;
    std::optional<juce::String> previousHome;
};

/** Counts how often the host would be told that the plug-in's non-parameter state changed. */
struct HostChangeCounter : juce::AudioProcessorListener
{
    explicit HostChangeCounter (juce::AudioProcessor& processorToWatch) :
        processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~HostChangeCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++nonParameterStateChanges;
    }

    juce::AudioProcessor& processor;
    int nonParameterStateChanges = 0;
};

/** Counts change messages delivered by a broadcaster. */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& broadcasterToWatch) :
        broadcaster (broadcasterToWatch)
    {
        broadcaster.addChangeListener (this);
    }

    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }

    juce::ChangeBroadcaster& broadcaster;
    int changes = 0;
};

inline juce::RangedAudioParameter& parameter (QuillmontAudioProcessor& processor, const juce::String& id)
{
    auto* found = processor.getValueTreeState().getParameter (id);
    jassert (found != nullptr);
    return *found;
}

inline float plainValue (QuillmontAudioProcessor& processor, const juce::String& id)
{
    return processor.getValueTreeState().getRawParameterValue (id)->load();
}

/** Sets a parameter's plain value as the host would (no gesture). */
inline void setPlainValue (QuillmontAudioProcessor& processor, const juce::String& id, float value)
{
    auto& p = parameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
}

inline juce::MemoryBlock hostState (QuillmontAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}
} // namespace qm::test
