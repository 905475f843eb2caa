#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
extern const juce::String kParameter_Speed;
extern const juce::String kParameter_Intensity;
extern const juce::String kParameter_PitchSource;
extern const juce::String kParameter_PitchDepth;
extern const juce::String kParameter_FilterSource;
extern const juce::String kParameter_FilterDepth;
extern const juce::String kParameter_FlangerSource;
extern const juce::String kParameter_FlangerDepth;
extern const juce::String kParameter_LevelSource;
extern const juce::String kParameter_LevelDepth;
extern const juce::String kParameter_PanSource;
extern const juce::String kParameter_PanDepth;

// Hosts index parameters by position: a new parameter goes after the last of these.
extern const juce::String kParameter_Motion;
extern const juce::String kParameter_Seed;
extern const juce::String kParameter_Sync;
extern const juce::String kParameter_Rate;
extern const juce::String kParameter_Mix;
extern const juce::String kParameter_Output;
extern const juce::String kParameter_NoteRestart;
extern const juce::String kParameter_Follow;
extern const juce::String kParameter_Character;
} // namespace quillfern
