#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quillfern::test
{
// A VST3 bundle folder from its binary, which sits at <bundle>/Contents/<architecture>/<name>.
inline juce::File vst3BundleOf (const juce::File& binary)
{
    return binary.getParentDirectory().getParentDirectory().getParentDirectory();
}

// What a host's scan of the folder holding the bundle yields for JUCE's VST3 host:
// the bundle itself on Linux, the DLL inside it on Windows. Empty unless exactly one.
inline juce::String scanForPluginFile (juce::VST3PluginFormat& format, const juce::File& bundle)
{
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true, false);
    return found.size() == 1 ? found[0] : juce::String();
}
} // namespace quillfern::test
