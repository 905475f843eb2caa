#include "presets/PresetManager.h"

#include "processor/ProductConstants.h"

namespace quillfern
{
const juce::String kPresetExtension { "*.qf" };
#if JUCE_WINDOWS
const juce::String kProductPresetPath { juce::String ("C:/Program Files/Common Files/") + productText::manufacturer + "/" + productText::productName + "/Presets" };
#else
const juce::String kProductPresetPath { juce::String ("~/.local/share/") + productText::manufacturer + "/" + productText::productName + "/Presets" };
#endif
const juce::String kDefaultPresetPath { kProductPresetPath + "/Factory/Default.qf" };

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
    : valueTreeState (state),
      presetPath (kDefaultPresetPath)
{
}
} // namespace quillfern
