#include <gtest/gtest.h>

#include "presets/RevealInFileManager.h"

namespace
{
// A folder whose name a shell would run, inside a scratch folder that is also the
// working directory, where `$(touch marker)` would leave its file.
class RevealFolder : public testing::Test
{
protected:
    void SetUp() override
    {
        scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("orvel-reveal", "", false);
        ASSERT_TRUE (scratch.createDirectory());
        previousWorkingDirectory = juce::File::getCurrentWorkingDirectory();
        scratch.setAsCurrentWorkingDirectory();

        folder = scratch.getChildFile ("presets $(touch marker) `touch marker2`");
        ASSERT_TRUE (folder.createDirectory());

        // Stands in for the file manager: records how many arguments it got and what they were.
        opener = scratch.getChildFile ("opener.sh");
        ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + recordFile().getFullPathName() + "\"\n",
                                           false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
    }

    void TearDown() override
    {
        previousWorkingDirectory.setAsCurrentWorkingDirectory();
        scratch.deleteRecursively();
    }

    juce::File recordFile() const { return scratch.getChildFile ("opened.txt"); }

    void expectNoCommandRan() const
    {
        EXPECT_FALSE (scratch.getChildFile ("marker").exists());
        EXPECT_FALSE (scratch.getChildFile ("marker2").exists());
        EXPECT_FALSE (folder.getChildFile ("marker").exists());
    }

    juce::File scratch, previousWorkingDirectory, folder, opener;
};

TEST_F (RevealFolder, opensTheFolderAsOneArgumentWithoutAShell)
{
    juce::ChildProcess process;
    ASSERT_TRUE (quillfern::startFolderOpener (folder, opener.getFullPathName(), process));
    ASSERT_TRUE (process.waitForProcessToFinish (5000));

    juce::StringArray lines;
    lines.addLines (recordFile().loadFileAsString());
    ASSERT_GE (lines.size(), 2);
    EXPECT_EQ (lines[0], "1");
    EXPECT_EQ (lines[1], folder.getFullPathName());
    expectNoCommandRan();
}

TEST_F (RevealFolder, aMissingFolderStartsNothing)
{
    juce::ChildProcess process;
    EXPECT_FALSE (quillfern::startFolderOpener (scratch.getChildFile ("gone $(touch marker)"), opener.getFullPathName(), process));
    juce::Thread::sleep (100);
    EXPECT_FALSE (recordFile().exists());
    expectNoCommandRan();
}

TEST_F (RevealFolder, revealingAPresetInsideTheFolderRunsNoCommand)
{
    const auto preset = folder.getChildFile ("Default.qf");
    ASSERT_TRUE (preset.create());

    quillfern::revealInFileManager (preset);
    quillfern::revealInFileManager (folder);
    juce::Thread::sleep (300); // give a shell, were one started, the time to run its substitution
    expectNoCommandRan();
}
} // namespace
