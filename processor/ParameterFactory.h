#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/ParameterTable.h"

#include <memory>

namespace quillfern
{
std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter (juce::String parameterID,
                                                                      juce::String name,
                                                                      juce::Range<float> range,
                                                                      float defaultValue,
                                                                      ParameterUnit unit,
                                                                      ParameterMapping mapping);

std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter (juce::String parameterID,
                                                                   juce::String name,
                                                                   juce::StringArray choices,
                                                                   int defaultIndex);

class SyncedSpeedText;

// The names a choice parameter of the table offers.
juce::StringArray choiceNames (ParameterChoices choices);

// Makes the parameter a table entry describes.
std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterDescription& description);

// Makes the plug-in's parameters (parameterTable), adds them to the tree in host order and
// gives the tree its "Parameters" state. With a synced-speed text, Speed's text shows the
// tempo-synced Speed while Sync drives it.
void addPluginParameters (juce::AudioProcessorValueTreeState& valueTreeState,
                          const SyncedSpeedText* syncedSpeedText = nullptr);
} // namespace quillfern
