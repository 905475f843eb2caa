#include "support/PresetTestSupport.h"

#include "preferences/PreferenceManager.h"
#include "support/ScopedFileSizeLimit.h"

#include <sys/stat.h>

#include <sys/stat.h>

#include <functional>

using quillfern::PreferenceManager;

namespace
{
// Every test gets its own home folder, so the user's real settings are never touched.
class PreferenceStore : public testing::Test
{
protected:
    juce::File settingsFile() const { return temporary.folder.getChildFile ("Quillfern/Orvel v3/Orvel v3.settings"); }

    void writeSettingsFile (const juce::String& text) const
    {
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithText (text));
    }

    quillfern::test::TemporaryFolder temporary;
    quillfern::test::ScopedHome home { temporary.folder };
};

TEST_F (PreferenceStore, withoutAFileReadsTheDefaultAndCreatesNothingUntilAValueIsSet)
{
    PreferenceManager store;
    EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.0);
    EXPECT_FALSE (settingsFile().exists());

    store.setPreference ("EditorScale", 1.5);
    EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.5);

    // Written at once, not on the framework's save timer.
    ASSERT_TRUE (settingsFile().existsAsFile());
    const auto xml = juce::parseXML (settingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    const auto* value = xml->getChildByName ("VALUE");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getStringAttribute ("name"), "EditorScale");
    EXPECT_EQ (value->getDoubleAttribute ("val"), 1.5);
}

TEST_F (PreferenceStore, theSameValueSetTwiceIsWrittenOnce)
{
    PreferenceManager store;
    store.setPreference ("EditorScale", 1.25);
    ASSERT_TRUE (settingsFile().deleteFile());

    store.setPreference ("EditorScale", 1.25);
    EXPECT_FALSE (settingsFile().exists());

    store.setPreference ("EditorScale", 0.8);
    EXPECT_TRUE (settingsFile().existsAsFile());
}

TEST_F (PreferenceStore, anUnreadableFileGivesDefaultsAndIsNeverOverwritten)
{
    const juce::String contents[] {
        "this is not a settings file <<<",
        "<PROPERTIES><VALUE name=\"EditorScale\" val=\"2.0\"/>", // cut short
        quillfern::test::deeplyNested (100000),                      // would exhaust the parser's stack
    };

    for (const auto& text : contents)
    {
        writeSettingsFile (text);

        {
            PreferenceManager store;
            EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.0);
            store.setPreference ("EditorScale", 2.0);
            EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.0);
        }

        EXPECT_EQ (settingsFile().loadFileAsString(), text) << text.substring (0, 60);
    }
}

// A settings file without write permission was made so on purpose; saving through a
// temporary and a rename would replace it anyway (also for root, whom the bits don't stop).
TEST_F (PreferenceStore, aSettingsFileWithoutWritePermissionIsLeftAsItIs)
{
    const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<PROPERTIES><VALUE name=\"EditorScale\" val=\"1.6\"/></PROPERTIES>\n");
    writeSettingsFile (text);
    ASSERT_EQ (chmod (settingsFile().getFullPathName().toRawUTF8(), 0444), 0);
    const auto onDisk = settingsFile().loadFileAsString();

    {
        PreferenceManager store;
        EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.6);
        EXPECT_EQ (store.setPreference ("EditorScale", 2.0), "") << "kept quietly: nothing failed";
        EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.6);
    } // nor does the store write it when it goes

    EXPECT_EQ (settingsFile().loadFileAsString(), onDisk);
    EXPECT_TRUE (settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size() == 1)
        << "no temporary left beside it";
}

TEST_F (PreferenceStore, aFailedWriteSaysWhy)
{
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        rlim_t fileSizeLimit;
        const char* reason;
    };

    const auto folder = settingsFile().getParentDirectory();
    const Case cases[] = {
        { "a file where the folder should be", [&] { ASSERT_TRUE (folder.getParentDirectory().replaceWithText ("x")); },
          RLIM_INFINITY, "could not be created" },
        { "disk full, over a settings file", [&] { writeSettingsFile ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                                     "<PROPERTIES><VALUE name=\"EditorScale\" val=\"1.2\"/></PROPERTIES>\n"); },
          16, "the disk is full or the write failed" },
        { "read-only folder", [&] { ASSERT_TRUE (folder.createDirectory()); chmod (folder.getFullPathName().toRawUTF8(), 0555); },
          RLIM_INFINITY, "no write permission" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.getParentDirectory().deleteRecursively();
        c.arrange();

        if (&c == &cases[2] && folder.hasWriteAccess())
        {
            // Root: permission bits stop nothing, and the folder must sit in the home folder.
            std::cout << "[ SKIPPED  ] " << c.what << ": permission bits do not stop this user" << std::endl;
            continue;
        }

        const auto existedBefore = settingsFile().existsAsFile();
        const auto before = settingsFile().loadFileAsString();
        PreferenceManager store;
        juce::String problem;

        {
            quillfern::test::ScopedFileSizeLimit limit (c.fileSizeLimit);
            ASSERT_TRUE (limit.active);
            problem = store.setPreference ("EditorScale", 1.4);
        }

        EXPECT_TRUE (problem.contains (c.reason)) << problem;
        EXPECT_EQ (settingsFile().existsAsFile(), existedBefore);
        EXPECT_EQ (settingsFile().loadFileAsString(), before) << "a cut-off write must not replace the file";
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
    }

    // Written fine, nothing to say.
    folder.getParentDirectory().deleteRecursively();
    PreferenceManager store;
    EXPECT_EQ (store.setPreference ("EditorScale", 1.4), "");
    EXPECT_TRUE (settingsFile().existsAsFile());
}

TEST_F (PreferenceStore, aSecondInstanceReadsWhatTheFirstWroteBeforeItOpened)
{
    PreferenceManager first;
    first.setPreference ("EditorScale", 1.75);

    PreferenceManager second;
    EXPECT_EQ (second.getPreference ("EditorScale", 1.0), 1.75);

    // Once open, a store keeps what it read.
    first.setPreference ("EditorScale", 0.9);
    EXPECT_EQ (second.getPreference ("EditorScale", 1.0), 1.75);
}
// The machine-wide file lives outside any home folder; the test needs to be able to
// write it and must not replace one an administrator put there.
TEST_F (PreferenceStore, anUnreadableMachineWideFileLeavesTheUsersFileWorking)
{
    const juce::File commonFile ("/var/Quillfern/Orvel v3/Orvel v3.settings");

    if (commonFile.exists())
        GTEST_SKIP() << "a machine-wide settings file already exists";

    if (! commonFile.getParentDirectory().createDirectory() || ! commonFile.replaceWithText (quillfern::test::deeplyNested (100000)))
        GTEST_SKIP() << "the machine-wide settings folder is not writable here";

    writeSettingsFile ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<PROPERTIES><VALUE name=\"EditorScale\" val=\"1.6\"/></PROPERTIES>\n");

    {
        PreferenceManager store;
        EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.6);
        store.setPreference ("EditorScale", 1.8);
    }

    PreferenceManager reopened;
    EXPECT_EQ (reopened.getPreference ("EditorScale", 1.0), 1.8);

    commonFile.deleteFile();
    commonFile.getParentDirectory().deleteFile();
    commonFile.getParentDirectory().getParentDirectory().deleteFile();
}

// In the settings file's place: a FIFO (opening it would block the editor), a link to a
// device that never ends, and a text the framework's parser would loop on for ever.
TEST_F (PreferenceStore, aFileThatWouldBlockOrHangTheReaderGivesDefaultsAndIsLeftAlone)
{
    const auto file = settingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    const std::pair<const char*, std::function<bool()>> cases[] {
        { "FIFO", [&] { return mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0; } },
        { "link to /dev/zero", [&] { return juce::File ("/dev/zero").createSymbolicLink (file, false); } },
        { "endless parse", [&] { return file.replaceWithText ("<PROPERTIES>&<VALUE><?x?>o;</VALUE></PROPERTIES>"); } },
    };

    for (const auto& [name, make] : cases)
    {
        ASSERT_TRUE (make()) << name;
        struct stat before;
        ASSERT_EQ (lstat (file.getFullPathName().toRawUTF8(), &before), 0);

        {
            PreferenceManager store;
            EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.0) << name;
            store.setPreference ("EditorScale", 2.0);
            EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.0) << name;
        }

        struct stat after;
        ASSERT_EQ (lstat (file.getFullPathName().toRawUTF8(), &after), 0) << name;
        EXPECT_EQ (after.st_mode, before.st_mode) << name;
        EXPECT_EQ (after.st_ino, before.st_ino) << name;
        ASSERT_TRUE (file.deleteFile()) << name;
    }
}
} // namespace
