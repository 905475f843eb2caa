#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "presets/PresetController.h"
#include "presets/RevealInFileManager.h"

#include <cstdlib>
#include <vector>

namespace
{
// Every process this one has started and not yet reaped, with its state letter from
// /proc ('Z' for a zombie).
std::vector<std::pair<int, char>> ownChildren()
{
    std::vector<std::pair<int, char>> children;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
    {
        for (const auto& pid : juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), " \n", ""))
        {
            if (pid.getIntValue() <= 0)
                continue;

            const auto stat = juce::File ("/proc/" + pid + "/stat").loadFileAsString();
            const auto state = stat.fromLastOccurrenceOf (")", false, false).trimStart();
            children.emplace_back (pid.getIntValue(), state.isEmpty() ? '?' : (char) state[0]);
        }
    }

    return children;
}

// A folder whose name a shell would run, inside a scratch folder that is also the
// working directory, where `$(touch marker)` would leave its file. The scratch folder's
// "bin" holds a stand-in for the file manager and is all of PATH.
class RevealFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        // A random name: ctest runs the cases side by side, each in its own process.
        scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("orvel-reveal-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), "", false);
        ASSERT_TRUE (scratch.createDirectory());
        previousWorkingDirectory = juce::File::getCurrentWorkingDirectory();
        scratch.setAsCurrentWorkingDirectory();

        folder = scratch.getChildFile ("presets $(touch marker) `touch marker2`");
        ASSERT_TRUE (folder.createDirectory());

        bin = scratch.getChildFile ("bin");
        ASSERT_TRUE (bin.createDirectory());
        opener = bin.getChildFile ("xdg-open");
        installOpener();

        const auto* path = std::getenv ("PATH");
        previousPath = path != nullptr ? path : "";
        // The shell the stand-in runs is found by its absolute path; nothing else is needed.
        setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv ("PATH", previousPath.toRawUTF8(), 1);
        previousWorkingDirectory.setAsCurrentWorkingDirectory();
        scratch.deleteRecursively();
    }

    // The stand-in records how many arguments it got, the first of them and its process ID;
    // the record appears whole. Each run also adds its argument to a list of runs.
    void installOpener()
    {
        const auto record = recordFile().getFullPathName();
        ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + runsFile().getFullPathName() + "\"\n"
                                                                                                                       "printf '%s\\n' \"$#\" \"$1\" \"$$\" > \""
                                                 + record + ".part\"\n"
                                                            "/bin/mv \""
                                                 + record + ".part\" \"" + record + "\"\n",
                                             false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
    }

    juce::File recordFile() const { return scratch.getChildFile ("opened.txt"); }
    juce::File runsFile() const { return scratch.getChildFile ("runs.txt"); }

    juce::StringArray recordLines() const
    {
        juce::StringArray lines;
        lines.addLines (recordFile().loadFileAsString());
        return lines;
    }

    // Waits until the opener of the record has exited (its process gone, or a zombie of
    // whoever is its parent).
    bool waitForTheOpenerToExit() const
    {
        const auto stat = juce::File ("/proc/" + recordLines()[2] + "/stat");

        for (int i = 0; i < 500; ++i)
        {
            if (! stat.existsAsFile() || stat.loadFileAsString().fromLastOccurrenceOf (")", false, false).trimStart().startsWithChar ('Z'))
                return true;

            juce::Thread::sleep (10);
        }

        return false;
    }

    bool waitForRecord() const
    {
        for (int i = 0; i < 500 && ! recordFile().existsAsFile(); ++i)
            juce::Thread::sleep (10);

        return recordFile().existsAsFile();
    }

    void expectNoCommandRan() const
    {
        EXPECT_FALSE (scratch.getChildFile ("marker").exists());
        EXPECT_FALSE (scratch.getChildFile ("marker2").exists());
        EXPECT_FALSE (folder.getChildFile ("marker").exists());
    }

    juce::File scratch, previousWorkingDirectory, folder, bin, opener;
    juce::String previousPath;
};

TEST_F (RevealFolder, opensTheFolderAsOneArgumentWithoutAShellAndLeavesNoChildBehind)
{
    const auto childrenBefore = ownChildren();
    const auto preset = folder.getChildFile ("Default.qf");
    ASSERT_TRUE (preset.create());

    EXPECT_EQ (quillfern::revealInFileManager (preset), "");
    ASSERT_TRUE (waitForRecord()) << "the opener never ran";

    const auto lines = recordLines();
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], folder.getFullPathName());
    expectNoCommandRan();

    // Once the opener has exited it must not linger as this process's zombie (nor as any
    // child of this process at all).
    ASSERT_TRUE (waitForTheOpenerToExit()) << "the opener never exited";

    for (const auto& [pid, state] : ownChildren())
    {
        bool before = false;

        for (const auto& old : childrenBefore)
            before = before || old.first == pid;

        EXPECT_TRUE (before) << "child " << pid << " in state " << state << " left by the reveal";
    }
}

TEST_F (RevealFolder, aMissingFolderOrOpenerStartsNothingAndSaysWhy)
{
    struct Case
    {
        const char* what;
        juce::File target;
        bool openerOnPath;
        const char* reasonContains;
    };

    const Case cases[] = {
        { "missing folder", scratch.getChildFile ("gone $(touch marker)/Default.qf"), true, "the folder does not exist" },
        { "no xdg-open on PATH", folder, false, "\"xdg-open\" was not found" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (! c.openerOnPath)
        {
            ASSERT_TRUE (opener.deleteFile());
        }

        const auto problem = quillfern::revealInFileManager (c.target);
        EXPECT_TRUE (problem.contains (c.reasonContains)) << problem;

        // A reveal that works, after the one that failed: once its opener has run and exited,
        // an opener started for the failed one would have left its run in the list too.
        installOpener();
        ASSERT_EQ (quillfern::revealInFileManager (folder), "");
        ASSERT_TRUE (waitForRecord()) << "the opener never ran";
        ASSERT_TRUE (waitForTheOpenerToExit()) << "the opener never exited";
        EXPECT_EQ (runsFile().loadFileAsString(), folder.getFullPathName() + "\n");
        expectNoCommandRan();
        ASSERT_TRUE (recordFile().deleteFile() && runsFile().deleteFile());
    }
}

// Ctrl-click on the preset name, without a file manager to hand: the user is told, once.
TEST_F (RevealFolder, theBarSaysSoWhenThereIsNoOpener)
{
    ASSERT_TRUE (opener.deleteFile());

    QuillfernTemplateAudioProcessor processor;
    std::vector<juce::String> alerts;
    processor.presetManager.presentAlert = [&] (const juce::MessageBoxOptions& options) { alerts.push_back (options.getMessage()); };
    processor.presetManager.setPresetPath (folder.getChildFile ("Default.qf").getFullPathName());

    juce::Component parent;
    quillfern::PresetController bar { parent, processor.presetManager, 610 };
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {},
                                  juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier),
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar.presetNameButton, &bar.presetNameButton,
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    bar.mouseDown (event);

    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_TRUE (alerts[0].contains ("xdg-open")) << alerts[0];
    EXPECT_TRUE (alerts[0].contains (folder.getFullPathName())) << alerts[0];
}
} // namespace
