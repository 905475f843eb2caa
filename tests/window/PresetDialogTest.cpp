#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "gui/Quillfern_LookAndFeel.h"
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

juce::FileChooserDialogBox* openFileDialog()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            return box;

    return nullptr;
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
        EXPECT_EQ (juce::File (processor.presetManager.getPresetPath()) == mine, c.replaced);
    }
}

// The real refusal box for a save into the factory folder: Cancel keeps everything, the
// offered button saves the same name in the user folder.
TEST (PresetDialog, aSaveIntoTheFactoryFolderIsRefusedInABox)
{
    QuillfernTemplateAudioProcessor processor;
    juce::Component parent;
    const auto presets = juce::File (quillfern::kProductPresetPath);
    const auto factoryPreset = presets.getChildFile ("Factory/Default.qf");
    ASSERT_TRUE (factoryPreset.getParentDirectory().createDirectory());
    ASSERT_TRUE (factoryPreset.replaceWithText ("factory bytes"));
    const auto userPreset = presets.getChildFile ("User/Default.qf");
    userPreset.deleteFile();
    quillfern::PresetController bar (parent, processor.presetManager, 610);

    for (const auto* press : { "Cancel", "Save in User" })
    {
        SCOPED_TRACE (press);
        bar.saveChosenFile (presets.getChildFile ("User/../Factory/Default"));
        ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([] { return openAlertWindow() != nullptr; }));
        auto* box = openAlertWindow();
        EXPECT_NE (buttonLabelled (*box, "Cancel"), nullptr);
        ASSERT_NE (buttonLabelled (*box, press), nullptr);
        buttonLabelled (*box, press)->triggerClick();

        EXPECT_TRUE (quillfern::test::pumpMessagesUntil ([] { return openAlertWindow() == nullptr; })) << "the box closed";
        quillfern::test::pumpMessages (50);
        EXPECT_EQ (factoryPreset.loadFileAsString(), "factory bytes");
        EXPECT_EQ (userPreset.existsAsFile(), juce::String (press) != "Cancel");
    }

    EXPECT_EQ (juce::File (processor.presetManager.getPresetPath()), userPreset);
}

template <typename ComponentType>
ComponentType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<ComponentType*> (child))
            return found;

        if (auto* found = findChild<ComponentType> (*child))
            return found;
    }

    return nullptr;
}

// A component as the software renderer draws it.
juce::Image drawnImageOf (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}

// Names in Japanese show in the bar's dialogs and boxes as they do in the bar, not as the
// boxes a face draws for characters it lacks. Each view is drawn once for a Japanese name and
// once for a name of noncharacters, which every face draws as its box, of the same length.
TEST (PresetDialog, japaneseNamesShowInTheDialogsAndBoxes)
{
    QuillfernTemplateAudioProcessor processor;
    quillfern::Quillfern_LookAndFeel lookAndFeel;
    juce::Component parent;
    parent.setLookAndFeel (&lookAndFeel);
    const auto folder = juce::File (quillfern::kProductPresetPath).getChildFile ("User");
    ASSERT_TRUE (folder.createDirectory());

    const juce::String names[] = { juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.qf"),               // 日本語
                                   juce::CharPointer_UTF8 ("\xf4\x8f\xbf\xbf\xf4\x8f\xbf\xbf\xf4\x8f\xbf\xbf.qf") }; // U+10FFFF three times
    // Same size and date, so the rows differ in the name alone.
    const auto modified = juce::Time::getCurrentTime() - juce::RelativeTime::days (1);

    auto bar = std::make_unique<quillfern::PresetController> (parent, processor.presetManager, 610);

    struct View
    {
        const char* what;
        std::function<juce::Component*()> open; // for the current preset; nullptr when it did not open
    };

    const View views[] = {
        { "a row of the load dialog's list", [&]() -> juce::Component* {
             bar->openLoadPresetDialog (true);
             juce::ListBox* list = nullptr;
             quillfern::test::pumpMessagesUntil ([&] {
                 auto* dialog = openFileDialog();
                 auto* browser = dialog != nullptr ? findChild<juce::FileBrowserComponent> (*dialog) : nullptr;
                 list = browser != nullptr ? dynamic_cast<juce::ListBox*> (browser->getDisplayComponent()) : nullptr;
                 return list != nullptr && list->getComponentForRowNumber (0) != nullptr;
             });
             return list != nullptr ? list->getComponentForRowNumber (0) : nullptr;
         } },
        { "the save dialog's name field", [&]() -> juce::Component* {
             bar->buttonClicked (&bar->saveButton);
             quillfern::test::pumpMessagesUntil ([] { return openFileDialog() != nullptr; });
             auto* dialog = openFileDialog();
             return dialog != nullptr ? findChild<juce::TextEditor> (*dialog) : nullptr;
         } },
        { "the box asking to replace it", [&]() -> juce::Component* {
             bar->saveChosenFile (juce::File (processor.presetManager.getPresetPath()));
             quillfern::test::pumpMessagesUntil ([] { return openAlertWindow() != nullptr; });
             return openAlertWindow();
         } },
        { "the warning box for a preset that does not load", [&]() -> juce::Component* {
             bar->loadChosenFile (juce::File (processor.presetManager.getPresetPath())); // its text is no preset
             quillfern::test::pumpMessagesUntil ([] { return openAlertWindow() != nullptr; });
             return openAlertWindow();
         } },
    };

    for (const auto& view : views)
    {
        SCOPED_TRACE (view.what);
        juce::Image drawn[2];

        for (int i = 0; i < 2; ++i)
        {
            // One name at a time in a folder of its own, so the list holds just that row (and
            // the box names the same folder).
            const auto file = folder.getChildFile (i == 0 ? "One/Mine" : "Other/Mine").getChildFile (names[i]);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText ("same size"));
            ASSERT_TRUE (file.setLastModificationTime (modified));
            processor.presetManager.setPresetPath (file.getFullPathName());

            auto* component = view.open();
            ASSERT_NE (component, nullptr) << "opened";
            quillfern::test::pumpMessages (100);
            drawn[i] = drawnImageOf (*component);
            EXPECT_FALSE (drawn[i].getBounds().isEmpty());

            // Closed again before the next name.
            if (auto* box = openAlertWindow())
                box->exitModalState (0);

            bar = std::make_unique<quillfern::PresetController> (parent, processor.presetManager, 610);
            quillfern::test::pumpMessagesUntil ([] { return openFileDialog() == nullptr && openAlertWindow() == nullptr; });
        }

        EXPECT_GT (differingPixels (drawn[0], drawn[1]), 40) << "the Japanese name is drawn as boxes";
    }

    bar.reset();
    parent.setLookAndFeel (nullptr);
}

// Where a box's pixels are, told apart by colour: the icon is tinted, the text white on a grey.
struct BoxPixels
{
    juce::Rectangle<int> icon, text; // bounding boxes, in the drawn image's pixels
};

// Inside the outline and above the buttons.
BoxPixels classifyBoxPixels (const juce::Image& image, juce::Colour background, int inset, int below)
{
    BoxPixels found;
    const auto add = [] (juce::Rectangle<int>& area, int x, int y) {
        const juce::Rectangle<int> pixel (x, y, 1, 1);
        area = area.isEmpty() ? pixel : area.getUnion (pixel);
    };

    for (int y = inset; y < below; ++y)
        for (int x = inset; x < image.getWidth() - inset; ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getSaturation() > 0.4f)
                add (found.icon, x, y);
            else if (pixel.getSaturation() < 0.3f && pixel.getBrightness() > background.getBrightness() + 0.25f)
                add (found.text, x, y);
        }

    return found;
}

// The refusal box for a save into the factory folder, and a warning box, at each of the
// editor's scales: the icon lies whole inside the box, clear of the text and the buttons.
TEST (PresetDialog, aBoxDrawsItsIconWholeAndApartFromTheText)
{
    QuillfernTemplateAudioProcessor processor;
    quillfern::Quillfern_LookAndFeel lookAndFeel;
    juce::Component parent;
    parent.setLookAndFeel (&lookAndFeel);
    const auto presets = juce::File (quillfern::kProductPresetPath);
    ASSERT_TRUE (presets.getChildFile ("Factory").createDirectory());
    const auto notAPreset = presets.getChildFile ("User/Not a preset.qf");
    ASSERT_TRUE (notAPreset.getParentDirectory().createDirectory());
    ASSERT_TRUE (notAPreset.replaceWithText ("no XML"));

    struct Box
    {
        const char* what;
        std::function<void (quillfern::PresetController&)> open;
    };

    const Box boxes[] = {
        { "the refusal of a save into Factory",
          [&] (quillfern::PresetController& bar) { bar.saveChosenFile (presets.getChildFile ("Factory/Default")); } },
        { "the warning for a preset that does not load", [&] (quillfern::PresetController& bar) { bar.loadChosenFile (notAPreset); } },
    };

    for (const auto& box : boxes)
        for (const auto scale : { 0.8f, 1.0f, 1.4f, 2.0f })
        {
            SCOPED_TRACE (juce::String (box.what) + " at scale " + juce::String (scale));
            parent.setTransform (juce::AffineTransform::scale (scale));
            auto bar = std::make_unique<quillfern::PresetController> (parent, processor.presetManager, 610);
            box.open (*bar);
            ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([] { return openAlertWindow() != nullptr; }));
            auto* alert = openAlertWindow();
            quillfern::test::pumpMessages (20);

            juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) alert->getWidth() * scale),
                               juce::roundToInt ((float) alert->getHeight() * scale), true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                alert->paintEntireComponent (g, false);
            }

            auto buttonsTop = alert->getHeight();

            for (auto* child : alert->getChildren())
                if (dynamic_cast<juce::Button*> (child) != nullptr)
                    buttonsTop = juce::jmin (buttonsTop, child->getY());

            const auto buttonsTopInPixels = (int) ((float) buttonsTop * scale);
            const auto margin = (int) std::ceil (4.0f * scale);
            const auto drawn = classifyBoxPixels (image, alert->findColour (juce::AlertWindow::backgroundColourId), margin, buttonsTopInPixels);

            ASSERT_GT (drawn.icon.getWidth(), 30.0f * scale) << "an icon is drawn";
            ASSERT_FALSE (drawn.text.isEmpty()) << "text is drawn";
            EXPECT_TRUE (image.getBounds().reduced (margin + 1).contains (drawn.icon)) << "the icon is cut off: " << drawn.icon.toString();
            EXPECT_LT (drawn.icon.getBottom() + margin, buttonsTopInPixels) << "the icon reaches the buttons";
            EXPECT_LT (drawn.icon.getRight() + margin, drawn.text.getX())
                << "the text runs over the icon: icon " << drawn.icon.toString() << ", text " << drawn.text.toString();
            EXPECT_LE (drawn.text.getRight() + margin, image.getWidth()) << "the text is cut off";

            alert->exitModalState (0);
            bar.reset();
            quillfern::test::pumpMessagesUntil ([] { return openAlertWindow() == nullptr; });
        }

    parent.setLookAndFeel (nullptr);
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
    EXPECT_EQ (juce::File (processor.presetManager.getPresetPath()), juce::File (quillfern::kDefaultPresetPath))
        << "the dismissed dialog's callback never ran";
}
} // namespace
