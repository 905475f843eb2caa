/*
 * These tests drive the preset bar through the calls a click or a file dialog would make, then
 * check the current preset path, the shown name, the parameter values, the alerts and the bytes on
 * disk. A controller subclass records dialogs, questions and reveal requests instead of showing
 * them, and a test plays the user by calling the stored answers. The fixture joins that controller
 * to a real processor and preset manager and empties the preset folders before each of its tests.
 * Name changes and the modified mark arrive asynchronously, so the message loop is pumped between
 * an action and the checks on them. Two tests at the end run without the fixture, because they
 * check how the bar fills those folders itself.
 */
#include <gtest/gtest.h>

#include "EditorTestHelpers.h"
#include "gui/Theme.h"
#include "support/ScopedFileSizeLimit.h"
#include "presets/PresetController.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace quillfern;

// The bar with its desktop calls recorded instead of made.
class RecordingPresetController : public PresetController
{
public:
    using PresetController::PresetController;

    // What a chooser was asked to show. Tests compare it with the title, starting path and flags
    // that a load or a save should request.
    struct Dialog
    {
        juce::String title;
        juce::File start;
        int flags;
    };

    // Recorded requests stay set until a test resets them, so a test that expects a new one, or
    // none, clears the optional first. Otherwise the record of an earlier action would answer for
    // the later one.
    std::optional<Dialog> dialog;
    std::optional<juce::File> revealed;

    // The last "replace?" question, unanswered until the test answers it.
    std::optional<juce::File> question;
    // Holds the rest of a save that is waiting for an answer. Resetting question does not clear
    // it, so call it only after question has been set by the save under test.
    std::function<void (bool)> answer;

protected:
    // The callback is only checked for being set and is then dropped, so no file choice ever comes
    // back through it. Tests continue past the dialog by calling loadChosenFile or saveChosenFile
    // with the file a user would have picked.
    void launchFileChooser (const juce::String& title, const juce::File& start, int flags,
                            std::function<void (const juce::FileChooser&)> callback) override
    {
        EXPECT_TRUE (callback != nullptr);
        dialog = Dialog { title, start, flags };
    }

    void revealPresetFile (const juce::File& file) override { revealed = file; }

    // Returns without answering, which leaves the save suspended. Tests use that gap to check that
    // nothing has been written yet, and then call answer with true or false.
    void askToReplace (const juce::File& file, std::function<void (bool)> answerLater) override
    {
        question = file;
        answer = std::move (answerLater);
    }

    void askToSaveInUserFolder (const juce::File& refused, const juce::File& instead, std::function<void (bool)> answerLater) override
    {
        // Refusal and its members are declared further down, which compiles because member
        // function bodies are read as if the class were already complete.
        refusal = Refusal { refused, instead };
        refusalAnswer = std::move (answerLater);
    }

public:
    // The last save refused for the factory folder, with the file offered instead.
    struct Refusal
    {
        juce::File refused;
        juce::File instead;
    };

    std::optional<Refusal> refusal;
    // Calling this with true accepts the offered file and with false cancels the save. As with
    // answer, it keeps its last value when the matching optional is reset.
    std::function<void (bool)> refusalAnswer;
};

// The bytes of a file, to tell whether it was touched.
juce::MemoryBlock bytesOf (const juce::File& file)
{
    // The result of the load is ignored, so a missing file gives an empty block, just as an empty
    // file does. Where that difference matters, check for existence as well.
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

// Files in a folder whose names start with '.', as the save's temporaries do.
juce::StringArray hiddenFilesIn (const juce::File& folder)
{
    // Goes by the leading dot alone and looks only at the folder itself, not below it. The search
    // flags leave hidden files in, without which this list would be empty on systems that hide
    // such names.
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileName().startsWithChar ('.'))
            names.add (file.getFileName());

    return names;
}

// Gives each test a processor, a recording bar and empty preset folders. Helpers click buttons,
// write presets with a chosen Speed and read back what the bar shows, so the tests state only
// their steps and expectations.
class PresetBar : public testing::Test
{
protected:
    // Warning boxes are recorded instead of shown: a real AlertWindow needs a display.
    void SetUp() override
    {
        processor.presetManager.presentAlert = [this] (const juce::MessageBoxOptions& options) { alerts.push_back (options.getMessage()); };

        // The bar fills the fresh home's folders from the built-in bank once; these tests
        // start from none and write the presets they step through.
        ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([this] { return user().isDirectory(); }));
        // With both folders gone, a test that saves into the user folder has to create it first,
        // since a save into a missing folder is refused. The current path still names Default.qf
        // in the factory folder although no such file is left.
        factory().deleteRecursively();
        user().deleteRecursively();
    }

    juce::File factory() const { return juce::File (kProductPresetPath).getChildFile ("Factory"); }
    juce::File user() const { return juce::File (kProductPresetPath).getChildFile ("User"); }

    // Reads the parameter's normalised value, which runs from 0 to 1. That is the same scale as
    // the numbers given to write and setValueNotifyingHost, so they can be compared directly.
    float speed() { return processor.valueTreeState.getParameter ("Speed")->getValue(); }

    void write (const juce::File& file, float speedValue) { quillfern::test::writePreset (processor, file, speedValue); }

    // Calls the bar's click handler directly rather than sending a mouse click, so the button
    // needs no window. Any juce::Button of the bar will do, and the save and load buttons go
    // through here too.
    void step (juce::Button& button)
    {
        bar.buttonClicked (&button);
        quillfern::test::pumpMessages (20); // the library's change message comes asynchronously
    }

    juce::String shownName() const { return bar.presetNameButton.displayText; }

    juce::String currentPath() const { return processor.presetManager.getPresetPath(); }

    // What the library says about a file it refuses (changing nothing), so an alert can be
    // checked for it whatever the wording.
    juce::String refusal (const juce::File& file) { return processor.presetManager.tryLoadPreset (file); }

    // The order of these members matters, because they are destroyed in reverse. The alert
    // callback held by the processor's preset manager writes to alerts, and the bar refers to both
    // parent and the preset manager, so alerts has to come first and bar last.
    std::vector<juce::String> alerts;
    QuillfernTemplateAudioProcessor processor;
    juce::Component parent;
    RecordingPresetController bar { parent, processor.presetManager, 610 };
};

// Each row starts where the previous one ended, so the rows form one walk and cannot be reordered.
// Path, name and Speed are checked together to show that a step loads the preset and does not
// merely rename the display.
TEST_F (PresetBar, stepsThroughTheSortedFolderAndWrapsRound)
{
    write (factory().getChildFile ("A.qf"), 0.1f);
    write (factory().getChildFile ("B.qf"), 0.2f);
    write (factory().getChildFile ("Default.qf"), 0.3f);
    // Writing the fixtures moved Speed and back; the mark follows on the tree's next update.
    quillfern::test::pumpMessagesUntil ([this] { return shownName() == "Default"; }, 1000);
    EXPECT_EQ (shownName(), "Default");

    struct Case
    {
        bool next;
        const char* expectedName;
        float expectedSpeed;
    };

    // From the fresh instance's Default: next wraps to A, previous goes back.
    const Case steps[] = {
        { true, "A", 0.1f },
        { true, "B", 0.2f },
        { true, "Default", 0.3f },
        { false, "B", 0.2f },
        { false, "A", 0.1f },
        { false, "Default", 0.3f },
    };

    for (const auto& c : steps)
    {
        // The cast gives both arms of the conditional the type juce::Button&, which is what step
        // takes.
        step (c.next ? static_cast<juce::Button&> (bar.nextButton) : bar.previousButton);
        SCOPED_TRACE (c.expectedName);
        EXPECT_EQ (juce::File (processor.presetManager.getPresetPath()), factory().getChildFile (juce::String (c.expectedName) + ".qf"));
        EXPECT_EQ (shownName(), c.expectedName);
        EXPECT_NEAR (speed(), c.expectedSpeed, 1.0e-3f);
    }
}

// The name carries " *" while any parameter differs from the current preset; a load,
// a save or a restored session sets what the settings are compared with.
TEST_F (PresetBar, marksTheNameWhileTheSettingsDifferFromThePreset)
{
    write (factory().getChildFile ("A.qf"), 0.1f);
    // Default.qf gets the Speed the instance already has, so the file and the running settings
    // agree and the first row can expect a name without a mark.
    write (factory().getChildFile ("Default.qf"), speed());
    ASSERT_TRUE (user().createDirectory());
    auto* speedParameter = processor.valueTreeState.getParameter ("Speed");
    auto* seedParameter = processor.valueTreeState.getParameter ("Seed");
    // Kept so that the "edit back" row can return to exactly the starting value, which has to
    // remove the mark again.
    const auto defaultSpeed = speed();
    // Filled by one row and restored by a later one, so it has to outlive the row that writes it.
    juce::MemoryBlock session;

    struct Case
    {
        const char* what;
        std::function<void()> action;
        const char* expectedName;
    };

    // The rows build on each other. Mine.qf is saved with Speed at 0.6, and the session is then
    // captured with Speed at 0.3 while Mine is current. The reload brings back 0.6 and clears the
    // mark. Restoring the session sets 0.3 again, and as that still differs from the file's 0.6,
    // the name becomes "Mine *" and not "Mine".
    const Case steps[] = {
        { "fresh", [] {}, "Default" },
        { "edit", [&] { speedParameter->setValueNotifyingHost (0.9f); }, "Default *" },
        { "edit back", [&] { speedParameter->setValueNotifyingHost (defaultSpeed); }, "Default" },
        { "edit another", [&] { seedParameter->setValueNotifyingHost (0.5f); }, "Default *" },
        { "load", [&] { step (bar.nextButton); }, "A" },
        { "edit", [&] { speedParameter->setValueNotifyingHost (0.6f); }, "A *" },
        { "save", [&] { bar.saveChosenFile (user().getChildFile ("Mine.qf")); }, "Mine" },
        { "edit, keep the session", [&] { speedParameter->setValueNotifyingHost (0.3f); processor.getStateInformation (session); }, "Mine *" },
        { "reload", [&] { processor.presetManager.loadPreset (user().getChildFile ("Mine.qf")); }, "Mine" },
        { "restore the session", [&] { processor.setStateInformation (session.getData(), (int) session.getSize()); }, "Mine *" },
        { "program", [&] { processor.setCurrentProgram (0); }, "Default" },
    };

    for (const auto& c : steps)
    {
        c.action();
        // The parameter tree, and so the mark, follows the parameters on a timer.
        quillfern::test::pumpMessagesUntil ([&] { return shownName() == c.expectedName; }, 1000);
        // The wait above gives up after its time limit without failing. This check is what fails
        // then, and it prints the name that was really shown.
        EXPECT_EQ (shownName(), c.expectedName) << c.what;
    }
}

// Records the glyphs a paint call draws. The embedded faces number their glyphs by
// character here (FreeType through JUCE's typeface), so the record reads as the drawn text,
// less the blanks, which are never drawn.
class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    // The image passed in receives the real drawing, while drawn and rightmost collect the record.
    // Use a new recorder for each paint, as nothing here resets them.
    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        drawn += juce::String::charToString ((juce::juce_wchar) glyphNumber);
        // The transform's x translation is where the glyph starts, not where it ends. A check
        // against rightmost therefore bounds the start of the last glyph and says nothing about
        // its full width.
        rightmost = juce::jmax (rightmost, transform.getTranslationX());
        // The base class still draws the glyph, so the paint call runs its normal course and the
        // record is only a by-product.
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    juce::String drawn;
    float rightmost = 0.0f;
};

// A name too long for the bar is cut with "…", and the " *" after it stays in sight.
TEST_F (PresetBar, aLongNameIsShortenedBeforeItsModifiedMark)
{
    const juce::String longName ("A preset with a name far too long for the bar beside its arrows");
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const auto width = bar.presetNameButton.getWidth();
    // If the long name fitted the button, the shortening cases below would test nothing, so this
    // stops the test when a change of font or layout makes it fit.
    ASSERT_GT (Fonts::title.getStringWidthFloat (longName), (float) width);

    struct Case
    {
        juce::String name;
        bool modified;
        juce::String drawn; // the glyphs, blanks left out
    };

    // The expected text is compared with the end of what is drawn. For the long name that is "…*"
    // when modified and "…" when not, which leaves open how many letters fit before the cut.
    const Case cases[] = {
        { "Short", true, "Short*" },
        { "Short", false, "Short" },
        { longName, true, ellipsis + "*" },
        { longName, false, ellipsis },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + (c.modified ? " *" : ""));
        const auto file = user().getChildFile (c.name + ".qf");
        // Every case writes its file with Speed at 0.2 and loads it, which also undoes the 0.7 a
        // previous modified case left behind.
        write (file, 0.2f);
        ASSERT_TRUE (processor.presetManager.loadPreset (file));

        if (c.modified)
            processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.7f);

        // The button's text keeps the whole name even when it is drawn shortened, so this is
        // compared with the text and never with the glyphs.
        const auto expected = c.name + (c.modified ? " *" : "");
        quillfern::test::pumpMessagesUntil ([&] { return shownName() == expected; }, 1000);
        ASSERT_EQ (shownName(), expected) << "the full name stays the button's text";

        // The image has exactly the button's size, so the button's width is also the right edge
        // for the recorded glyph positions.
        juce::Image image (juce::Image::ARGB, width, bar.presetNameButton.getHeight(), true, juce::SoftwareImageType());
        GlyphRecorder recorder (image);
        juce::Graphics g (recorder);
        bar.presetNameButton.paint (g);

        EXPECT_TRUE (recorder.drawn.endsWith (c.drawn)) << recorder.drawn;
        // The start of the name has to survive the cut. For the long name the first five
        // characters are "A pre", which become "Apre" without the blank, since blanks are never
        // drawn.
        EXPECT_TRUE (recorder.drawn.startsWith (c.name.substring (0, 5).removeCharacters (" "))) << recorder.drawn;
        EXPECT_LT (recorder.rightmost, (float) width) << "every glyph starts inside the button";
        EXPECT_LE (Fonts::title.getStringWidthFloat (bar.presetNameButton.getFittedText()), (float) width);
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
    // The preset lies in a folder of its own, neither Factory nor User, so the arrows have a list
    // of one and both directions lead back to the same file.
    const auto only = juce::File (kProductPresetPath).getChildFile ("Solo/Only.qf");
    write (only, 0.4f);
    processor.presetManager.loadPreset (only);

    for (auto* button : { &bar.nextButton, &bar.previousButton })
    {
        // Moving Speed away from the preset's 0.4 makes the reload visible. Without it, a press
        // that did nothing would pass as well.
        processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.9f);
        step (*button);
        EXPECT_EQ (juce::File (processor.presetManager.getPresetPath()), only);
        EXPECT_NEAR (speed(), 0.4f, 1.0e-3f) << "the preset was applied again";
    }
}

// The current path names a file that does not exist, so the bar has no position in the folder to
// step from. It turns to the default preset and not to A.qf, which does lie in that folder.
TEST_F (PresetBar, aMissingCurrentPresetFallsBackToTheDefaultOrSaysWhyItCannot)
{
    write (factory().getChildFile ("A.qf"), 0.1f);
    const auto renamed = factory().getChildFile ("Renamed.qf");
    const juce::File fallback (kDefaultPresetPath);

    struct Case
    {
        const char* what;
        const char* defaultText; // nullptr: no Default.qf; "": a valid one
        bool loads;
        const char* alertContains;
    };

    // The three rows cover a default that is absent, one that is present but refused, and one that
    // loads. Only the last may change the current preset, and only the first two raise an alert.
    const Case cases[] = {
        { "no default on disk", nullptr, false, "is missing too" },
        { "a default of another maker", "<?xml version=\"1.0\"?>\n<OtherMaker product=\"Orvel v3\"/>\n", false, "\"Default\": " },
        { "a valid default", "", true, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        alerts.clear();
        // Sets the path without loading anything, which gives the state left behind when the
        // current preset was renamed outside the program. It is repeated for every row, because a
        // successful fallback moves the path to the default.
        processor.presetManager.setPresetPath (renamed.getFullPathName());
        // Clears whatever the row before left, so that the row with a null text really finds no
        // default on disk.
        fallback.deleteFile();

        if (c.defaultText != nullptr && *c.defaultText == 0)
            write (fallback, 0.3f);
        else if (c.defaultText != nullptr)
        {
            ASSERT_TRUE (fallback.replaceWithText (c.defaultText));
        }

        step (bar.previousButton);

        if (c.loads)
        {
            EXPECT_EQ (juce::File (currentPath()), fallback);
            EXPECT_EQ (shownName(), "Default");
            EXPECT_NEAR (speed(), 0.3f, 1.0e-3f);
            EXPECT_TRUE (alerts.empty());
            continue;
        }

        // The press does not look dead: one box says what went wrong.
        EXPECT_EQ (juce::File (currentPath()), renamed);
        // Exactly one alert is expected per press, even though two files are at fault: the current
        // preset and its fallback.
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_TRUE (alerts[0].contains (c.alertContains)) << alerts[0];

        if (c.defaultText == nullptr)
        {
            // With both files missing, the message has to name the lost preset and give the full
            // path of the default that was looked for.
            EXPECT_TRUE (alerts[0].contains ("\"Renamed\"") && alerts[0].contains (fallback.getFullPathName())) << alerts[0];
        }
        else
        {
            EXPECT_TRUE (alerts[0].contains (refusal (fallback))) << alerts[0];
        }
    }
}

TEST_F (PresetBar, aPresetThatDoesNotLoadIsSteppedOverWithOneAlertPerPress)
{
    write (factory().getChildFile ("Default.qf"), 0.3f);
    processor.presetManager.loadPreset (juce::File (kDefaultPresetPath));
    const auto wrong = factory().getChildFile ("A.qf");
    ASSERT_TRUE (wrong.replaceWithText ("<?xml version=\"1.0\"?>\n<OtherMaker product=\"Orvel v3\"/>\n"));
    // Taken before the presses, and used to show that the alert passes on the library's own reason
    // instead of a general one.
    const auto reason = refusal (wrong);

    // Either way the only other preset is skipped and the walk comes round to Default,
    // which is applied again; each press tells about A once.
    for (auto* button : { &bar.nextButton, &bar.nextButton, &bar.previousButton })
    {
        alerts.clear();
        // Default is already current and stays so. Moving Speed to 0.9 first shows that coming
        // round to it applies its 0.3 again. Pressing next twice in the loop shows that the alert
        // comes with each press and not just the first time.
        processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.9f);
        step (*button);
        EXPECT_EQ (juce::File (currentPath()), juce::File (kDefaultPresetPath));
        EXPECT_EQ (shownName(), "Default");
        EXPECT_NEAR (speed(), 0.3f, 1.0e-3f);
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_TRUE (alerts[0].contains ("\"A\": " + reason)) << alerts[0];
    }

    // A text that is not XML is no silent dead end for "<" either.
    ASSERT_TRUE (wrong.replaceWithText ("just some words"));
    alerts.clear();
    step (bar.previousButton);
    EXPECT_EQ (juce::File (currentPath()), juce::File (kDefaultPresetPath));
    ASSERT_EQ (alerts.size(), 1u);
    // The reason is asked for again here, because the file's content has changed since the first
    // one was taken.
    EXPECT_TRUE (alerts[0].contains ("\"A\": " + refusal (wrong))) << alerts[0];

    // Once A is readable, the next press lands on it without a word.
    write (wrong, 0.1f);
    alerts.clear();
    step (bar.nextButton);
    EXPECT_EQ (juce::File (currentPath()), wrong);
    EXPECT_EQ (shownName(), "A");
    EXPECT_TRUE (alerts.empty());
}

TEST_F (PresetBar, severalBadPresetsInARowAreWalkedPastAndOnlyTheFirstIsNamed)
{
    // Sorted: A, B, C, D, Default, E; B to D do not load, each for another reason.
    write (factory().getChildFile ("A.qf"), 0.1f);
    ASSERT_TRUE (factory().getChildFile ("B.qf").replaceWithText ("<?xml version=\"1.0\"?>\n<Quillfern product=\"Another\"/>\n"));
    ASSERT_TRUE (factory().getChildFile ("C.qf").replaceWithText ("not XML at all"));
    ASSERT_TRUE (factory().getChildFile ("D.qf").replaceWithText ("<?xml version=\"1.0\"?>\n<Quillfern product=\"Orvel v3\"/>\n"));
    write (factory().getChildFile ("Default.qf"), 0.3f);
    write (factory().getChildFile ("E.qf"), 0.5f);

    struct Case
    {
        const char* from;
        bool next;
        const char* lands;
        float speed;
        const char* named; // the one bad preset the alert names, or nullptr for no alert
    };

    // From A, next meets B, C and D, which all fail, and lands on Default; B was met first, so the
    // alert names B. From Default, previous meets the same three in the other order, so it names D
    // and lands on A. Between E and A there is no bad preset in the wrapping direction, so those
    // two rows expect silence.
    const Case cases[] = {
        { "A", true, "Default", 0.3f, "B" },
        { "Default", false, "A", 0.1f, "D" },
        { "E", true, "A", 0.1f, nullptr },  // wraps past the end
        { "A", false, "E", 0.5f, nullptr }, // wraps past the start
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " >" : " <"));
        // Loading the starting preset puts each row in a known place whatever the previous row
        // did. The alerts are cleared after it, so only those from the press are counted.
        ASSERT_TRUE (processor.presetManager.loadPreset (factory().getChildFile (juce::String (c.from) + ".qf")));
        alerts.clear();

        step (c.next ? static_cast<juce::Button&> (bar.nextButton) : bar.previousButton);
        EXPECT_EQ (juce::File (currentPath()), factory().getChildFile (juce::String (c.lands) + ".qf"));
        EXPECT_EQ (shownName(), c.lands);
        EXPECT_NEAR (speed(), c.speed, 1.0e-3f);

        if (c.named == nullptr)
        {
            EXPECT_TRUE (alerts.empty());
            continue;
        }

        const auto bad = factory().getChildFile (juce::String (c.named) + ".qf");
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_TRUE (alerts[0].contains ("\"" + juce::String (c.named) + "\": " + refusal (bad))) << alerts[0];
    }

    // When nothing in the folder loads, not even the current preset (spoilt since it was
    // loaded), one round is walked, nothing changes and the first bad preset is named.
    ASSERT_TRUE (processor.presetManager.loadPreset (factory().getChildFile ("E.qf")));
    // Lets the pending change message from the load arrive while the files are still good, so that
    // it does not mix with the press below.
    quillfern::test::pumpMessages (20);

    // B, C and D are already bad, so spoiling these three leaves nothing in the folder that loads.
    for (const auto* name : { "A.qf", "Default.qf", "E.qf" })
        ASSERT_TRUE (factory().getChildFile (name).replaceWithText ("spoilt"));

    alerts.clear();
    step (bar.nextButton);
    EXPECT_EQ (juce::File (currentPath()), factory().getChildFile ("E.qf"));
    EXPECT_EQ (shownName(), "E");
    ASSERT_EQ (alerts.size(), 1u);
    // From E the walk wraps to A first, so A is the one named, although all six presets were tried
    // and failed.
    EXPECT_TRUE (alerts[0].contains ("\"A\"")) << alerts[0];
}

TEST_F (PresetBar, savingProposesTheUserFolderAndWritesExactlyTheChosenFile)
{
    step (bar.saveButton);
    ASSERT_TRUE (bar.dialog.has_value());
    EXPECT_EQ (bar.dialog->title, "Save Preset");
    // The current preset lies in the factory folder, so the proposal keeps its file name but moves
    // it to the user folder. It is only a starting path, and neither the file nor the folder
    // exists at this point.
    EXPECT_EQ (bar.dialog->start, user().getChildFile ("Default.qf"));
    EXPECT_EQ (bar.dialog->flags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);

    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.7f);
    const auto mine = user().getChildFile ("Mine.qf");
    // A save to a directly chosen file does not create a missing folder, so the folder has to be
    // there before it.
    ASSERT_TRUE (user().createDirectory());
    bar.saveChosenFile (mine);
    quillfern::test::pumpMessages (20);

    EXPECT_EQ (processor.presetManager.getPresetPath(), mine.getFullPathName());
    EXPECT_EQ (shownName(), "Mine");

    const auto xml = juce::XmlDocument::parse (mine);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Quillfern");
    EXPECT_EQ (xml->getStringAttribute ("product"), "Orvel v3");
    EXPECT_EQ (xml->getStringAttribute ("version"), ORVEL_VERSION_STRING);

    // The saved file loads back as this preset.
    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.0f);
    processor.presetManager.loadPreset (mine);
    EXPECT_NEAR (speed(), 0.7f, 1.0e-3f);

    // A path without the factory segment is proposed unchanged.
    step (bar.saveButton);
    EXPECT_EQ (bar.dialog->start, mine);
}

TEST_F (PresetBar, aSavedNameGetsThePresetExtensionAndIsListed)
{
    ASSERT_TRUE (user().createDirectory());
    write (user().getChildFile ("Other.qf"), 0.5f);

    struct Case
    {
        const char* typed;
        const char* written;
    };

    // Only an ending of ".qf" counts as the extension. "My.Drift" keeps its dot and gains ".qf",
    // "Shout.QF" has its ending replaced instead of doubled, and "Old.qf.bak" gets a second ".qf"
    // because the one it has is not at the end.
    const Case cases[] = {
        { "My Drift", "My Drift.qf" },
        { "My.Drift", "My.Drift.qf" },
        { "Kept.qf", "Kept.qf" },
        { "Shout.QF", "Shout.qf" }, // the list matches ".qf" case-sensitively here
        { "Old.qf.bak", "Old.qf.bak.qf" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        bar.saveChosenFile (user().getChildFile (c.typed));
        quillfern::test::pumpMessages (20);

        const auto written = user().getChildFile (c.written);
        EXPECT_FALSE (bar.question.has_value()) << "a new name needs no question";
        EXPECT_TRUE (written.existsAsFile());
        EXPECT_EQ (juce::File (currentPath()), written);
        // Only the last extension is dropped for display, so Old.qf.bak.qf is shown as
        // "Old.qf.bak".
        EXPECT_EQ (shownName(), written.getFileNameWithoutExtension());
        EXPECT_TRUE (processor.presetManager.getPresetList().contains (written)) << "the arrows can reach it";

        // For "Kept.qf" the typed name is the written file itself. In the other rows nothing may
        // be left under the name as it was typed.
        if (juce::String (c.typed) != c.written)
        {
            EXPECT_FALSE (user().getChildFile (c.typed).exists());
        }
    }

    EXPECT_TRUE (alerts.empty());
}

TEST_F (PresetBar, savingOverAPresetAsksFirstAndCancelKeepsIt)
{
    ASSERT_TRUE (user().createDirectory());
    const auto mine = user().getChildFile ("Mine.qf");
    write (mine, 0.2f);
    const auto original = bytesOf (mine);
    // The save below is answered with a cancel, so the path taken here must still be the current
    // one afterwards.
    const auto before = currentPath();
    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.7f);

    // Typed without the extension: the question is about the file that would be replaced.
    bar.saveChosenFile (user().getChildFile ("Mine"));
    quillfern::test::pumpMessages (20);
    ASSERT_TRUE (bar.question.has_value());
    EXPECT_EQ (*bar.question, mine);
    // At this point the save is suspended in the recorded answer. Neither asking nor pumping
    // messages may touch the file.
    EXPECT_EQ (bytesOf (mine), original) << "nothing is written before the answer";

    bar.answer (false);
    quillfern::test::pumpMessages (20);
    EXPECT_EQ (bytesOf (mine), original);
    EXPECT_EQ (currentPath(), before);
    EXPECT_EQ (shownName(), "Default *") << "still the unsaved edit of Speed";

    // Cleared so that the next check proves a second question and does not see the first. The
    // question is raised inside saveChosenFile itself, so no pumping is needed before looking for
    // it.
    bar.question.reset();
    bar.saveChosenFile (mine);
    ASSERT_TRUE (bar.question.has_value());
    bar.answer (true);
    quillfern::test::pumpMessages (20);
    EXPECT_EQ (juce::File (currentPath()), mine);
    EXPECT_EQ (shownName(), "Mine");
    // Set to 0 so that reading 0.7 after the load proves the confirmed save replaced the old 0.2
    // in the file.
    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.0f);
    processor.presetManager.loadPreset (mine);
    EXPECT_NEAR (speed(), 0.7f, 1.0e-3f);
    EXPECT_TRUE (alerts.empty());
}

// Every file in a folder and its bytes, to tell whether anything in it changed.
std::map<juce::String, juce::MemoryBlock> contentsOf (const juce::File& folder)
{
    // Keyed by file name, so two of these maps differ when a file is added, removed, renamed or
    // changed. Hidden files are included, which lets a forgotten temporary show up; files in
    // subfolders are not.
    std::map<juce::String, juce::MemoryBlock> contents;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        contents[file.getFileName()] = bytesOf (file);

    return contents;
}

// The factory folder is read-only to the bar, however the chosen path names it: nothing is
// written there, and the box offers the same name in the user folder instead.
TEST_F (PresetBar, aSaveIntoTheFactoryFolderIsRefusedAndOffersTheUserFolder)
{
    write (factory().getChildFile ("Default.qf"), 0.3f);
    write (factory().getChildFile ("Storm.qf"), 0.4f);
    const auto presets = juce::File (kProductPresetPath);
    // In createSymbolicLink the object is the target and the argument is the link to make.
    // Shortcut therefore leads to the factory folder, and Shortcut2 leads there by way of
    // Shortcut.
    ASSERT_TRUE (factory().createSymbolicLink (presets.getChildFile ("Shortcut"), true));
    ASSERT_TRUE (presets.getChildFile ("Shortcut").createSymbolicLink (presets.getChildFile ("Shortcut2"), true));
    // Creating this also creates the user folder above it, which the last part of the test saves
    // into.
    ASSERT_TRUE (user().getChildFile ("Factory").createDirectory()); // only named like it
    const auto factoryBefore = contentsOf (factory());
    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.7f);
    // Waits for the mark to settle, so that every case can expect "Default *" and a lost edit
    // would show as a missing star.
    quillfern::test::pumpMessagesUntil ([this] { return shownName() == "Default *"; }, 1000);

    struct Case
    {
        const char* what;
        juce::String chosen;
        const char* offered; // the name offered in the user folder
    };

    const auto base = presets.getFullPathName();
    // The chosen paths are full strings, so that "..", doubled separators and links reach the bar
    // as typed. Every row leads to the factory folder by another route, and the offer keeps just
    // the file name, with the extension added where it was missing.
    std::vector<Case> cases = {
        { "over a factory preset", factory().getChildFile ("Default.qf").getFullPathName(), "Default.qf" },
        { "typed without the extension", factory().getChildFile ("Storm").getFullPathName(), "Storm.qf" },
        { "a new name", factory().getChildFile ("Mine").getFullPathName(), "Mine.qf" },
        { "through \"..\"", base + "/User/../Factory/Default.qf", "Default.qf" },
        { "through \".\" and a doubled separator", base + "/./Factory//Mine.qf", "Mine.qf" },
        { "through a link to the folder", base + "/Shortcut/Default.qf", "Default.qf" },
        { "through a link to a link", base + "/Shortcut2/Mine.qf", "Mine.qf" },
    };

    // Another spelling in upper or lower case names the same folder only where file names ignore
    // case. Elsewhere FACTORY would be a different folder, so the row is left out.
    if (! juce::File::areFileNamesCaseSensitive())
        cases.push_back ({ "in another case", base + "/FACTORY/default.qf", "default.qf" });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        bar.refusal.reset();
        bar.question.reset();
        bar.saveChosenFile (juce::File (c.chosen));
        quillfern::test::pumpMessages (20);

        ASSERT_TRUE (bar.refusal.has_value()) << "refused with a box";
        EXPECT_EQ (bar.refusal->instead, user().getChildFile (c.offered));
        // The factory check has to come before the question about replacing. Default.qf and
        // Storm.qf do exist, so asking first would offer to overwrite them.
        EXPECT_FALSE (bar.question.has_value()) << "no \"Replace?\" for a factory preset";
        bar.refusalAnswer (false);
        quillfern::test::pumpMessages (20);

        // Compared after each case with the state from before the loop, so the row whose path got
        // through is the one that fails.
        EXPECT_EQ (contentsOf (factory()), factoryBefore) << "nothing written, replaced or left behind";
        EXPECT_EQ (juce::File (currentPath()), juce::File (kDefaultPresetPath));
        EXPECT_EQ (shownName(), "Default *");
        EXPECT_FALSE (user().getChildFile (c.offered).exists()) << "a cancel saves nowhere";
    }

    EXPECT_TRUE (alerts.empty());

    // A folder that is only named "Factory" is not the factory bank.
    bar.refusal.reset();
    bar.saveChosenFile (user().getChildFile ("Factory/Mine.qf"));
    EXPECT_FALSE (bar.refusal.has_value());
    EXPECT_TRUE (user().getChildFile ("Factory/Mine.qf").existsAsFile());
}

TEST_F (PresetBar, theUserFolderOfferedForAFactorySaveIsCreatedAndAsksBeforeReplacing)
{
    write (factory().getChildFile ("Default.qf"), 0.3f);
    const auto factoryBytes = bytesOf (factory().getChildFile ("Default.qf"));
    // The first half depends on this: accepting the offer has to create the folder, unlike a save
    // aimed directly at a missing folder, which fails.
    ASSERT_FALSE (user().exists());
    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.7f);

    // Accepted: the user folder, missing so far, gets the preset, which becomes current.
    bar.saveChosenFile (factory().getChildFile ("Default"));
    ASSERT_TRUE (bar.refusal.has_value());
    bar.refusalAnswer (true);
    quillfern::test::pumpMessages (20);
    const auto mine = user().getChildFile ("Default.qf");
    ASSERT_TRUE (mine.existsAsFile());
    EXPECT_EQ (juce::File (currentPath()), mine);
    EXPECT_EQ (shownName(), "Default");
    EXPECT_EQ (bytesOf (factory().getChildFile ("Default.qf")), factoryBytes);
    // The name was free in the user folder, so accepting the offer was enough and no second box
    // appeared.
    EXPECT_FALSE (bar.question.has_value());

    // Once the user folder has that name, accepting leads to the usual question about it.
    const auto savedBytes = bytesOf (mine);
    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.2f);
    bar.refusal.reset();
    bar.saveChosenFile (factory().getChildFile ("Default.qf"));
    ASSERT_TRUE (bar.refusal.has_value());
    bar.refusalAnswer (true);
    ASSERT_TRUE (bar.question.has_value());
    EXPECT_EQ (*bar.question, mine);
    // Two answers were needed here: the offer was accepted, but replacing the user's own file was
    // declined. Both that file and the factory one have to keep their bytes.
    bar.answer (false);
    quillfern::test::pumpMessages (20);
    EXPECT_EQ (bytesOf (mine), savedBytes);
    EXPECT_EQ (bytesOf (factory().getChildFile ("Default.qf")), factoryBytes);
    EXPECT_TRUE (alerts.empty());
}

// A folder in which creating a file fails for this process, or none (and why not).
// Permission bits do not stop root, so root gets a folder of the kernel's that refuses
// new files to everyone when there is one.
juce::File unwritableFolder (const juce::File& scratch, juce::String& whyNone)
{
    const auto locked = scratch.getChildFile ("Locked");
    locked.createDirectory();
    // Leaves reading and entering allowed but takes away writing, so files in the folder can still
    // be looked up while new ones are refused.
    chmod (locked.getFullPathName().toRawUTF8(), 0555);

    // Tries to create a file instead of reading the mode, because the mode does not tell what this
    // user may really do. With O_EXCL an existing file makes the attempt fail, so the unlink can
    // only remove the probe's own file.
    const auto refusesNewFiles = [] (const juce::File& folder) {
        const auto probe = folder.getChildFile (".orvel-probe");
        const auto fd = open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0644);

        if (fd >= 0)
        {
            close (fd);
            unlink (probe.getFullPathName().toRawUTF8());
            return false;
        }

        // Only these errors mean that the folder refuses new files. Another failure, such as the
        // folder not existing, makes it unsuitable for the test.
        return errno == EACCES || errno == EPERM || errno == EROFS;
    };

    if (refusesNewFiles (locked))
        return locked;

    if (refusesNewFiles (juce::File ("/sys")))
        return juce::File ("/sys");

    // An empty File together with this text tells the caller to skip its case and what to print.
    whyNone = "permission bits do not stop this user and no read-only folder was found";
    return {};
}

TEST_F (PresetBar, aFailedSaveSaysWhichFileAndWhyAndChangesNothing)
{
    ASSERT_TRUE (user().createDirectory());
    const auto existing = user().getChildFile ("Existing.qf");
    write (existing, 0.2f);
    const auto existingBytes = bytesOf (existing);
    const auto readOnly = user().getChildFile ("ReadOnly.qf");
    write (readOnly, 0.2f);
    // Renaming over a file needs write permission on its folder and not on the file, so this mode
    // alone would not stop a save that ends in a rename. The row for this file expects a refusal
    // that names it read-only.
    ASSERT_EQ (chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    const auto readOnlyBytes = bytesOf (readOnly);
    // A folder takes the name that "Folder" gets once the extension is added. The child inside
    // shows at the end that the folder was neither replaced nor emptied.
    ASSERT_TRUE (user().getChildFile ("Folder.qf/inside").createDirectory());

    juce::String whyNoLockedFolder;
    const auto locked = unwritableFolder (user(), whyNoLockedFolder);

    struct Case
    {
        const char* what;
        juce::File chosen;
        bool replaces; // asks first, and the test answers "Replace"
        bool fullDisk;
        const char* reason;
    };

    // Only a target that exists as a file leads to the question first, so just the full disk and
    // the read-only preset have replaces set. The folder in the way is reported at once.
    const Case cases[] = {
        { "folder missing", user().getChildFile ("Missing/Blocked"), false, false, "the folder does not exist" },
        { "read-only folder", locked.getChildFile ("Blocked"), false, false, "no write permission" },
        { "disk full, over an existing preset", existing, true, true, "the disk is full or the write failed" },
        { "existing preset made read-only", readOnly, true, false, "the file is read-only" },
        { "a folder has the name", user().getChildFile ("Folder"), false, false, "a folder of that name is in the way" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // The row is recognised by its position, so the read-only folder has to stay second in the
        // table, or this index has to move with it.
        if (&c == &cases[1] && locked == juce::File())
        {
            std::cout << "[ SKIPPED  ] " << c.what << ": " << whyNoLockedFolder << std::endl;
            continue;
        }

        alerts.clear();
        bar.question.reset();
        const auto before = currentPath();
        // The alert has to name the file that would have been written. For "Missing/Blocked" that
        // is "Missing/Blocked.qf", not the path as chosen.
        const auto written = PresetController::withPresetExtension (c.chosen);

        {
            // Room for the temporary's first bytes, not for the whole preset.
            quillfern::test::ScopedFileSizeLimit limit (c.fullDisk ? 64 : RLIM_INFINITY);
            ASSERT_TRUE (limit.active);
            bar.saveChosenFile (c.chosen);
            ASSERT_EQ (bar.question.has_value(), c.replaces);

            // When there is a question, saveChosenFile only asks and the writing happens in the
            // answer. The answer therefore has to be given while the size limit is still in force.
            if (c.replaces)
                bar.answer (true);
        }

        // The limit has ended with the block above, so the message handling and the checks run
        // without it.
        quillfern::test::pumpMessages (20);
        EXPECT_EQ (currentPath(), before);
        EXPECT_EQ (shownName(), "Default");
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_TRUE (alerts[0].contains ("\"" + written.getFullPathName() + "\"")) << alerts[0];
        EXPECT_TRUE (alerts[0].contains (c.reason)) << alerts[0];
        // The full disk case is the one that gets as far as writing part of a temporary, which has
        // to be gone again by now.
        EXPECT_TRUE (hiddenFilesIn (written.getParentDirectory()).isEmpty()) << "no temporary is left behind";
    }

    EXPECT_EQ (bytesOf (existing), existingBytes) << "the failed write left the old preset as it was";
    EXPECT_EQ (bytesOf (readOnly), readOnlyBytes);
    EXPECT_TRUE (user().getChildFile ("Folder.qf/inside").isDirectory());

    // Gives the test's own folder its write permission back. The system folder is not the test's
    // to change.
    if (locked != juce::File ("/sys"))
        chmod (locked.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (PresetBar, cancelledDialogsChangeNothing)
{
    const auto before = currentPath();

    // An empty File is what a JUCE file chooser returns when it is cancelled, so these two calls
    // stand for closing each dialog without a choice.
    bar.loadChosenFile (juce::File());
    bar.saveChosenFile (juce::File());
    quillfern::test::pumpMessages (20);

    EXPECT_EQ (currentPath(), before);
    EXPECT_EQ (shownName(), "Default");
    EXPECT_FALSE (bar.question.has_value());
    EXPECT_TRUE (alerts.empty());
}

// A save killed midway must leave nothing a preset list would show, and until the
// complete file takes the target's name the old preset stays whole.
TEST_F (PresetBar, aSaveWritesThroughAHiddenTemporaryInTheSameFolder)
{
    ASSERT_TRUE (user().createDirectory());
    const auto target = user().getChildFile ("Mine.qf");
    write (target, 0.2f);
    // A mode that a newly created file would not normally get, so finding it again at the end
    // shows that it was carried over to the new file.
    ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
    const auto oldBytes = bytesOf (target);
    // The preset list is taken from the folder of the current preset. Pointing the path at the
    // target makes the listing inside the callback look where the temporary lies.
    processor.presetManager.setPresetPath (target.getFullPathName());

    processor.valueTreeState.getParameter ("Speed")->setValueNotifyingHost (0.7f);
    const auto document = createPresetDocument (processor.valueTreeState);
    const auto text = document->toString();
    // Shows that the callback ran at all. If it were never called, none of the checks inside it
    // would run, and the test could pass without them.
    std::optional<juce::File> seen;

    // The callback runs when the temporary is complete but has not yet taken the target's name. At
    // that moment both files exist side by side, which is the state a save killed midway would
    // leave.
    const auto written = writePresetFile (*document, target, nullptr, [&] (const juce::File& temporary) {
        seen = temporary;
        EXPECT_EQ (temporary.getParentDirectory(), user()) << "renamed within one folder";
        EXPECT_TRUE (temporary.getFileName().startsWithChar ('.')) << temporary.getFileName();
        EXPECT_FALSE (temporary.getFileName().endsWithIgnoreCase (".qf")) << temporary.getFileName();
        EXPECT_EQ (bytesOf (temporary), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())) << "complete before the rename";
        EXPECT_EQ (bytesOf (target), oldBytes);

        // The listing the arrows use (hidden files included) sees only the preset.
        const auto listed = processor.presetManager.getPresetList();
        EXPECT_EQ (listed.size(), 1);
        EXPECT_TRUE (listed.contains (target));
    });

    ASSERT_TRUE (written);
    ASSERT_TRUE (seen.has_value());
    // The temporary is gone because it was renamed into place, and the target now holds the bytes
    // it was seen with.
    EXPECT_FALSE (seen->exists());
    EXPECT_TRUE (hiddenFilesIn (user()).isEmpty());
    EXPECT_EQ (bytesOf (target), juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    struct stat info;
    ASSERT_EQ (stat (target.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u) << "the replaced preset's permissions are kept";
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

    // The command modifier, which is Ctrl outside macOS, decides first: with it the file is
    // revealed, whether or not Alt is held too. Without it a load dialog opens, and Alt only moves
    // its start from the current preset to the top preset folder.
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

        // Built by hand so that the test can choose the modifiers. The name button is given as the
        // component clicked, and the event goes straight to the bar's handler.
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
    // The load button starts at the top preset folder, like an Alt click on the name and unlike a
    // plain click.
    step (bar.loadButton);
    ASSERT_TRUE (bar.dialog.has_value());
    EXPECT_EQ (bar.dialog->start, juce::File (kProductPresetPath));
}

TEST_F (PresetBar, placesItsControlsInTheParentInOrder)
{
    const juce::Component* order[] = { &bar.presetNameButton, &bar.previousButton, &bar.nextButton, &bar.loadButton, &bar.saveButton };
    // Guards the loop below, which would otherwise ask for children that are not there or overlook
    // additional ones.
    ASSERT_EQ (parent.getNumChildComponents(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (parent.getChildComponent (i), order[i]);

    // The width argument sets where the buttons go.
    juce::Component narrow;
    PresetController small { narrow, processor.presetManager, 400 };
    // With a width of 400 the save button ends at 366 + 20 = 386, which is 14 short of the width.
    // A change to the layout has to update these numbers.
    EXPECT_EQ (small.presetNameButton.getBounds(), juce::Rectangle<int> (150, 15, 100, 20));
    EXPECT_EQ (small.saveButton.getBounds(), juce::Rectangle<int> (366, 16, 20, 20));
}

// A machine-wide install puts no preset files into a home: the bar writes the built-in
// bank into the Factory folder, whole files only, and steps through it.
TEST (PresetBarFactoryFiles, aHomeWithoutPresetFoldersGetsTheBankAsFilesToStepThrough)
{
    QuillfernTemplateAudioProcessor processor;
    const auto& bank = processor.presetManager.factoryBank;
    const auto factory = juce::File (kProductPresetPath).getChildFile ("Factory");
    // This needs a home that no preset has been written to. The processor already exists here, so
    // it also shows that building one without a bar creates no folder.
    ASSERT_FALSE (juce::File (kProductPresetPath).exists());

    juce::Component parent;
    RecordingPresetController bar { parent, processor.presetManager, 610 };
    // The user folder serves as the sign that the filling is finished, because the comparison of
    // every bank file follows without any further wait.
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return juce::File (kProductPresetPath).getChildFile ("User").isDirectory(); }));

    // With a single preset the step below would come back to Default, and the check that the name
    // changed could not hold.
    ASSERT_GT (bank.size(), 1);
    for (int i = 0; i < bank.size(); ++i)
        EXPECT_EQ (bytesOf (bank.getInstalledFile (i)), bank.getData (i)) << bank.getName (i);

    // Hidden files are left out of this count and checked separately below, so a leftover
    // temporary is reported by its name.
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles), bank.size());
    EXPECT_TRUE (hiddenFilesIn (factory).isEmpty()) << hiddenFilesIn (factory).joinIntoString (", ");
    EXPECT_TRUE (juce::File (kProductPresetPath).getChildFile ("User").isDirectory());

    EXPECT_EQ (processor.presetManager.getPresetList().size(), bank.size());
    bar.buttonClicked (&bar.nextButton);
    quillfern::test::pumpMessages (20);
    const juce::File current (processor.presetManager.getPresetPath());
    EXPECT_EQ (current.getParentDirectory(), factory);
    EXPECT_NE (current.getFileName(), "Default.qf");
    EXPECT_EQ (processor.presetManager.getCurrentFactoryIndex(), bank.indexOfInstalledFile (current));
    // The equality above would also hold if both sides gave the same negative index, so this asks
    // for a real place in the bank.
    EXPECT_GE (processor.presetManager.getCurrentFactoryIndex(), 0);
}

// Whatever already has a preset's name stays as it is (the user's own file, a folder, a
// link to nowhere); only the names that are free get the bank's file.
TEST (PresetBarFactoryFiles, aNameThatIsTakenIsLeftAndOnlyMissingPresetsAreWritten)
{
    QuillfernTemplateAudioProcessor processor;
    const auto& bank = processor.presetManager.factoryBank;
    const auto factory = juce::File (kProductPresetPath).getChildFile ("Factory");
    ASSERT_TRUE (factory.createDirectory());

    // Items 0, 1 and 2 of the bank are taken in three different ways before the bar exists: by a
    // file with other content, by a folder and by a link whose target is missing.
    const auto edited = bank.getInstalledFile (0);
    ASSERT_TRUE (edited.replaceWithText ("<Quillfern product=\"Orvel v3\"/>"));
    const auto folder = bank.getInstalledFile (1);
    ASSERT_TRUE (folder.createDirectory());
    const auto dangling = bank.getInstalledFile (2);
    // Nowhere.qf is never created. The link carries the bank's file name, so writing through it
    // would make the missing target appear.
    ASSERT_TRUE (factory.getChildFile ("Nowhere.qf").createSymbolicLink (dangling, false));
    const auto editedBytes = bytesOf (edited);

    juce::Component parent;
    RecordingPresetController bar { parent, processor.presetManager, 610 };
    ASSERT_TRUE (quillfern::test::pumpMessagesUntil ([&] { return juce::File (kProductPresetPath).getChildFile ("User").isDirectory(); }));

    EXPECT_EQ (bytesOf (edited), editedBytes);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (dangling.isSymbolicLink());
    // An existence check follows the link and finds nothing, so by that check alone the name would
    // look free. The link has to be recognised as a link to be left alone, and its target must
    // still be missing.
    EXPECT_FALSE (dangling.exists());

    // Starts at 3 because the first three names were taken above; the others have to hold the
    // bank's exact bytes.
    for (int i = 3; i < bank.size(); ++i)
        EXPECT_EQ (bytesOf (bank.getInstalledFile (i)), bank.getData (i)) << bank.getName (i);

    EXPECT_TRUE (hiddenFilesIn (factory).isEmpty()) << hiddenFilesIn (factory).joinIntoString (", ");
}
} // namespace
