#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace quillfern
{
extern const juce::String kPresetExtension;
extern const juce::String kProductPresetPath;
extern const juce::String kDefaultPresetPath;

// Knows where the product's presets live, which one is current, and reads preset files.
class PresetManager : public juce::ChangeBroadcaster
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& valueTreeState);

    // The ".qf" regular files (or links to them) directly in the current preset's folder,
    // in the folder's order.
    juce::Array<juce::File> getPresetList();

    // Reads a preset file into the parameters; on success it becomes the current preset
    // and the result is empty, otherwise nothing changes and the result says why, in a
    // few words (readPresetFile's: "not XML", "incompatible format", "no read permission").
    juce::String tryLoadPreset (juce::File file);

    // The same, telling the user in a warning box when the file was not loaded.
    bool loadPreset (juce::File file);

    // Tells the user, without waiting, that a preset file could not be read and why.
    void showAlertForPreset (juce::String presetName, juce::String reason = "incompatible format");

    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::String presetPath;

    // Shows the warning box; an asynchronous AlertWindow unless replaced (tests do).
    std::function<void (const juce::MessageBoxOptions&)> presentAlert;
};
} // namespace quillfern
