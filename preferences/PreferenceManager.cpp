#include "preferences/PreferenceManager.h"

#include "common/SmallRegularFile.h"
#include "common/UntrustedXml.h"

namespace quillfern
{
namespace
{
// JUCE opens and parses a settings file with no limits of its own: a FIFO in its place
// blocks the opening, a device never ends and some texts hang or overflow its parser.
// Such a file is refused before the framework ever opens it, like any other file that
// is not a settings file.
bool isSafeToOpen (const juce::File& file)
{
    juce::MemoryBlock data;
    const auto problem = readSmallRegularFile (file, data);

    if (problem == SmallFileProblem::notFound)
        return true;

    if (problem != SmallFileProblem::none)
        return false;

    // The framework tries its binary format first; that reader does not recurse.
    if (data.getSize() >= 4)
    {
        const auto magic = (int) juce::ByteOrder::littleEndianInt (data.getData());

        if (magic == (int) juce::ByteOrder::makeInt ('P', 'R', 'O', 'P')
            || magic == (int) juce::ByteOrder::makeInt ('C', 'P', 'R', 'P'))
            return true;
    }

    return isXmlSafeToParse (data);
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
} // namespace quillfern
