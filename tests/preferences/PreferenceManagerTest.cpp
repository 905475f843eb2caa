#include "support/PresetTestSupport.h"

#include "preferences/PreferenceManager.h"
#include "support/ScopedFileSizeLimit.h"

#include <sys/stat.h>

#include <chrono>
#include <functional>

using quillfern::PreferenceManager;

namespace
{
// The framework's binary settings format: a count, then each key and value as a
// null-terminated string; gzipped after the magic for the compressed kind.
juce::MemoryBlock binarySettings (bool compressed, int numKeys)
{
    juce::MemoryOutputStream values;
    values.writeInt (numKeys);

    for (int i = 0; i < numKeys; ++i)
    {
        values.writeString (i == 0 ? juce::String ("EditorScale") : "k" + juce::String (i));
        values.writeString ("2.0");
    }

    juce::MemoryOutputStream file;
    file.writeInt ((int) (compressed ? juce::ByteOrder::makeInt ('C', 'P', 'R', 'P')
                                     : juce::ByteOrder::makeInt ('P', 'R', 'O', 'P')));

    if (compressed)
    {
        juce::GZIPCompressorOutputStream gzip (file);
        gzip.write (values.getData(), values.getDataSize());
    }
    else
    {
        file.write (values.getData(), values.getDataSize());
    }

    return file.getMemoryBlock();
}

juce::MemoryBlock xmlSettings (int numKeys, int nameLength)
{
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n");
    text << "<VALUE name=\"EditorScale\" val=\"2.0\"/>\n";
    const auto prefix = juce::String::repeatedString ("k", nameLength);

    for (int i = 1; i < numKeys; ++i)
        text << "<VALUE name=\"" << prefix << i << "\" val=\"2.0\"/>\n";

    text << "</PROPERTIES>\n";
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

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
        quillfern::test::deeplyNested (100000),                  // would exhaust the parser's stack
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

// The file is written as XML; the framework's binary formats would go to its reader
// unchecked (100,000 keys took 49 s, a compressed megabyte never ended), and so many keys
// as XML cost seconds in the framework's look-ups too. All are set aside as unreadable,
// at once.
TEST_F (PreferenceStore, aBinaryOrOversizedSettingsFileGivesDefaultsAtOnceAndIsLeftAlone)
{
    juce::MemoryBlock oversized;
    oversized.setSize ((size_t) (1 << 20) + 1, true);
    oversized.copyFrom ("<PROPERTIES><VALUE name=\"EditorScale\" val=\"2.0\"/></PROPERTIES>", 0, 67);
    std::memset (static_cast<char*> (oversized.getData()) + 67, ' ', oversized.getSize() - 67);

    const std::pair<const char*, juce::MemoryBlock> cases[] {
        { "binary", binarySettings (false, 1) },
        { "compressed binary", binarySettings (true, 1) },
        { "binary, 1 MiB of keys", binarySettings (false, 80000) },
        { "compressed binary, 2 million keys", binarySettings (true, 2000000) },
        { "XML, 4000 keys", xmlSettings (4000, 1) },
        { "XML, 65 keys", xmlSettings (65, 1) },
        { "XML, 64 keys with 16 KB names", xmlSettings (64, 16000) },
        { "XML over 1 MiB", oversized },
    };

    for (const auto& [name, data] : cases)
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile().replaceWithData (data.getData(), data.getSize()));

        {
            const auto began = std::chrono::steady_clock::now();
            PreferenceManager store;
            EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.0);
            EXPECT_LT (std::chrono::steady_clock::now() - began, std::chrono::milliseconds (500));
            EXPECT_EQ (store.setPreference ("EditorScale", 1.5), "");
            EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 1.0);
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (settingsFile().loadFileAsData (after));
        EXPECT_TRUE (after == data) << "the file must stay as it was";
    }

    // As many keys as a settings file may hold, each as long as it may be, read promptly.
    const auto largest = xmlSettings (64, 250);
    ASSERT_TRUE (settingsFile().replaceWithData (largest.getData(), largest.getSize()));
    const auto began = std::chrono::steady_clock::now();
    PreferenceManager store;
    EXPECT_EQ (store.getPreference ("EditorScale", 1.0), 2.0);
    EXPECT_LT (std::chrono::steady_clock::now() - began, std::chrono::milliseconds (100));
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
