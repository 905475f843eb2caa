#pragma once

#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillfern
{
// Sets each parameter named by ID to its plain value, in the given order.
// Stops at the first unknown ID or unusable value and returns a one-line reason;
// returns an empty string when every setting was applied.
juce::String applyParameterSettings (juce::AudioProcessorValueTreeState& valueTreeState,
                                     const std::vector<ParameterSetting>& settings);

// One line per parameter, in host order: ID, range and default as plain values.
juce::String describeParameters (juce::AudioProcessor& processor);
} // namespace quillfern
