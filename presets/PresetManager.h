#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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

    juce::AudioProcessorValueTreeState& valueTreeState;
    juce::String presetPath;
};
} // namespace quillfern
