#include <gtest/gtest.h>

#include "common/ReplaceFileSafely.h"
#include "presets/PresetController.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"

#ifndef NOMINMAX
    #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

// The preset folder and the settings file where Windows keeps them, written and
// read through the plug-in's own code (under Wine, inside its prefix's drive C:).
namespace
{
using namespace quillfern;

juce::Array<juce::File> factoryPresets()
{
    return juce::File (ORVEL_FACTORY_PRESETS).findChildFiles (juce::File::findFiles, false, "*.qf");
}

// Removes a file on scope exit, or puts back what it held before.
struct RestoredFile
{
    explicit RestoredFile (juce::File f) : file (std::move (f)), existed (file.existsAsFile())
    {
        if (existed)
            file.loadFileAsData (contents);
    }

    ~RestoredFile()
    {
        if (existed)
            file.replaceWithData (contents.getData(), contents.getSize());
        else
            file.deleteFile();
    }

    juce::File file;
    bool existed;
    juce::MemoryBlock contents;
};

TEST (WindowsFolders, factoryBankInTheCommonFilesFolderLoadsAndSavesIntoUser)
{
    const auto installed = factoryPresets();
    ASSERT_FALSE (installed.isEmpty()) << ORVEL_FACTORY_PRESETS;

    QuillfernTemplateAudioProcessor processor;
    const juce::File defaultPreset (processor.presetManager.getPresetPath());
    const auto presetRoot = juce::File::getSpecialLocation (juce::File::globalApplicationsDirectory)
                                .getChildFile ("Common Files/Quillfern/Orvel v3/Presets");
    EXPECT_EQ (defaultPreset, presetRoot.getChildFile ("Factory/Default.qf")) << defaultPreset.getFullPathName();

    // What an installer does: the bank goes into Factory.
    const auto factory = presetRoot.getChildFile ("Factory");
    ASSERT_TRUE (factory.createDirectory());

    for (const auto& preset : installed)
        ASSERT_TRUE (preset.copyFileTo (factory.getChildFile (preset.getFileName()))) << preset.getFileName();

    const auto listed = processor.presetManager.getPresetList();
    EXPECT_GE (listed.size(), installed.size());

    for (const auto& preset : installed)
    {
        const auto inFolder = factory.getChildFile (preset.getFileName());
        EXPECT_TRUE (listed.contains (inFolder)) << inFolder.getFullPathName();
        EXPECT_EQ (processor.presetManager.tryLoadPreset (inFolder), juce::String()) << preset.getFileName();
    }

    juce::Component parent;
    PresetController controller (parent, processor.presetManager, 600);

    // The save dialog opens in User both for the built-in default path and for a
    // preset loaded from the folder, whose path Windows spells with backslashes.
    processor.presetManager.setPresetPath (kDefaultPresetPath);
    auto proposed = controller.getSaveStartingFile();
    EXPECT_EQ (proposed, presetRoot.getChildFile ("User/Default.qf")) << proposed.getFullPathName();

    ASSERT_EQ (processor.presetManager.tryLoadPreset (factory.getChildFile ("Default.qf")), juce::String());
    proposed = controller.getSaveStartingFile();
    EXPECT_EQ (proposed, presetRoot.getChildFile ("User/Default.qf")) << proposed.getFullPathName();

    const auto saved = presetRoot.getChildFile ("User/Windows Round Trip.qf");
    const RestoredFile cleanup (saved);
    ASSERT_TRUE (saved.getParentDirectory().createDirectory());
    auto* speed = processor.getParameters()[0];
    speed->setValueNotifyingHost (0.75f);
    controller.saveChosenFile (saved);
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (juce::File (processor.presetManager.getPresetPath()), saved);

    speed->setValueNotifyingHost (0.1f);
    EXPECT_EQ (processor.presetManager.tryLoadPreset (saved), juce::String());
    EXPECT_NEAR (speed->getValue(), 0.75f, 1.0e-6f);
}

TEST (WindowsFolders, settingsFileLivesInTheUsersRoamingApplicationData)
{
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Quillfern/Orvel v3/Orvel v3.settings");
    const RestoredFile restore (expected);
    expected.deleteFile();

    {
        PreferenceManager preferences;
        preferences.setPreference ("windowsCheck", 1.25);
    }

    ASSERT_TRUE (expected.existsAsFile()) << expected.getFullPathName();
    EXPECT_TRUE (expected.loadFileAsString().contains ("windowsCheck"));

    PreferenceManager reopened;
    EXPECT_EQ (reopened.getPreference ("windowsCheck", 0.0), 1.25);
}
// A preset another program keeps open (without letting others delete it) is not replaced:
// the save says why, the old text stays, and no temporary is left beside it.
TEST (WindowsFolders, aPresetHeldOpenByAnotherProgramStaysWithTheReason)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvel held preset " + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto preset = folder.getChildFile ("Held.qf");
    ASSERT_TRUE (preset.replaceWithText ("old text"));
    const auto held = CreateFileW (preset.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE (held, INVALID_HANDLE_VALUE);

    juce::String whyNot;
    const auto replaced = quillfern::replaceFileSafely (preset, "new text", &whyNot);
    CloseHandle (held);

    EXPECT_FALSE (replaced);
    EXPECT_TRUE (whyNot == "in use by another program" || whyNot == "access denied") << whyNot;
    EXPECT_EQ (preset.loadFileAsString(), "old text");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    // Let go, the same save goes through.
    EXPECT_TRUE (quillfern::replaceFileSafely (preset, "new text", &whyNot)) << whyNot;
    EXPECT_EQ (preset.loadFileAsString(), "new text");
    folder.deleteRecursively();
}
} // namespace
