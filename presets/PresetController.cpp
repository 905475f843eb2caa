#include "presets/PresetController.h"

#include "gui/Theme.h"
#include "presets/PresetDocument.h"
#include "presets/RevealInFileManager.h"

namespace quillfern
{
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

    showCurrentPresetName();

    presetManager.addChangeListener (this);
    presetNameButton.addMouseListener (this, false);

    loadCallback = [this] (const juce::FileChooser& chooser) { loadChosenFile (chooser.getResult()); };
    saveCallback = [this] (const juce::FileChooser& chooser) { saveChosenFile (chooser.getResult()); };
}

PresetController::~PresetController()
{
    presetManager.removeChangeListener (this);
    presetNameButton.removeMouseListener (this);
    // Closes a dialog that is still open before its callbacks go, so they never run.
    fileChooser.reset();
}

void PresetController::showCurrentPresetName()
{
    presetNameButton.displayText = juce::File (presetManager.presetPath).getFileNameWithoutExtension();
    presetNameButton.repaint();
}

void PresetController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showCurrentPresetName();
}

void PresetController::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isCommandDown())
        revealPresetFile (juce::File (presetManager.presetPath));
    else if (event.mods.isAltDown())
        openLoadPresetDialog (false);
    else
        openLoadPresetDialog (true);
}

void PresetController::openLoadPresetDialog (bool fromCurrentPreset)
{
    const auto start = fromCurrentPreset ? juce::File (presetManager.presetPath) : juce::File (kProductPresetPath);
    launchFileChooser ("Load Preset", start,
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       loadCallback);
}

juce::File PresetController::getSaveStartingFile() const
{
   #if JUCE_WINDOWS
    // Normalised first: the built-in default path is written with '/'.
    return juce::File (juce::File (presetManager.presetPath).getFullPathName().replace ("\\Factory\\", "\\User\\"));
   #else
    return juce::File (presetManager.presetPath.replace ("/Factory/", "/User/"));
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

    const auto index = list.indexOf (juce::File (presetManager.presetPath));

    if (index < 0)
    {
        presetManager.loadPreset (juce::File (kDefaultPresetPath));
        return;
    }

    auto next = index + direction;

    if (next < 0)
        next = list.size() - 1;
    else if (next >= list.size())
        next = 0;

    presetManager.loadPreset (list.getReference (next));
}

void PresetController::loadChosenFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;

    presetManager.loadPreset (file);
}

void PresetController::saveChosenFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return;

    const auto document = createPresetDocument (presetManager.valueTreeState);

    if (document == nullptr || ! writePresetFile (*document, file))
        return;

    presetManager.presetPath = file.getFullPathName();
    presetManager.sendChangeMessage();
}

void PresetController::launchFileChooser (const juce::String& title, const juce::File& start, int flags,
                                          std::function<void (const juce::FileChooser&)> callback)
{
    // The new chooser is in place before the old one (and any dialog it still shows) goes.
    fileChooser = std::make_unique<juce::FileChooser> (title, start, kPresetExtension, true, false, nullptr);
    fileChooser->launchAsync (flags, std::move (callback));
}

void PresetController::revealPresetFile (const juce::File& file)
{
    revealInFileManager (file);
}
} // namespace quillfern
