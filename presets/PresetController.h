#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/Quillfern_ShapeButton.h"
#include "gui/Quillfern_TextButton.h"
#include "presets/PresetManager.h"

#include <atomic>
#include <functional>
#include <memory>

namespace quillfern
{
/** The preset bar: the current preset's name and the previous, next, load and save buttons,
    placed in a parent component and driven through the preset library.
*/
class PresetController : public juce::Button::Listener,
                         public juce::ChangeListener,
                         public juce::MouseListener,
                         private juce::AudioProcessorParameter::Listener,
                         private juce::Timer
{
public:
    PresetController (juce::Component& parentComponent, PresetManager& manager, int layoutWidth);
    ~PresetController() override;

    void openLoadPresetDialog (bool fromCurrentPreset);

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** What the load dialog does with its chosen file: nothing for an empty path. */
    void loadChosenFile (const juce::File& file);

    /** What the save dialog does with its chosen file: adds ".qf" when the name lacks it,
        refuses the factory folder (offering the same name in the user folder instead),
        asks before replacing a preset, writes the preset document and makes it current.
        Nothing for an empty path; a warning box naming the file and the reason when the
        write fails, and then nothing changes.
    */
    void saveChosenFile (const juce::File& file);

    /** The file a chosen save name ends up as: with ".qf" added unless the name ends in it
        (a ".QF" typed in another case is made ".qf" where file names are case-sensitive,
        so the preset list sees the file).
    */
    static juce::File withPresetExtension (const juce::File& file);

    /** The file the save dialog proposes: the current preset's path in "User" instead of "Factory". */
    juce::File getSaveStartingFile() const;

    juce::Component& parent;
    PresetManager& presetManager;

    Quillfern_TextButton presetNameButton;
    Quillfern_ShapeButton previousButton;
    Quillfern_ShapeButton nextButton;
    Quillfern_ShapeButton saveButton;
    Quillfern_ShapeButton loadButton;

protected:
    // The two places where the bar reaches the desktop; tests replace them so no dialog or
    // file manager opens.
    virtual void launchFileChooser (const juce::String& title, const juce::File& start, int flags,
                                    std::function<void (const juce::FileChooser&)> callback);
    virtual void revealPresetFile (const juce::File& file);

    // Asks whether an existing preset may be replaced and answers later, on the message
    // thread; the default shows a "Replace" / "Cancel" box that goes with the bar.
    virtual void askToReplace (const juce::File& file, std::function<void (bool replace)> answer);

    // Says that a save into the factory folder is refused and asks whether to save as
    // `instead` (the same name in the user folder); the default is a box like the one above.
    virtual void askToSaveInUserFolder (const juce::File& refused, const juce::File& instead, std::function<void (bool save)> answer);

private:
    // The current preset's name, with " *" after it while the settings differ from it.
    void showCurrentPresetName();
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void timerCallback() override;
    void stepPreset (int direction);
    void loadDefaultInsteadOfMissing();
    void writePreset (const juce::File& file);
    void showWarning (const juce::String& message);
    void askInBox (const juce::String& question, const juce::String& confirm, bool returnConfirms, std::function<void (bool)> answer);
    // Gives a window of the bar's (a dialog, a box) the look of the component the bar is in.
    void useTheBarsLook (juce::Component& window);
    static juce::File getFactoryFolder();
    static juce::File getUserFolder();

    std::function<void (const juce::FileChooser&)> loadCallback;
    std::function<void (const juce::FileChooser&)> saveCallback;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<juce::AlertWindow> questionBox;

    // Set where a parameter changed off the message thread; the timer then redraws the name.
    std::atomic<bool> nameOutOfDate { false };
    bool factoryPresetFilesProvided = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetController)
};
} // namespace quillfern
