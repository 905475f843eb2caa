#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillfern
{
// The preset a --preset argument means: the file it names when that exists; otherwise, for a
// bare name ("Drift" or "Drift.qf"), the preset of that name in the Factory folder, then in
// the User folder; otherwise the file it names, which then reports that it is missing.
juce::File findPresetFile (const juce::String& argument);

// Applies a preset file to the parameters, read exactly as the plug-in reads it, but
// reports a failure instead of showing an alert.
// Returns an empty string on success, otherwise a one-line reason.
juce::String applyPresetFile (juce::AudioProcessorValueTreeState& valueTreeState, const juce::File& presetFile);
} // namespace quillfern
