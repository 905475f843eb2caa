#include "processor/ParameterIds.h"

namespace quillfern
{
const juce::String kParameter_Speed { "Speed" };
const juce::String kParameter_Intensity { "Intensity" };
const juce::String kParameter_PitchSource { "PitchSource" };
const juce::String kParameter_PitchDepth { "PitchDepth" };
const juce::String kParameter_FilterSource { "FilterSource" };
const juce::String kParameter_FilterDepth { "FilterDepth" };
const juce::String kParameter_FlangerSource { "FlangerSource" };
const juce::String kParameter_FlangerDepth { "FlangerDepth" };
const juce::String kParameter_LevelSource { "LevelSource" };
const juce::String kParameter_LevelDepth { "LevelDepth" };
const juce::String kParameter_PanSource { "PanSource" };
const juce::String kParameter_PanDepth { "PanDepth" };
const juce::String kParameter_Motion { "Motion" };
const juce::String kParameter_Seed { "Seed" };
const juce::String kParameter_Sync { "Sync" };
const juce::String kParameter_Rate { "Rate" };
const juce::String kParameter_Mix { "Mix" };
const juce::String kParameter_Output { "Output" };
const juce::String kParameter_NoteRestart { "NoteRestart" };
const juce::String kParameter_Follow { "Follow" };
const juce::String kParameter_Character { "Character" };
} // namespace quillfern
