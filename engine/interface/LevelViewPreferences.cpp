#include "LevelViewPreferences.h"

#include "ProcessWideInstance.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const levelViewKey = "levelViewDb";
const char* const showTooltipsKey = "showTooltips";

// A setter saves at once; the delay covers only changes made to the properties some other way.
constexpr int millisecondsBeforeSaving = 3000;

/** The stored level view as an int. The framework's integer parse overflows on the text of the most
    negative int; the double parse cannot, and truncates like it for every value that can be valid. */
int readStoredLevelViewDb (const juce::String& text)
{
    const auto value = text.getDoubleValue();

    // Anything beyond a few digits is not a valid range anyway.
    return std::isfinite (value) && std::abs (value) < 1000.0 ? static_cast<int> (value) : 0;
}
} // namespace

LevelViewPreferences::LevelViewPreferences() :
    LevelViewPreferences (getDefaultSettingsFile())
{
}

LevelViewPreferences::LevelViewPreferences (const juce::File& settingsFile) :
    properties (std::make_unique<juce::PropertiesFile> (settingsFile, makeOptions()))
{
    load();
}

LevelViewPreferences::~LevelViewPreferences() = default;

std::shared_ptr<LevelViewPreferences> LevelViewPreferences::getShared()
{
    static qm::ProcessWideInstance<LevelViewPreferences> holder;

    return holder.getOrCreate ([]
                               { return std::make_shared<LevelViewPreferences>(); });
}

juce::File LevelViewPreferences::getDefaultSettingsFile()
{
    // On Windows this is the file the framework itself would choose for these options (the roaming
    // application-data folder); elsewhere the framework's own default lies outside the user's
    // configuration folder, so the file is placed here on every platform.
    const auto options = makeOptions();

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName + options.filenameSuffix);
}

juce::PropertiesFile::Options LevelViewPreferences::makeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Preferences";
    options.filenameSuffix = ".settings";
    options.folderName = juce::String ("Quillmont") + "/Data";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

bool LevelViewPreferences::isLevelViewDb (int db) noexcept
{
    return std::find (levelViewsDb.begin(), levelViewsDb.end(), db) != levelViewsDb.end();
}

void LevelViewPreferences::load()
{
    const auto stored = readStoredLevelViewDb (properties->getValue (levelViewKey, "0"));
    levelViewDb = isLevelViewDb (stored) ? stored : 0;
    showTooltips = properties->getBoolValue (showTooltipsKey, true);
}

void LevelViewPreferences::setLevelViewDb (int db)
{
    if (! isLevelViewDb (db))
        return;

    levelViewDb = db;
    properties->setValue (levelViewKey, db);
    properties->saveIfNeeded();
    sendChangeMessage();
}

void LevelViewPreferences::setShowTooltips (bool on)
{
    showTooltips = on;
    properties->setValue (showTooltipsKey, on);

    const juce::ScopedLock fileLock (properties->getLock());
    properties->saveIfNeeded();
}
