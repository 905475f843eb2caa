#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillfern
{
// Applies a preset file to the parameters, read exactly as the plug-in reads it, but
// reports a failure instead of showing an alert.
// Returns an empty string on success, otherwise a one-line reason.
juce::String applyPresetFile (juce::AudioProcessorValueTreeState& valueTreeState, const juce::File& presetFile);
} // namespace quillfern
