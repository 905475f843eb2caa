#include "presets/PresetController.h"

#include "common/SameFile.h"
#include "gui/Theme.h"
#include "presets/PresetDocument.h"
#include "presets/RevealInFileManager.h"
#include "processor/ProductConstants.h"

namespace quillfern
{
namespace
{
const char* const kModifiedMark = " *";
} // namespace

PresetController::PresetController (juce::Component& parentComponent, PresetManager& manager, int layoutWidth)
    : parent (parentComponent),
      presetManager (manager)
{
    presetNameButton.setBounds (150, 15, layoutWidth - 300, 20);
    previousButton.setBounds (layoutWidth - 111, 16, 20, 20);
    nextButton.setBounds (layoutWidth - 86, 16, 20, 20);
    loadButton.setBounds (layoutWidth - 61, 16, 20, 20);
    saveButton.setBounds (layoutWidth - 34, 16, 20, 20);

    previousButton.setShape (2);
    nextButton.setShape (3);
    loadButton.setShape (5);
    saveButton.setShape (4);

    for (auto* control : std::initializer_list<juce::Button*> { &presetNameButton, &previousButton, &nextButton, &loadButton, &saveButton })
    {
        control->setColour (buttonColourId, Colours::white);
        control->setColour (buttonDownColourId, Colours::grey);
        parent.addAndMakeVisible (*control);
    }

    for (auto* control : { &previousButton, &nextButton, &loadButton, &saveButton })
        control->addListener (this);

    // A long name is shortened, never the mark that says the settings differ from it.
    presetNameButton.keptEnding = kModifiedMark;
    showCurrentPresetName();

    presetManager.addChangeListener (this);

    // The parameters, not their tree: a host may replace the tree from another thread while
    // this registers, and a parameter's listeners are guarded by the parameter's own lock.
    for (auto* parameter : presetManager.valueTreeState.processor.getParameters())
        parameter->addListener (this);

    startTimerHz (30);
    presetNameButton.addMouseListener (this, false);

    loadCallback = [this] (const juce::FileChooser& chooser) { loadChosenFile (chooser.getResult()); };
    saveCallback = [this] (const juce::FileChooser& chooser) { saveChosenFile (chooser.getResult()); };
}

PresetController::~PresetController()
{
    presetManager.removeChangeListener (this);

    // Waits for a call on another thread that is under way.
    for (auto* parameter : presetManager.valueTreeState.processor.getParameters())
        parameter->removeListener (this);

    stopTimer();
    presetNameButton.removeMouseListener (this);
    // Closes a dialog or a question box that is still open before its callbacks go, so
    // they never run.
    fileChooser.reset();
    questionBox.reset();
}

void PresetController::showCurrentPresetName()
{
    auto text = juce::File (presetManager.getPresetPath()).getFileNameWithoutExtension();

    if (presetManager.isModified())
        text << kModifiedMark;

    if (text == presetNameButton.displayText)
        return;

    presetNameButton.displayText = text;
    presetNameButton.repaint();
}

// A host's restore or program change sets parameters on threads of its own, its automation
// on the audio thread: there only a flag is set (no lock, no message posted), and the bar is
// drawn on the message thread.
void PresetController::parameterValueChanged (int, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        showCurrentPresetName();
    else
        nameOutOfDate = true;
}

void PresetController::timerCallback()
{
    // The bar steps through the files of the preset's folder, so the factory presets must
    // be there as files. On the first tick, not in the constructor: JUCE's LV2 build step
    // makes an editor too (to write the bundle's description), and must not fill the
    // home of whoever builds the plug-in.
    if (! factoryPresetFilesProvided)
    {
        factoryPresetFilesProvided = true;
        presetManager.provideFactoryPresetFiles();
    }

    if (nameOutOfDate.exchange (false))
        showCurrentPresetName();
}

void PresetController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showCurrentPresetName();
}

void PresetController::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCommandDown())
        revealPresetFile (juce::File (presetManager.getPresetPath()));
    else if (event.mods.isAltDown())
        openLoadPresetDialog (false);
    else
        openLoadPresetDialog (true);
}

void PresetController::openLoadPresetDialog (bool fromCurrentPreset)
{
    const auto start = fromCurrentPreset ? juce::File (presetManager.getPresetPath()) : juce::File (kProductPresetPath);
    launchFileChooser ("Load Preset", start,
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       loadCallback);
}

juce::File PresetController::getSaveStartingFile() const
{
#if JUCE_WINDOWS
    // Normalised first: the built-in default path is written with '/'.
    return juce::File (juce::File (presetManager.getPresetPath()).getFullPathName().replace ("\\Factory\\", "\\User\\"));
#else
    return juce::File (presetManager.getPresetPath().replace ("/Factory/", "/User/"));
#endif
}

void PresetController::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        launchFileChooser ("Save Preset", getSaveStartingFile(),
                           juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                           saveCallback);
    else if (button == &previousButton)
        stepPreset (-1);
    else if (button == &nextButton)
        stepPreset (1);
    else if (button == &loadButton)
        openLoadPresetDialog (false);
}

void PresetController::stepPreset (int direction)
{
    auto list = presetManager.getPresetList();
    list.sort();

    const auto index = list.indexOf (juce::File (presetManager.getPresetPath()));

    if (index < 0)
    {
        loadDefaultInsteadOfMissing();
        return;
    }

    // One press walks past presets that do not load, at most once round the list (the
    // last try is the current preset itself), and names only the first one it skipped.
    const auto size = list.size();
    juce::File firstRefused;
    juce::String firstReason;

    for (int steps = 1; steps <= size; ++steps)
    {
        const auto& candidate = list.getReference (((index + direction * steps) % size + size) % size);
        const auto problem = presetManager.tryLoadPreset (candidate, PresetManager::LoadOrigin::user);

        if (problem.isEmpty())
            break;

        if (firstReason.isEmpty())
        {
            firstRefused = candidate;
            firstReason = problem;
        }
    }

    if (firstReason.isNotEmpty())
        presetManager.showAlertForPreset (firstRefused.getFileNameWithoutExtension(), firstReason, &parent);
}

void PresetController::loadDefaultInsteadOfMissing()
{
    const juce::File fallback (kDefaultPresetPath);
    const auto problem = presetManager.tryLoadPreset (fallback, PresetManager::LoadOrigin::user);

    if (problem.isEmpty())
        return;

    // A press that does nothing looks like a broken button: say why nothing moved.
    if (fallback.exists())
        presetManager.showAlertForPreset (fallback.getFileNameWithoutExtension(), problem, &parent);
    else
        showWarning ("The preset \"" + juce::File (presetManager.getPresetPath()).getFileNameWithoutExtension()
                     + "\" is no longer in its folder, and the default preset \"" + fallback.getFullPathName()
                     + "\" is missing too.");
}

void PresetController::loadChosenFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;

    const auto problem = presetManager.tryLoadPreset (file, PresetManager::LoadOrigin::user);

    if (problem.isNotEmpty())
        presetManager.showAlertForPreset (file.getFileNameWithoutExtension(), problem, &parent);
}

juce::File PresetController::withPresetExtension (const juce::File& file)
{
    const auto extension = kPresetExtension.fromFirstOccurrenceOf ("*", false, false);
    const auto name = file.getFileName();

    if (name.endsWith (extension))
        return file;

    // "Mine.QF" meant the extension; where names are case-sensitive the list would not
    // see it, so it becomes "Mine.qf" rather than "Mine.QF.qf".
    if (name.endsWithIgnoreCase (extension))
        return juce::File::areFileNamesCaseSensitive() ? file.getSiblingFile (name.dropLastCharacters (extension.length()) + extension)
                                                       : file;

    return file.getSiblingFile (name + extension);
}

void PresetController::saveChosenFile (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto file = withPresetExtension (chosen);

    // The factory bank is read-only to the bar, however the chosen path reaches its folder.
    if (isSameFile (file.getParentDirectory(), getFactoryFolder()))
    {
        const auto instead = getUserFolder().getChildFile (file.getFileName());
        juce::WeakReference<PresetController> self (this);
        askToSaveInUserFolder (file, instead, [self, instead] (bool save) {
            if (! save || self == nullptr)
                return;

            instead.getParentDirectory().createDirectory();
            self->saveChosenFile (instead);
        });
        return;
    }

    if (! file.existsAsFile())
    {
        writePreset (file);
        return;
    }

    juce::WeakReference<PresetController> self (this);
    askToReplace (file, [self, file] (bool replace) {
        if (replace && self != nullptr)
            self->writePreset (file);
    });
}

void PresetController::writePreset (const juce::File& file)
{
    const auto document = createPresetDocument (presetManager.valueTreeState);
    juce::String problem;

    if (! writePresetFile (*document, file, &problem))
    {
        showWarning ("Unable to save the preset \"" + file.getFullPathName() + "\": " + problem + ".");
        return;
    }

    presetManager.setPresetPath (file.getFullPathName());
    presetManager.rememberCurrentValues();
    presetManager.sendChangeMessage();
}

juce::File PresetController::getFactoryFolder()
{
    return juce::File (kProductPresetPath).getChildFile ("Factory");
}

juce::File PresetController::getUserFolder()
{
    return juce::File (kProductPresetPath).getChildFile ("User");
}

void PresetController::askToReplace (const juce::File& file, std::function<void (bool)> answer)
{
    // Return and Escape both keep the file: replacing takes a deliberate choice.
    askInBox ("The preset \"" + file.getFileName() + "\" already exists in \"" + file.getParentDirectory().getFileName()
                  + "\". Replace it?",
              "Replace", false, std::move (answer));
}

void PresetController::askToSaveInUserFolder (const juce::File& refused, const juce::File& instead, std::function<void (bool)> answer)
{
    const auto userFolder = instead.getParentDirectory().getFileName();
    askInBox ("The factory presets cannot be replaced or added to: \"" + refused.getFileName() + "\" cannot be saved in \""
                  + getFactoryFolder().getFileName() + "\". Save it under the same name in \"" + userFolder + "\" instead?",
              "Save in " + userFolder, true, std::move (answer));
}

void PresetController::askInBox (const juce::String& question, const juce::String& confirm, bool returnConfirms,
                                 std::function<void (bool)> answer)
{
    questionBox = std::make_unique<juce::AlertWindow> (kManufacturer + " " + kProductName, question,
                                                       juce::MessageBoxIconType::QuestionIcon, &parent);
    const juce::KeyPress returnKey (juce::KeyPress::returnKey);
    questionBox->addButton (confirm, 1, returnConfirms ? returnKey : juce::KeyPress());
    questionBox->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey), returnConfirms ? juce::KeyPress() : returnKey);
    useTheBarsLook (*questionBox);
    // The bar owns the box, so it closes with the bar; it then still answers, with 0, and the
    // weak reference finds no bar. Answered by a button, it is put away here: a box that is
    // not deleted when dismissed would otherwise stay on screen.
    juce::WeakReference<PresetController> self (this);
    auto* box = questionBox.get();
    box->enterModalState (true, juce::ModalCallbackFunction::create ([self, box, answer = std::move (answer)] (int result) {
                              if (self != nullptr && self->questionBox.get() == box)
                                  self->questionBox.reset();

                              answer (result == 1);
                          }),
                          false);
}

void PresetController::useTheBarsLook (juce::Component& window)
{
    // A window of its own inherits no look from the bar: without this it would draw in JUCE's
    // face, as boxes for the characters that face lacks (日本語), which the editor's faces find.
    window.setLookAndFeel (&parent.getLookAndFeel());
}

void PresetController::showWarning (const juce::String& message)
{
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle (kManufacturer + " " + kProductName)
                             .withMessage (message)
                             .withButton (TRANS ("OK"))
                             .withAssociatedComponent (&parent);

    if (presetManager.presentAlert != nullptr)
        presetManager.presentAlert (options);
}

void PresetController::launchFileChooser (const juce::String& title, const juce::File& start, int flags,
                                          std::function<void (const juce::FileChooser&)> callback)
{
    // The new chooser is in place before the old one (and any dialog it still shows) goes.
    fileChooser = std::make_unique<juce::FileChooser> (title, start, kPresetExtension, true, false, nullptr);
    auto* modalBefore = juce::Component::getCurrentlyModalComponent();
    fileChooser->launchAsync (flags, std::move (callback));

    // Where the desktop has no dialog of its own, JUCE's dialog is now the topmost modal window.
    auto* dialog = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());

    if (dialog != nullptr && dialog != modalBefore)
    {
        useTheBarsLook (*dialog);

        // Its heading was laid out in the old look when the dialog opened.
        if (auto* content = dialog->getContentComponent())
            content->resized();
    }
}

void PresetController::revealPresetFile (const juce::File& file)
{
    const auto problem = revealInFileManager (file);

    if (problem.isNotEmpty())
        showWarning ("Unable to show the preset folder \"" + (file.isDirectory() ? file : file.getParentDirectory()).getFullPathName()
                     + "\": " + problem + ".");
}
} // namespace quillfern
