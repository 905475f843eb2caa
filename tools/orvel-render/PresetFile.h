#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillfern
{
// The preset a --preset argument means: the file it names when that exists; otherwise, for a
// bare name ("Drift" or "Drift.qf"), the preset of that name in the Factory folder, then in
// the User folder; otherwise the file it names, which then reports that it is missing.
juce::File findPresetFile (const juce::String& argument);

// The folders a bare preset name is looked up in, in order: Factory, then User.
juce::Array<juce::File> getPresetFolders();

// Applies what a --preset argument names: the file findPresetFile() found; for a bare name
// found in no folder, the preset of that name (in any case) in the factory bank built into
// the plug-in. Returns an empty string on success, otherwise a one-line reason that names
// the places searched.
juce::String applyPreset (juce::AudioProcessorValueTreeState& valueTreeState, const juce::String& argument, const juce::File& presetFile);

// Applies a preset file to the parameters, read exactly as the plug-in reads it, but
// reports a failure instead of showing an alert.
// Returns an empty string on success, otherwise a one-line reason.
juce::String applyPresetFile (juce::AudioProcessorValueTreeState& valueTreeState, const juce::File& presetFile);
} // namespace quillfern
