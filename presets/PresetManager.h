#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/FactoryBank.h"
#include "presets/PresetReader.h"

#include <functional>
#include <vector>

namespace quillfern
{
extern const juce::String kPresetExtension;
extern const juce::String kProductPresetPath;
extern const juce::String kDefaultPresetPath;

// Knows where the product's presets live, which one is current, and reads preset files.
//
// Hosts restore a state or select a program from threads of their own while the editor
// reads the current preset on the message thread: the current preset (its path and
// values) is kept under a lock and handed out as copies. Never called on the audio thread.
class PresetManager : public juce::ChangeBroadcaster
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& valueTreeState);

    // Who asked for a load. The user's load (the preset bar) reaches the host as one gesture
    // per changed parameter, one undo step; the host's own program change must not, or its
    // undo history would fill with edits the user never made.
    enum class LoadOrigin
    {
        host,
        user
    };

    // The ".qf" regular files (or links to them) directly in the current preset's folder,
    // in the folder's order.
    juce::Array<juce::File> getPresetList();

    // Reads a preset file into the parameters; on success it becomes the current preset
    // and the result is empty, otherwise nothing changes and the result says why, in a
    // few words (readPresetFile's: "not XML", "incompatible format", "no read permission").
    juce::String tryLoadPreset (juce::File file, LoadOrigin origin = LoadOrigin::host);

    // The same for a preset document in memory, which becomes the current preset under `path`.
    juce::String tryLoadPresetData (const juce::MemoryBlock& data, const juce::String& path,
                                    LoadOrigin origin = LoadOrigin::host);

    // The same, telling the user in a warning box when the file was not loaded.
    bool loadPreset (juce::File file, LoadOrigin origin = LoadOrigin::host);

    // Loads a factory preset: its installed file when that loads, else the built-in copy,
    // named by the path it is installed under. Says nothing when neither loads.
    bool loadFactoryPreset (int index, LoadOrigin origin = LoadOrigin::host);

    // Writes the factory presets that are missing from the Factory folder there from the
    // built-in bank (never over a file), making the Factory and User folders when they are
    // not there yet: a package installed for the whole machine puts no preset files into
    // a user's home. Not on Windows, where the installer fills the machine's shared
    // folder, which only an administrator may change.
    void provideFactoryPresetFiles();

    // The current preset as an index into the factory bank, or -1 for any other preset.
    int getCurrentFactoryIndex() const;

    // The current preset's path, a copy taken under the lock.
    juce::String getPresetPath() const;

    // Makes `path` the current preset's path; its values stay as they are (callers remember
    // them next, or send the change message once they have).
    void setPresetPath (const juce::String& path);

    // Whether the parameters differ from the current preset's values. Compares the
    // parameters one by one: cheap enough for every change on the message thread.
    bool isModified() const;

    // The parameters as they are now become the current preset's values (after a save).
    void rememberCurrentValues();

    // Reads the current preset's values from its file, or from the factory bank when the
    // file is missing; the parameters as they are when neither has them (after a restore).
    void rememberValuesOfCurrentPreset();

    // Tells the user, without waiting, that a preset file could not be read and why; the box
    // goes with (and takes the look of) the given component, when there is one.
    void showAlertForPreset (juce::String presetName, juce::String reason = "incompatible format",
                             juce::Component* associatedComponent = nullptr);

    juce::AudioProcessorValueTreeState& valueTreeState;
    const FactoryBank factoryBank;

    // Shows the warning box; an asynchronous AlertWindow unless replaced (tests do).
    std::function<void (const juce::MessageBoxOptions&)> presentAlert;

private:
    juce::String applyPreset (const PresetContents& contents, const juce::String& path, LoadOrigin origin);
    bool rememberValuesOf (const PresetContents& contents);
    void setPresetValues (std::vector<float> values);

    // Guards the two members below.
    juce::CriticalSection lock;
    juce::String presetPath;

    // The current preset's value of each parameter, normalised, in the processor's order;
    // empty (every default) until a preset is loaded, saved or restored.
    std::vector<float> presetValues;
};
} // namespace quillfern
