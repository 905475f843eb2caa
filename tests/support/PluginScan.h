#pragma once

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace quillfern::test
{
// A VST3 bundle folder from its binary, which sits at <bundle>/Contents/<architecture>/<name>.
inline juce::File vst3BundleOf (const juce::File& binary)
{
    return binary.getParentDirectory().getParentDirectory().getParentDirectory();
}

#ifdef ORVEL_VST3_BINARY
// The bundle this build made; each test target that loads it names its binary.
inline juce::File builtVst3Bundle()
{
    return vst3BundleOf (juce::File (ORVEL_VST3_BINARY));
}
#endif

// What a host's scan of the folder holding the bundle yields for JUCE's VST3 host:
// the bundle itself on Linux, the DLL inside it on Windows. Empty unless exactly one.
inline juce::String scanForPluginFile (juce::VST3PluginFormat& format, const juce::File& bundle)
{
    const auto found = format.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), true, false);
    return found.size() == 1 ? found[0] : juce::String();
}

// An instance of the plug-in in a bundle, loaded as a host loads it: a scan of the bundle's
// folder, the one description the bundle publishes (copied to description when given), an
// instance of it. A step that fails is a test failure that says which, and gives null.
inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (juce::VST3PluginFormat& format, const juce::File& bundle,
                                                            double sampleRate, int blockSize,
                                                            juce::PluginDescription* description = nullptr)
{
    if (! bundle.isDirectory())
    {
        ADD_FAILURE() << "VST3 bundle missing: " << bundle.getFullPathName();
        return {};
    }

    const auto pluginFile = scanForPluginFile (format, bundle);

    if (pluginFile.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle.getParentDirectory().getFullPathName();
        return {};
    }

    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, pluginFile);

    if (found.size() != 1)
    {
        ADD_FAILURE() << "the bundle publishes " << found.size() << " plug-ins, not one";
        return {};
    }

    if (description != nullptr)
        *description = *found[0];

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "the plug-in did not load: " << error;

    return instance;
}
} // namespace quillfern::test
