#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <memory>

/** The per-user preferences that outlive any project: the default band level display range and
    whether tooltips are shown.

    One object serves every plug-in instance in the process (getShared). It is backed by a small XML
    settings file in the user's application-data folder; a missing or unreadable file gives the
    defaults, and failures to write are not reported. Everything except getShared runs on the message
    thread.
*/
class LevelViewPreferences : public juce::ChangeBroadcaster
{
public:
    /** Reads the settings file in the user's application-data folder. */
    LevelViewPreferences();

    /** Reads the given settings file instead: for a caller that must not touch the user's folder. */
    explicit LevelViewPreferences (const juce::File& settingsFile);

    /** Writes any change that is still unsaved. */
    ~LevelViewPreferences() override;

    /** The process-wide object: the live one while any holder keeps it, else a freshly loaded one. */
    static std::shared_ptr<LevelViewPreferences> getShared();

    /** "Quillmont/Data/Preferences.settings" in the user's application-data folder. */
    static juce::File getDefaultSettingsFile();

    static juce::PropertiesFile::Options makeOptions();

    /** The ranges the band level dials offer, each as the top of the view in dB, narrowest first. */
    static constexpr std::array<int, 4> levelViewsDb { 3, 6, 12, 24 };

    /** Whether a level view value is one of `levelViewsDb`. */
    static bool isLevelViewDb (int db) noexcept;

    /** Reads both values back from the properties; out-of-set level values read as 0 (none). */
    void load();

    /** Stores a new default range, saves the file at once and sends a change message; values other
        than 3, 6, 12 and 24 are ignored. */
    void setLevelViewDb (int db);

    /** Stores the tooltip switch and saves the file at once; sends no change message (the editors
        read the flag on their next refresh). */
    void setShowTooltips (bool on);

    /** The settings file that backs this object. */
    juce::File getFile() const { return properties->getFile(); }

private:
    std::unique_ptr<juce::PropertiesFile> properties;

public:
    /** Preferred top of the band level range in dB (3, 6, 12 or 24); 0 when none is stored. */
    int levelViewDb = 0;
    bool showTooltips = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelViewPreferences)
};
