#include "preferences/PreferenceManager.h"

#include "common/ReplaceFileSafely.h"
#include "common/SmallRegularFile.h"
#include "common/UntrustedXml.h"

#if ! JUCE_WINDOWS
    #include <sys/stat.h>
#endif

namespace quillfern
{
namespace
{
// The file holds a few short keys. The framework compares every key it reads with each
// one read before it, which takes seconds for the tens of thousands of keys a megabyte
// holds, and a tenth of a second for 64 keys of 16 KB.
constexpr int kMaxSettingsKeys = 64;
constexpr int kMaxSettingsKeyLength = 256;

// JUCE opens and parses a settings file with no limits of its own: a FIFO in its place
// blocks the opening, a device never ends and some texts hang or overflow its parser.
// Such a file is refused before the framework ever opens it, like any other file that
// is not a settings file. The file is written as XML only; the framework's binary
// formats (which it tries first, unchecked) are refused as well.
bool isSafeToOpen (const juce::File& file)
{
    juce::MemoryBlock data;
    const auto problem = readSmallRegularFile (file, data);

    if (problem == SmallFileProblem::notFound)
        return true;

    if (problem != SmallFileProblem::none)
        return false;

    const auto xml = parseUntrustedXml (data);

    if (xml == nullptr)
        return false;

    auto numKeys = 0;

    for (const auto* child = xml->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (++numKeys > kMaxSettingsKeys || child->getStringAttribute ("name").length() > kMaxSettingsKeyLength)
            return false;

    return true;
}

// Someone took the write permission away on purpose (to pin the size, say). A save through
// a temporary and a rename would replace the file regardless, and for root the permission
// bits alone stop nothing: honour the bits themselves.
bool isWriteProtected (const juce::File& file)
{
    if (! file.existsAsFile())
        return false;

#if JUCE_WINDOWS
    return ! file.hasWriteAccess();
#else
    struct stat info;
    return ! file.hasWriteAccess()
        || (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
#endif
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

juce::File PreferenceManager::getSettingsFile() const
{
    auto options = properties.getStorageParameters();
    options.commonToAllUsers = false;
    return options.getDefaultFile();
}

juce::String PreferenceManager::setPreference (juce::String key, double value)
{
    return storePreference (key, value);
}

juce::String PreferenceManager::setPreferenceText (juce::String key, const juce::String& text)
{
    return storePreference (key, text);
}

juce::String PreferenceManager::storePreference (const juce::String& key, const juce::var& value)
{
    auto* settings = getValidUserSettings();

    if (settings == nullptr || isWriteProtected (settings->getFile()))
        return {};

    settings->setValue (key, value);

    if (! settings->needsToBeSaved())
        return {};

    // Written here rather than by the framework's save, which takes a short write for a
    // whole one (a full disk left a cut-off settings file) and says nothing about why.
    const auto file = settings->getFile();

    if (! file.getParentDirectory().createDirectory())
    {
        settings->setNeedsToBeSaved (false);
        return "the folder \"" + file.getParentDirectory().getFullPathName() + "\" could not be created";
    }

    const auto document = settings->createXml ("PROPERTIES");
    juce::String problem;
    replaceFileSafely (file, document->toString (juce::XmlElement::TextFormat()), &problem);

    // Also after a failure: the framework's own retry (its save timer, or closing) would
    // take the same short write for a whole one. The value stays in memory; the next
    // change tries again.
    settings->setNeedsToBeSaved (false);
    return problem;
}

double PreferenceManager::getPreference (juce::String key, double defaultValue)
{
    if (auto* settings = getValidUserSettings())
        return settings->getDoubleValue (key, defaultValue);

    return defaultValue;
}
} // namespace quillfern
