/*
 * Scans for the installed VST3 bundle, loads it as a host does and runs a sine through it; on
 * Windows it also compares the installed factory presets with the built-in bank and saves a preset
 * of its own. Both tests depend on the environment of the run: one variable names the bundle,
 * another the preset file, and a test fails when its variable is missing.
 */
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/PluginScan.h"
#include "presets/FactoryBank.h"
#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "processor/ProductConstants.h"

#include <cmath>

namespace
{
// The installed bundle, named by the environment of the run.
juce::File installedBundle()
{
    // An unset variable gives an empty path and so an empty File, which is no directory; the test
    // then fails on its first check.
    const auto path = juce::SystemStats::getEnvironmentVariable ("ORVEL_INSTALLED_VST3", {});
    return path.isNotEmpty() ? juce::File (path) : juce::File();
}

TEST (InstalledPlugin, aHostFindsLoadsAndRunsTheInstalledBundle)
{
    const auto bundle = installedBundle();
    ASSERT_TRUE (bundle.isDirectory()) << "ORVEL_INSTALLED_VST3 names no bundle: \"" << bundle.getFullPathName() << "\"";

    juce::VST3PluginFormat format;
    const auto pluginFile = quillfern::test::scanForPluginFile (format, bundle);
    ASSERT_TRUE (pluginFile.isNotEmpty()) << "the scan of " << bundle.getParentDirectory().getFullPathName() << " found no one plug-in";
    const juce::File found (pluginFile);
    // The scan may report the bundle folder or a file inside it, so both count. Anything else
    // would be a different copy.
    EXPECT_TRUE (found == bundle || found.isAChildOf (bundle)) << pluginFile;

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, pluginFile);
    ASSERT_EQ (descriptions.size(), 1);
    EXPECT_EQ (descriptions[0]->name, quillfern::kProductName);
    EXPECT_EQ (descriptions[0]->manufacturerName, quillfern::kManufacturer);
    EXPECT_EQ (descriptions[0]->version, quillfern::kProductVersion);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getNumPrograms(), quillfern::FactoryBank().size());

    instance->setPlayConfigDetails (2, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double energy = 0.0;

    for (int block = 0; block < 20; ++block)
    {
        // Refilled each time because processBlock overwrites the buffer with its output. Counting
        // block * 512 + i keeps the sine's phase continuous: block 1 starts at sample 512, not at
        // 0.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.5f * (float) std::sin (0.05 * (block * 512 + i)));

        instance->processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto sample = buffer.getSample (channel, i);
                ASSERT_TRUE (std::isfinite (sample));
                energy += (double) sample * sample;
            }
    }

    // The input sine has an energy of about 2 * 10240 * 0.125 = 2560, so a limit of 1.0 tells
    // signal from near silence and leaves room for level changes.
    EXPECT_GT (energy, 1.0) << "the plug-in passes the sine on";
    instance->releaseResources();
}

#if JUCE_WINDOWS
// The installer puts the bank into the machine's Factory folder as shipped, and makes a
// User folder beside it that the preset bar saves into.
TEST (InstalledPlugin, theFactoryBankIsInstalledAndAPresetSavesIntoUser)
{
    const quillfern::FactoryBank bank;

    for (int i = 0; i < bank.size(); ++i)
    {
        juce::MemoryBlock installed;
        // Non-fatal checks let the loop go on and report each preset that is missing or differs.
        EXPECT_TRUE (bank.getInstalledFile (i).loadFileAsData (installed)) << bank.getInstalledFile (i).getFullPathName();
        EXPECT_EQ (installed, bank.getData (i)) << bank.getName (i);
    }

    const auto name = juce::SystemStats::getEnvironmentVariable ("ORVEL_USER_PRESET", {});
    ASSERT_TRUE (name.isNotEmpty()) << "ORVEL_USER_PRESET names no preset to save";
    const auto file = juce::File (quillfern::kProductPresetPath).getChildFile ("User").getChildFile (name);

    QuillfernTemplateAudioProcessor processor;
    juce::String whyNot;
    EXPECT_TRUE (quillfern::writePresetFile (*quillfern::createPresetDocument (processor.valueTreeState), file, &whyNot)) << whyNot;
    // Reads the written file back through the preset manager; an empty result means that it
    // reported no error.
    EXPECT_TRUE (processor.presetManager.tryLoadPreset (file).isEmpty());
}
#endif
} // namespace
