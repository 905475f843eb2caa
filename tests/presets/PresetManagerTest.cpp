#include "support/MessageLoop.h"
#include "support/PermissionBits.h"
#include "support/PresetTestSupport.h"

#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "processor/ProductConstants.h"

#include <sys/stat.h>

using namespace quillfern;
using quillfern::test::plainValues;

namespace
{
class PresetLibrary : public testing::Test
{
protected:
    PresetLibrary()
    {
        presets.presentAlert = [this] (const juce::MessageBoxOptions& options) { alerts.push_back (options); };
    }

    juce::File writeFile (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = temporary.folder.getChildFile (relativePath);
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (file.replaceWithText (text, false, false, nullptr));
        return file;
    }

    static juce::MemoryBlock text (const juce::String& content)
    {
        return { content.toRawUTF8(), content.getNumBytesAsUTF8() };
    }

    static juce::String presetText (const juce::String& rootAttributes, const juce::String& params)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Quillfern " + rootAttributes + ">\r\n  <Parameters>"
            + params + "</Parameters>\r\n</Quillfern>\r\n";
    }

    quillfern::test::TemporaryFolder temporary;
    QuillfernTemplateAudioProcessor processor;
    PresetManager& presets { processor.presetManager };
    quillfern::test::ChangeCounter changes { presets };
    std::vector<juce::MessageBoxOptions> alerts;
};

TEST_F (PresetLibrary, aFreshInstanceNamesTheDefaultPresetWithoutLoadingIt)
{
    EXPECT_EQ (presets.getPresetPath(), kDefaultPresetPath);
    EXPECT_EQ (juce::File (presets.getPresetPath()).getFileNameWithoutExtension(), "Default");
#if JUCE_LINUX
    EXPECT_EQ (kProductPresetPath, "~/.local/share/Quillfern/Orvel v3/Presets");
    EXPECT_EQ (kDefaultPresetPath, "~/.local/share/Quillfern/Orvel v3/Presets/Factory/Default.qf");
#endif
    EXPECT_EQ (kPresetExtension, "*.qf");
}

TEST_F (PresetLibrary, filesThatAreNotPresetsChangeNothingAndSayWhy)
{
    quillfern::test::setDistinctValues (processor);
    presets.setPresetPath ("/kept/Current.qf");
    const auto before = plainValues (processor);

    const auto folder = temporary.folder;
    folder.getChildFile ("Folder.qf").createDirectory();
    ASSERT_EQ (mkfifo (folder.getChildFile ("Pipe.qf").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Zero.qf"), false));
    ASSERT_TRUE (folder.getChildFile ("Huge.qf").replaceWithText (presetText ("product=\"Orvel v3\"", juce::String::repeatedString (" ", 1 << 20))));
    ASSERT_TRUE (folder.getChildFile ("Locked.qf").replaceWithText (presetText ("product=\"Orvel v3\"", "<PARAM id=\"Speed\" value=\"9\"/>")));
    ASSERT_EQ (chmod (folder.getChildFile ("Locked.qf").getFullPathName().toRawUTF8(), 0), 0);

    const auto speed = [] (const char* value) { return juce::String ("<PARAM id=\"Speed\" value=\"") + value + "\"/>"; };
    const auto withBytes = [] (const juce::String& text, const char* bytes) {
        // Bytes that are not UTF-8, put in as they are.
        juce::MemoryBlock data (text.toRawUTF8(), text.getNumBytesAsUTF8());
        data.insert (bytes, strlen (bytes), (size_t) text.indexOf ("9\"") + 1);
        return data;
    };

    struct Case
    {
        const char* name;
        juce::MemoryBlock content; // empty: the file is made above, or not at all
        const char* reason;
    };

    const Case cases[] {
        { "Missing", {}, "file not found" },
        { "Folder", {}, "not a regular file" },
        { "Pipe", {}, "not a regular file" },
        { "Zero", {}, "not a regular file" },
        { "Huge", {}, "too large" },
        { "Locked", {}, "no read permission" },
        { "Empty", juce::MemoryBlock (" ", 1), "not XML" },
        { "Tiny", juce::MemoryBlock ("<a", 2), "not XML" },
        { "Not XML", text ("Speed = 3.5\nIntensity = 20\n"), "not XML" },
        { "Deep", text ("<Quillfern product=\"Orvel v3\">" + quillfern::test::deeplyNested (100000) + "</Quillfern>"), "not XML" },
        { "Hang", text ("<Quillfern product=\"Orvel v3\">&<Parameters><?x?>o;</Parameters></Quillfern>"), "not XML" },
        { "Overlong", withBytes (presetText ("product=\"Orvel v3\"", speed ("9")), "\xc0\xaf"), "not XML" },
        { "Entity", text ("<!DOCTYPE Quillfern [ <!ENTITY v \"9\"> ]>" + presetText ("product=\"Orvel v3\"", speed ("&v;"))), "not XML" },
        { "Repeated", text (presetText ("product=\"Orvel v3\"", "<PARAM id=\"Speed\" value=\"9\" value=\"2\"/>")), "not XML" },
        { "No Parameters", text ("<Quillfern product=\"Orvel v3\" version=\"" ORVEL_VERSION_STRING "\"><Other/></Quillfern>"), "no parameters" },
        { "Other Maker", text (presetText ("product=\"Orvel v3\"", speed ("9")).replace ("Quillfern", "Brambleworks")), "incompatible format" },
        { "Lower Case Maker", text (presetText ("product=\"Orvel v3\"", speed ("9")).replace ("Quillfern", "quillfern")), "incompatible format" },
        { "Other Product", text (presetText ("product=\"Orvel v2\" version=\"" ORVEL_VERSION_STRING "\"", speed ("9"))), "incompatible format" },
        { "No Product", text (presetText ("version=\"" ORVEL_VERSION_STRING "\"", speed ("9"))), "incompatible format" },
    };

    for (const auto& c : cases)
    {
        alerts.clear();
        const auto file = folder.getChildFile (juce::String (c.name) + ".qf");

        if (c.content.getSize() > 0)
        {
            ASSERT_TRUE (file.replaceWithData (c.content.getData(), c.content.getSize())) << c.name;
        }

        // As a user bound by the file's permission bits, even when the test runs as root.
        quillfern::test::withPermissionBitsEnforced ([&] { presets.loadPreset (file); });

        quillfern::test::expectValuesNear (plainValues (processor), before);
        EXPECT_EQ (presets.getPresetPath(), "/kept/Current.qf") << c.name;
        // Every file that does not load is named to the user, with the reason.
        ASSERT_EQ (alerts.size(), 1u) << c.name;
        EXPECT_EQ (alerts.front().getMessage(),
                   "Unable to read data from preset \"" + juce::String (c.name) + "\": " + c.reason
                       + ". Please remove this file from the preset folder.");
    }

    quillfern::test::pumpMessages();
    EXPECT_EQ (changes.count, 0);
}

TEST_F (PresetLibrary, theAlertIsOneAsynchronousWarningWithAnOkButton)
{
    presets.showAlertForPreset ("Glass Choir");

    ASSERT_EQ (alerts.size(), 1u);
    const auto& options = alerts.front();
    EXPECT_EQ (options.getTitle(), "Quillfern Orvel v3");
    EXPECT_EQ (options.getMessage(), "Unable to read data from preset \"Glass Choir\": incompatible format. Please remove this file from the preset folder.");
    EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::WarningIcon);
    ASSERT_EQ (options.getNumButtons(), 1);
    EXPECT_EQ (options.getButtonText (0), "OK");
    EXPECT_EQ (options.getAssociatedComponent(), nullptr);
}

TEST_F (PresetLibrary, aPresetNamingSomeParametersSetsTheRestToTheirDefaults)
{
    quillfern::test::setDistinctValues (processor);

    for (auto* version : { "version=\"" ORVEL_VERSION_STRING "\"", "version=\"1.0.0\"", "version=\"anything\"", "" })
    {
        const auto file = writeFile ("Factory/Partial.qf",
                                     presetText (juce::String ("product=\"Orvel v3\" ") + version,
                                                 "<PARAM id=\"Speed\" value=\"4\"/><PARAM id=\"PanDepth\" value=\"-20\"/>"
                                                 "<PARAM id=\"Unknown\" value=\"1\"/>"));
        presets.loadPreset (file);

        EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_Speed), 4.0f) << version;
        EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_PanDepth), -20.0f) << version;
        EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_Intensity), 100.0f) << version;
        EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_FlangerSource), 2.0f) << version;
        EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_PitchDepth), 0.0f) << version;
        EXPECT_EQ (presets.getPresetPath(), file.getFullPathName());
        quillfern::test::setDistinctValues (processor);
    }

    EXPECT_TRUE (alerts.empty());
}

TEST_F (PresetLibrary, severalLoadsBeforeTheMessageLoopRunsBringOneNotification)
{
    const auto a = writeFile ("Factory/A.qf", presetText ("product=\"Orvel v3\"", "<PARAM id=\"Speed\" value=\"2\"/>"));
    const auto b = writeFile ("Factory/B.qf", presetText ("product=\"Orvel v3\"", "<PARAM id=\"Speed\" value=\"3\"/>"));

    presets.loadPreset (a);
    presets.loadPreset (b);
    presets.loadPreset (a);

    EXPECT_EQ (changes.count, 0); // asynchronous
    EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return changes.count > 0; }));
    quillfern::test::pumpMessages();
    EXPECT_EQ (changes.count, 1);
    EXPECT_EQ (presets.getPresetPath(), a.getFullPathName());
    EXPECT_TRUE (juce::File::isAbsolutePath (presets.getPresetPath()));
}

TEST_F (PresetLibrary, loadingThroughTheHomeFolderGivesTheAbsolutePath)
{
    quillfern::test::ScopedHome home { temporary.folder };
    writeFile (".local/share/Quillfern/Orvel v3/Presets/Factory/Default.qf",
               presetText ("product=\"Orvel v3\"", "<PARAM id=\"Speed\" value=\"5\"/>"));

    presets.loadPreset (juce::File (kDefaultPresetPath));

    EXPECT_FLOAT_EQ (quillfern::test::plainValue (processor, kParameter_Speed), 5.0f);
    EXPECT_FALSE (presets.getPresetPath().contains ("~"));
    EXPECT_EQ (presets.getPresetPath(), temporary.folder.getChildFile (".local/share/Quillfern/Orvel v3/Presets/Factory/Default.qf").getFullPathName());
}

TEST_F (PresetLibrary, theListHoldsOnlyPresetFilesDirectlyInTheCurrentFolder)
{
    const auto current = writeFile ("Presets/Factory/Default.qf", "x");
    juce::StringArray listed { "Default.qf", "Bright.qf", ".Hidden.qf" };
    writeFile ("Presets/Factory/Bright.qf", "x");
    writeFile ("Presets/Factory/.Hidden.qf", "x");
    writeFile ("Presets/Factory/Notes.txt", "x");
    writeFile ("Presets/Factory/Default.qf.bak", "x");
    writeFile ("Presets/Factory/Sub/Deeper.qf", "x");
    writeFile ("Presets/User/Mine.qf", "x");
    temporary.folder.getChildFile ("Presets/Factory/Folder.qf").createDirectory();
    // Only regular files and links to them: stepping onto a FIFO or a device would block or never end.
    ASSERT_TRUE (temporary.folder.getChildFile ("Presets/Factory/Bright.qf").createSymbolicLink (temporary.folder.getChildFile ("Presets/Factory/Linked.qf"), false));
    listed.add ("Linked.qf");
    ASSERT_EQ (mkfifo (temporary.folder.getChildFile ("Presets/Factory/Pipe.qf").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (temporary.folder.getChildFile ("Presets/Factory/Zero.qf"), false));

    presets.setPresetPath (current.getFullPathName());
    juce::StringArray names;

    for (const auto& file : presets.getPresetList())
        names.add (file.getFileName());

    names.sort (false);
    auto expected = listed;
    expected.sort (false);
    EXPECT_EQ (names, expected);

    presets.setPresetPath (temporary.folder.getChildFile ("Missing/Default.qf").getFullPathName());
    EXPECT_TRUE (presets.getPresetList().isEmpty());
}

TEST_F (PresetLibrary, aSavedPresetHasTheFileFormatAndLoadsBackToTheSameValues)
{
    // Saved straight after the edits, before the parameter tree's timer has run.
    quillfern::test::setDistinctValues (processor);
    const auto file = temporary.folder.getChildFile ("User/Saved.qf");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    const auto document = createPresetDocument (processor.valueTreeState);
    ASSERT_TRUE (writePresetFile (*document, file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Quillfern product=\"Orvel v3\" version=\"" ORVEL_VERSION_STRING "\">\r\n"));
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);
    EXPECT_TRUE (text.endsWith ("</Quillfern>\r\n"));
    EXPECT_LT (text.indexOf (" product=\"Orvel v3\""), text.indexOf (" version=\"" ORVEL_VERSION_STRING "\""));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* parameters = xml->getChildByName ("Parameters");
    ASSERT_NE (parameters, nullptr);
    EXPECT_EQ (parameters->getNumChildElements(), quillfern::test::allParameterIds().size());

    QuillfernTemplateAudioProcessor fresh;
    fresh.presetManager.presentAlert = [] (const juce::MessageBoxOptions&) { FAIL() << "unexpected alert"; };
    fresh.presetManager.loadPreset (file);
    quillfern::test::expectValuesNear (plainValues (fresh), quillfern::test::distinctValues());
    EXPECT_EQ (fresh.presetManager.getPresetPath(), file.getFullPathName());

    // Writing fails into a folder that cannot exist; nothing is left behind.
    EXPECT_FALSE (writePresetFile (*document, writeFile ("Blocker", "x").getChildFile ("Inside.qf")));
}
} // namespace
