#pragma once

#include "EditHistory.h"
#include "EditorTestSupport.h"
#include "PresetManager.h"
#include "QuillmontAudioProcessor.h"

#include <gtest/gtest.h>

namespace editortest
{
/** A processor and a preset manager on it whose presets folder is a fresh temporary folder, so that
    no test reads or writes the user's presets. */
class PresetFolderFixture : public ::testing::Test
{
protected:
    PresetFolderFixture() :
        // A fresh name per fixture: test processes run in parallel and must never share a folder.
        root (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("QuillmontEditorPresetTests-" + juce::Uuid().toString())),
        presetsFolder (root.getChildFile ("Presets")),
        presets (processor, makeConfig (presetsFolder))
    {
    }

    ~PresetFolderFixture() override { root.deleteRecursively(); }

    static qm::PresetManager::Config makeConfig (const juce::File& folder)
    {
        auto config = qm::PresetManager::makeConfig();
        config.presetsFolder = folder;
        return config;
    }

    juce::File presetFile (const juce::String& name) const { return presetsFolder.getChildFile (name + ".quillpreset"); }

    /** Writes user preset files holding the current parameters, without touching the current name. */
    void writeUserPresets (const juce::StringArray& names)
    {
        juce::MemoryBlock blob;
        processor.getPresetState (blob);

        for (const auto& name : names)
            ASSERT_TRUE (presetFile (name).replaceWithData (blob.getData(), blob.getSize())) << name;
    }

    float plain (const juce::String& id)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        return parameter == nullptr ? -1.0e9f : parameter->convertFrom0to1 (parameter->getValue());
    }

    void setPlain (const juce::String& id, float value)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    QuillmontAudioProcessor processor;
    juce::File root, presetsFolder;
    qm::PresetManager presets;
};

/** Whether a display is there for tests that open desktop windows. */
inline bool haveDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
} // namespace editortest
