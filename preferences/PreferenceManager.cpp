#include "preferences/PreferenceManager.h"

#include "presets/XmlNestingGuard.h"

namespace quillfern
{
namespace
{
// JUCE parses a settings file with a recursive parser; one nested too deeply is refused
// before the framework ever opens it, like any other file that is not a settings file.
bool isSafeToOpen (const juce::File& file)
{
    if (! file.existsAsFile())
        return true;

    // The framework tries its binary format first; that reader does not recurse.
    if (auto in = file.createInputStream())
    {
        const auto magic = in->readInt();

        if (magic == (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P')
            || magic == (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'))
            return true;
    }

    return isXmlSafeToParse (readXmlFileText (file), kMaxXmlNestingDepth);
}
} // namespace

PreferenceManager::PreferenceManager()
{
    juce::PropertiesFile::Options options;
    options.applicationName = productName;
    options.filenameSuffix = ".settings";
    options.folderName = manufacturerName + "/" + productName + "/";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;

    properties.setStorageParameters (options);
}

juce::PropertiesFile* PreferenceManager::getValidUserSettings()
{
    if (! filesChecked)
    {
        filesChecked = true;

        auto options = properties.getStorageParameters();
        options.commonToAllUsers = false;
        const auto userFile = options.getDefaultFile();
        options.commonToAllUsers = true;
        const auto commonFile = options.getDefaultFile();

        filesRefused = ! isSafeToOpen (userFile);

        // The machine-wide file is only a fallback: when it must not be opened, the user's
        // file is opened on its own and goes on working without that fallback.
        if (! filesRefused && ! isSafeToOpen (commonFile))
        {
            options.commonToAllUsers = false;
            userSettingsWithoutFallback = std::make_unique<juce::PropertiesFile> (options);
        }
    }

    if (filesRefused)
        return nullptr;

    auto* settings = userSettingsWithoutFallback != nullptr ? userSettingsWithoutFallback.get()
                                                            : properties.getUserSettings();
    return settings != nullptr && settings->isValidFile() ? settings : nullptr;
}

void PreferenceManager::setPreference (juce::String key, double value)
{
    if (auto* settings = getValidUserSettings())
    {
        settings->setValue (key, value);
        settings->saveIfNeeded();
    }
}

double PreferenceManager::getPreference (juce::String key, double defaultValue)
{
    if (auto* settings = getValidUserSettings())
        return settings->getDoubleValue (key, defaultValue);

    return defaultValue;
}

void PreferenceManager::setPreferenceText (juce::String key, const juce::String& text)
{
    if (auto* settings = getValidUserSettings())
    {
        settings->setValue (key, text);
        settings->saveIfNeeded();
    }
}
} // namespace quillfern
