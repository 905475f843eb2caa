#include <gtest/gtest.h>

#include "support/MessageLoop.h"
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

juce::AlertWindow* openAlertWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return box;

    return nullptr;
}

juce::Button* buttonLabelled (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

    return nullptr;
}

// The real "replace?" box: it answers through its buttons, and it goes with the bar.
TEST (PresetDialog, savingOverAPresetAsksInABoxThatGoesWithTheBar)
{
    QuillfernTemplateAudioProcessor processor;
    juce::Component parent;
    const auto folder = juce::File (quillfern::kProductPresetPath).getChildFile ("User");
    ASSERT_TRUE (folder.createDirectory());
    const auto mine = folder.getChildFile ("Mine.qf");
    ASSERT_TRUE (mine.replaceWithText ("old bytes"));

    struct Case
    {
        const char* press; // nullptr: close the bar while the box is open
        bool replaced;
    };

    for (const auto& c : { Case { "Cancel", false }, Case { nullptr, false }, Case { "Replace", true } })
    {
        SCOPED_TRACE (c.press != nullptr ? c.press : "bar closed");
        auto bar = std::make_unique<quillfern::PresetController> (parent, processor.presetManager, 610);
        bar->saveChosenFile (folder.getChildFile ("Mine"));
        ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([] { return openAlertWindow() != nullptr; }));
        auto* box = openAlertWindow();
        ASSERT_NE (buttonLabelled (*box, "Replace"), nullptr);
        ASSERT_NE (buttonLabelled (*box, "Cancel"), nullptr);

        if (c.press != nullptr)
            buttonLabelled (*box, c.press)->triggerClick();
        else
            bar.reset();

        EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([] { return openAlertWindow() == nullptr; })) << "the box closed";
        quillfern::test::pumpMessages (50);
        EXPECT_EQ (mine.loadFileAsString() != "old bytes", c.replaced);
        EXPECT_EQ (juce::File (processor.presetManager.presetPath) == mine, c.replaced);
    }
}

// On a real display the bar's dialogs are real windows: one at a time, and gone with the bar.
TEST (PresetDialog, oneDialogAtATimeAndNoneOutlivesTheBar)
{
    QuillfernTemplateAudioProcessor processor;
    juce::Component parent;
    auto bar = std::make_unique<quillfern::PresetController> (parent, processor.presetManager, 610);

    bar->buttonClicked (&bar->loadButton);
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([] { return openFileDialogs() == 1; })) << "the load dialog opens";

    bar->buttonClicked (&bar->saveButton);
    quillfern::test::pumpMessages (100);
    EXPECT_EQ (openFileDialogs(), 1) << "the save dialog replaces the load dialog";

    bar.reset();
    quillfern::test::pumpMessages (100);
    EXPECT_EQ (openFileDialogs(), 0);
    EXPECT_EQ (juce::File (processor.presetManager.presetPath), juce::File (quillfern::kDefaultPresetPath))
        << "the dismissed dialog's callback never ran";
}
} // namespace
