#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "presets/PresetController.h"

#include <optional>

namespace
{
using namespace quillfern;

// The bar with its two desktop calls recorded instead of made.
class RecordingPresetController : public PresetController
{
public:
    using PresetController::PresetController;

    struct Dialog
    {
        juce::String title;
        juce::File start;
        int flags;
    };

    std::optional<Dialog> dialog;
    std::optional<juce::File> revealed;

protected:
    void launchFileChooser (const juce::String& title, const juce::File& start, int flags,
                            std::function<void (const juce::FileChooser&)> callback) override
    {
        EXPECT_TRUE (callback != nullptr);
        dialog = Dialog { title, start, flags };
    }

    void revealPresetFile (const juce::File& file) override { revealed = file; }
};

class PresetBar : public testing::Test
{
protected:
    juce::File factory() const { return juce::File (kProductPresetPath).getChildFile ("Factory"); }
    juce::File user() const { return juce::File (kProductPresetPath).getChildFile ("User"); }

    float speed() { return processor.valueTreeState.getParameter ("Speed")->getValue(); }

    void write (const juce::File& file, float speedValue) { orvel::test::writePreset (processor, file, speedValue); }

    void step (juce::Button& button)
    {
        bar.buttonClicked (&button);
        orvel::test::pumpMessages (20); // the library's change message comes asynchronously
    }

    juce::String shownName() const { return bar.presetNameButton.displayText; }

    QuillfernTemplateAudioProcessor processor;
    juce::Component parent;
    RecordingPresetController bar { parent, processor.presetManager, 610 };
};

TEST_F (PresetBar, stepsThroughTheSortedFolderAndWrapsRound)
{
    write (factory().getChildFile ("A.qf"), 0.1f);
    write (factory().getChildFile ("B.qf"), 0.2f);
    write (factory().getChildFile ("Default.qf"), 0.3f);
    EXPECT_EQ (shownName(), "Default");

    struct Case
    {
        bool next;
        const char* expectedName;
        float expectedSpeed;
    };

    // From the fresh instance's Default: next wraps to A, previous goes back.
    const Case steps[] = {
        { true, "A", 0.1f }, { true, "B", 0.2f }, { true, "Default", 0.3f },
        { false, "B", 0.2f }, { false, "A", 0.1f }, { false, "Default", 0.3f },
    };

    for (const auto& c : steps)
    {
        step (c.next ? static_cast<juce::Button&> (bar.nextButton) : bar.previousButton);
        SCOPED_TRACE (c.expectedName);
        EXPECT_EQ (juce::File (processor.presetManager.presetPath), factory().getChildFile (juce::String (c.expectedName) + ".qf"));
        EXPECT_EQ (shownName(), c.expectedName);
        EXPECT_NEAR (speed(), c.expectedSpeed, 1.0e-3f);
    }
}

TEST_F (PresetBar, upperCaseNamesSortBeforeLowerCase)
{
    write (factory().getChildFile ("apple.qf"), 0.1f);
    write (factory().getChildFile ("Banana.qf"), 0.2f);
    write (factory().getChildFile ("Default.qf"), 0.3f);

    step (bar.nextButton);
    EXPECT_EQ (shownName(), "apple");
    step (bar.nextButton);
    EXPECT_EQ (shownName(), "Banana");
}

TEST_F (PresetBar, aLonePresetReloadsItself)
{
    const auto only = juce::File (kProductPresetPath).getChildFile ("Solo/Only.qf");
    write (only, 0.4f);
    processor.presetManager.loadPreset (only);

    for (auto* button : { &bar.nextButton, &bar.previousButton })
    {
        processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.9f);
        step (*button);
        EXPECT_EQ (juce::File (processor.presetManager.presetPath), only);
        EXPECT_NEAR (speed(), 0.4f, 1.0e-3f) << "the preset was applied again";
    }
}

TEST_F (PresetBar, aMissingCurrentPresetFallsBackToTheDefault)
{
    write (factory().getChildFile ("A.qf"), 0.1f);
    processor.presetManager.presetPath = factory().getChildFile ("Renamed.qf").getFullPathName();

    // No default on disk: nothing happens.
    step (bar.nextButton);
    EXPECT_EQ (juce::File (processor.presetManager.presetPath), factory().getChildFile ("Renamed.qf"));

    write (factory().getChildFile ("Default.qf"), 0.3f);
    step (bar.previousButton);
    EXPECT_EQ (juce::File (processor.presetManager.presetPath), juce::File (kDefaultPresetPath));
    EXPECT_EQ (shownName(), "Default");
    EXPECT_NEAR (speed(), 0.3f, 1.0e-3f);
}

TEST_F (PresetBar, aWrongFormatFileLeavesTheCurrentPresetSoNextTriesItAgain)
{
    write (factory().getChildFile ("Default.qf"), 0.3f);
    processor.presetManager.loadPreset (juce::File (kDefaultPresetPath));
    const auto wrong = factory().getChildFile ("A.qf");
    ASSERT_TRUE (wrong.replaceWithText ("<?xml version=\"1.0\"?>\n<OtherMaker product=\"Orvel v3\"/>\n"));

    std::vector<juce::String> alerts;
    processor.presetManager.presentAlert = [&] (const juce::MessageBoxOptions& options) { alerts.push_back (options.getMessage()); };

    step (bar.nextButton);
    EXPECT_EQ (juce::File (processor.presetManager.presetPath), juce::File (kDefaultPresetPath));
    EXPECT_EQ (shownName(), "Default");
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_TRUE (alerts.front().contains ("\"A\"")) << alerts.front();

    step (bar.nextButton);
    EXPECT_EQ (alerts.size(), 2u) << "the same file is tried again";
    EXPECT_EQ (shownName(), "Default");

    // Had the bar moved past the bad file, next would now reach Default again, not A.
    write (wrong, 0.1f);
    step (bar.nextButton);
    EXPECT_EQ (juce::File (processor.presetManager.presetPath), wrong);
    EXPECT_EQ (shownName(), "A");
}

TEST_F (PresetBar, savingProposesTheUserFolderAndWritesExactlyTheChosenFile)
{
    step (bar.saveButton);
    ASSERT_TRUE (bar.dialog.has_value());
    EXPECT_EQ (bar.dialog->title, "Save Preset");
    EXPECT_EQ (bar.dialog->start, user().getChildFile ("Default.qf"));
    EXPECT_EQ (bar.dialog->flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);

    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.7f);
    const auto mine = user().getChildFile ("Mine.qf");
    ASSERT_TRUE (user().createDirectory());
    bar.saveChosenFile (mine);
    orvel::test::pumpMessages (20);

    EXPECT_EQ (processor.presetManager.presetPath, mine.getFullPathName());
    EXPECT_EQ (shownName(), "Mine");

    const auto xml = juce::XmlDocument::parse (mine);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Quillfern");
    EXPECT_EQ (xml->getStringAttribute ("product"), "Orvel v3");
    EXPECT_EQ (xml->getStringAttribute ("version"), "3.0.0");

    // The saved file loads back as this preset.
    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.0f);
    processor.presetManager.loadPreset (mine);
    EXPECT_NEAR (speed(), 0.7f, 1.0e-3f);

    // A path without the factory segment is proposed unchanged.
    step (bar.saveButton);
    EXPECT_EQ (bar.dialog->start, mine);
}

TEST_F (PresetBar, aFileSavedWithoutTheExtensionIsWrittenAsNamedButNotListed)
{
    write (factory().getChildFile ("Default.qf"), 0.3f);
    ASSERT_TRUE (user().createDirectory());
    write (user().getChildFile ("Other.qf"), 0.5f);

    const auto bare = user().getChildFile ("Bare");
    bar.saveChosenFile (bare);
    orvel::test::pumpMessages (20);
    EXPECT_TRUE (bare.existsAsFile());
    EXPECT_FALSE (user().getChildFile ("Bare.qf").exists());
    EXPECT_EQ (shownName(), "Bare");

    // Not in the list, so stepping treats the current preset as gone.
    step (bar.nextButton);
    EXPECT_EQ (juce::File (processor.presetManager.presetPath), juce::File (kDefaultPresetPath));
}

TEST_F (PresetBar, cancelledOrFailedDialogsChangeNothing)
{
    const auto before = processor.presetManager.presetPath;

    bar.loadChosenFile (juce::File());
    bar.saveChosenFile (juce::File());
    // A folder that does not exist: the write fails.
    bar.saveChosenFile (user().getChildFile ("Missing/Blocked.qf"));
    orvel::test::pumpMessages (20);

    EXPECT_EQ (processor.presetManager.presetPath, before);
    EXPECT_EQ (shownName(), "Default");
}

TEST_F (PresetBar, clicksOnTheNameDispatchByModifier)
{
    struct Case
    {
        const char* what;
        int modifiers;
        bool reveals;
        bool fromCurrentPreset;
    };

    const Case cases[] = {
        { "plain click", juce::ModifierKeys::leftButtonModifier, false, true },
        { "right click", juce::ModifierKeys::rightButtonModifier, false, true },
        { "alt click", juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier, false, false },
        { "ctrl click", juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier, true, false },
        { "ctrl alt click", juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier, true, false },
    };

    const auto current = factory().getChildFile ("Default.qf");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bar.dialog.reset();
        bar.revealed.reset();

        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys (c.modifiers),
                                      0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar.presetNameButton, &bar.presetNameButton,
                                      juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
        bar.mouseDown (event);

        if (c.reveals)
        {
            EXPECT_FALSE (bar.dialog.has_value());
            ASSERT_TRUE (bar.revealed.has_value());
            EXPECT_EQ (*bar.revealed, current);
        }
        else
        {
            EXPECT_FALSE (bar.revealed.has_value());
            ASSERT_TRUE (bar.dialog.has_value());
            EXPECT_EQ (bar.dialog->title, "Load Preset");
            EXPECT_EQ (bar.dialog->start, c.fromCurrentPreset ? current : juce::File (kProductPresetPath));
            EXPECT_EQ (bar.dialog->flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
        }
    }

    bar.dialog.reset();
    step (bar.loadButton);
    ASSERT_TRUE (bar.dialog.has_value());
    EXPECT_EQ (bar.dialog->start, juce::File (kProductPresetPath));
}

TEST_F (PresetBar, placesItsControlsInTheParentInOrder)
{
    const juce::Component* order[] = { &bar.presetNameButton, &bar.previousButton, &bar.nextButton, &bar.loadButton, &bar.saveButton };
    ASSERT_EQ (parent.getNumChildComponents(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (parent.getChildComponent (i), order[i]);

    // The width argument sets where the buttons go.
    juce::Component narrow;
    PresetController small { narrow, processor.presetManager, 400 };
    EXPECT_EQ (small.presetNameButton.getBounds(), juce::Rectangle<int> (150, 15, 100, 20));
    EXPECT_EQ (small.saveButton.getBounds(), juce::Rectangle<int> (366, 16, 20, 20));
}
} // namespace
