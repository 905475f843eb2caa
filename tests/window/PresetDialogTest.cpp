#include <gtest/gtest.h>

#include "../common/MessageLoop.h"
#include "presets/PresetController.h"
#include "processor/PluginProcessor.h"

namespace
{
int openFileDialogs()
{
    int count = 0;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i)) != nullptr)
            ++count;

    return count;
}

// On a real display the bar's dialogs are real windows: one at a time, and gone with the bar.
TEST (PresetDialog, oneDialogAtATimeAndNoneOutlivesTheBar)
{
    QuillfernTemplateAudioProcessor processor;
    juce::Component parent;
    auto bar = std::make_unique<quillfern::PresetController> (parent, processor.presetManager, 610);

    bar->buttonClicked (&bar->loadButton);
    ASSERT_TRUE (orvel::test::pumpMessagesUntil ([] { return openFileDialogs() == 1; })) << "the load dialog opens";

    bar->buttonClicked (&bar->saveButton);
    orvel::test::pumpMessages (100);
    EXPECT_EQ (openFileDialogs(), 1) << "the save dialog replaces the load dialog";

    bar.reset();
    orvel::test::pumpMessages (100);
    EXPECT_EQ (openFileDialogs(), 0);
    EXPECT_EQ (juce::File (processor.presetManager.presetPath), juce::File (quillfern::kDefaultPresetPath))
        << "the dismissed dialog's callback never ran";
}
} // namespace
