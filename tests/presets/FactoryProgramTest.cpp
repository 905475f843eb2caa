#include "support/PresetTestSupport.h"

#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

using namespace quillfern;

namespace
{
juce::File sourcePreset (const juce::String& name)
{
    return juce::File (ORVEL_FACTORY_PRESET_DIR).getChildFile (name + ".qf");
}

// The plain values a preset file states, read with a processor of its own.
std::map<juce::String, float> valuesOf (const juce::File& file)
{
    QuillfernTemplateAudioProcessor reader;
    EXPECT_TRUE (reader.presetManager.tryLoadPreset (file).isEmpty()) << file.getFullPathName();
    return quillfern::test::plainValues (reader);
}

juce::File installedFactoryFolder() { return juce::File (kProductPresetPath).getChildFile ("Factory"); }

TEST (FactoryPrograms, listTheWholeBuiltInBankDefaultFirstThenByName)
{
    quillfern::test::TemporaryFolder home;
    const quillfern::test::ScopedHome scopedHome (home.folder); // nothing installed

    QuillfernTemplateAudioProcessor processor;
    auto files = juce::File (ORVEL_FACTORY_PRESET_DIR).findChildFiles (juce::File::findFiles, false, kPresetExtension);
    ASSERT_EQ (processor.getNumPrograms(), files.size());
    EXPECT_EQ (processor.getProgramName (0), "Default");

    juce::StringArray expected;

    for (const auto& file : files)
        if (file.getFileNameWithoutExtension() != "Default")
            expected.add (file.getFileNameWithoutExtension());

    expected.sortNatural();
    expected.insert (0, "Default");

    juce::StringArray names;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add (processor.getProgramName (i));

    EXPECT_EQ (names, expected);
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (processor.getNumPrograms()), "");
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "a fresh instance is on Default";
}

// Each program by index sets that preset's values and names it current: from the
// installed copy when there is one, else from the built-in bank under the path it
// would be installed at.
TEST (FactoryPrograms, selectingAProgramLoadsThatPresetInstalledOrNot)
{
    for (const bool installed : { false, true })
    {
        SCOPED_TRACE (installed ? "installed" : "not installed");
        quillfern::test::TemporaryFolder home;
        const quillfern::test::ScopedHome scopedHome (home.folder);

        // The installed "Jet Flanger" is edited, to tell which copy was read.
        const auto editedName = juce::String ("Jet Flanger");
        auto editedValues = valuesOf (sourcePreset (editedName));

        if (installed)
        {
            ASSERT_TRUE (installedFactoryFolder().createDirectory());

            for (const auto& file : juce::File (ORVEL_FACTORY_PRESET_DIR).findChildFiles (juce::File::findFiles, false, kPresetExtension))
                ASSERT_TRUE (file.copyFileTo (installedFactoryFolder().getChildFile (file.getFileName())));

            QuillfernTemplateAudioProcessor writer;
            writer.presetManager.tryLoadPreset (sourcePreset (editedName));
            quillfern::test::setPlainValue (writer, kParameter_Speed, 7.5f);
            editedValues[kParameter_Speed] = 7.5f;
            const auto target = installedFactoryFolder().getChildFile (editedName + ".qf");
            ASSERT_TRUE (target.replaceWithText (createPresetDocument (writer.valueTreeState)->toString()));
        }

        QuillfernTemplateAudioProcessor processor;
        bool alerted = false;
        processor.presetManager.presentAlert = [&] (const juce::MessageBoxOptions&) { alerted = true; };

        // Backwards, so that every step changes the program.
        for (int index = processor.getNumPrograms() - 1; index >= 0; --index)
        {
            const auto name = processor.getProgramName (index);
            SCOPED_TRACE (name);
            quillfern::test::setPlainValue (processor, kParameter_Seed, 999.0f); // not left over from before
            processor.setCurrentProgram (index);

            EXPECT_EQ (processor.getCurrentProgram(), index);
            EXPECT_EQ (juce::File (processor.presetManager.getPresetPath()), installedFactoryFolder().getChildFile (name + ".qf"));
            EXPECT_FALSE (processor.presetManager.isModified());
            quillfern::test::expectValuesNear (quillfern::test::plainValues (processor),
                                               installed && name == editedName ? editedValues : valuesOf (sourcePreset (name)));
        }

        EXPECT_FALSE (alerted) << "a host's program change never opens a box";
    }
}

TEST (FactoryPrograms, anIndexOutsideTheBankChangesNothing)
{
    QuillfernTemplateAudioProcessor processor;
    processor.setCurrentProgram (2);
    quillfern::test::setPlainValue (processor, kParameter_Speed, 4.0f);
    const auto before = quillfern::test::plainValues (processor);
    const auto path = processor.presetManager.getPresetPath();

    for (const int index : { -1, processor.getNumPrograms(), 1000 })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (quillfern::test::plainValues (processor), before) << index;
        EXPECT_EQ (processor.presetManager.getPresetPath(), path) << index;
        EXPECT_EQ (processor.getCurrentProgram(), 2) << index;
    }
}

// A session saved after a program change and an edit comes back with the edit: the
// restore reports the program it was on, so a host that passes it back selects nothing.
TEST (FactoryPrograms, aRestoredSessionKeepsItsValuesAndReportsItsProgram)
{
    QuillfernTemplateAudioProcessor saved;
    saved.setCurrentProgram (5);
    const auto programPath = saved.presetManager.getPresetPath();
    quillfern::test::setPlainValue (saved, kParameter_PanDepth, -33.0f);
    const auto values = quillfern::test::plainValues (saved);

    juce::MemoryBlock session;
    saved.getStateInformation (session);

    QuillfernTemplateAudioProcessor restored;
    restored.setStateInformation (session.getData(), (int) session.getSize());

    EXPECT_EQ (restored.presetManager.getPresetPath(), programPath);
    EXPECT_EQ (restored.getCurrentProgram(), 5);
    EXPECT_TRUE (restored.presetManager.isModified()) << "the edit still differs from the program";
    quillfern::test::expectValuesNear (quillfern::test::plainValues (restored), values);

    // A session on a user preset reports Default and keeps its own values.
    quillfern::test::TemporaryFolder folder;
    const auto userPreset = folder.folder.getChildFile ("Mine.qf");
    quillfern::test::setPlainValue (saved, kParameter_Speed, 6.0f);
    ASSERT_TRUE (userPreset.replaceWithText (createPresetDocument (saved.valueTreeState)->toString()));
    ASSERT_TRUE (saved.presetManager.tryLoadPreset (userPreset).isEmpty());
    saved.getStateInformation (session);

    QuillfernTemplateAudioProcessor onUserPreset;
    onUserPreset.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (onUserPreset.getCurrentProgram(), 0);
    EXPECT_EQ (onUserPreset.presetManager.getPresetPath(), userPreset.getFullPathName());
    EXPECT_FALSE (onUserPreset.presetManager.isModified());
    EXPECT_NEAR (quillfern::test::plainValue (onUserPreset, kParameter_Speed), 6.0f, 1.0e-4f);
}

// The mark compares every parameter with the current preset's values: set by a load,
// a save or a restore (read from the preset's file, or from the bank when it is missing).
TEST (FactoryPrograms, modifiedFollowsTheParametersAgainstTheCurrentPreset)
{
    quillfern::test::TemporaryFolder home;
    const quillfern::test::ScopedHome scopedHome (home.folder); // the bank is not installed

    QuillfernTemplateAudioProcessor processor;
    auto& presets = processor.presetManager;
    EXPECT_FALSE (presets.isModified()) << "a fresh instance";

    processor.setCurrentProgram (3);
    const auto programSpeed = quillfern::test::plainValue (processor, kParameter_Speed);
    const auto otherSpeed = programSpeed > 5.0f ? 1.0f : 9.0f;

    struct Case
    {
        juce::String id;
        float value;
        bool modified;
    };

    const Case edits[] = {
        { kParameter_Speed, otherSpeed, true },
        { kParameter_Speed, programSpeed, false }, // back to the preset's value
        { kParameter_Seed, 123.0f, true },
        { kParameter_Seed, quillfern::test::plainValue (processor, kParameter_Seed), false },
        { kParameter_FlangerSource, quillfern::test::plainValue (processor, kParameter_FlangerSource) == 0.0f ? 1.0f : 0.0f, true },
    };

    for (const auto& edit : edits)
    {
        quillfern::test::setPlainValue (processor, edit.id, edit.value);
        EXPECT_EQ (presets.isModified(), edit.modified) << edit.id << " = " << edit.value;
    }

    // A restore of the edited session: modified against the program's built-in values.
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    QuillfernTemplateAudioProcessor restored;
    restored.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_TRUE (restored.presetManager.isModified());

    presets.rememberCurrentValues(); // as a save does
    EXPECT_FALSE (presets.isModified());

    processor.setCurrentProgram (3);
    EXPECT_FALSE (presets.isModified()) << "loading clears the mark";
}

// What a plug-in wrapper hears: the latest value each parameter reported, ignoring what
// arrives while the host restores a state (as JUCE's VST3 wrapper does), and whether the
// current program was said to change.
struct HostView : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! restoring)
            latest[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }

    bool restoring = false;
    std::map<int, float> latest;
    int programChanges = 0;
};

// A host that chose a program and then restored a session (or set a value) must get the
// values as they are now with the next block, not the program's it heard of first.
TEST (FactoryPrograms, theNextBlockTellsTheHostTheValuesAfterAProgramAndARestore)
{
    QuillfernTemplateAudioProcessor saved;
    saved.setCurrentProgram (9);
    quillfern::test::setPlainValue (saved, kParameter_Speed, 0.5f);
    quillfern::test::setPlainValue (saved, kParameter_FlangerDepth, -40.0f);
    juce::MemoryBlock session;
    saved.getStateInformation (session);

    QuillfernTemplateAudioProcessor processor;
    HostView host;
    processor.addListener (&host);
    processor.setCurrentProgram (9);
    host.restoring = true;
    processor.setStateInformation (session.getData(), (int) session.getSize());
    host.restoring = false;
    quillfern::test::processSineBlocks (processor, 1);

    for (auto* parameter : processor.getParameters())
    {
        ASSERT_EQ (host.latest.count (parameter->getParameterIndex()), 1u) << parameter->getName (100);
        EXPECT_EQ (host.latest[parameter->getParameterIndex()], parameter->getValue()) << parameter->getName (100);
    }

    quillfern::test::expectValuesNear (quillfern::test::plainValues (processor), quillfern::test::plainValues (saved));

    // Told once; a block without news tells nothing again.
    host.latest.clear();
    quillfern::test::processSineBlocks (processor, 1);
    EXPECT_TRUE (host.latest.empty());
    processor.removeListener (&host);
}

// The preset bar's loads reach hosts that show the current program.
TEST (FactoryPrograms, aPresetLoadedInTheEditorTellsTheHostItsProgram)
{
    quillfern::test::TemporaryFolder home;
    const quillfern::test::ScopedHome scopedHome (home.folder);

    QuillfernTemplateAudioProcessor processor;
    HostView host;
    processor.addListener (&host);

    ASSERT_TRUE (processor.presetManager.tryLoadPresetData (processor.presetManager.factoryBank.getData (9),
                                                            installedFactoryFolder().getChildFile (processor.getProgramName (9) + ".qf").getFullPathName())
                     .isEmpty());
    quillfern::test::pumpMessages (50);

    EXPECT_GE (host.programChanges, 1);
    EXPECT_EQ (processor.getCurrentProgram(), 9);
    processor.removeListener (&host);
}
} // namespace
