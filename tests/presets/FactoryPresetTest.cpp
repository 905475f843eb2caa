/*
 * Runs each factory preset file through a real processor, first as settings and then as sound. The
 * first test loads a file through the preset manager and compares three views of it: the XML on
 * disk, the parameter ranges and the values the processor ends up with. The second loads each file
 * again into a new processor, feeds it noise and measures what comes out. Both take their files
 * from one sorted listing and build a processor per preset, so no values or audio tails carry over
 * from one preset to the next.
 */
#include "support/PresetTestSupport.h"

#include "presets/PresetManager.h"

using namespace quillfern;

namespace
{
juce::Array<juce::File> factoryPresets()
{
    // Sorted because the directory search promises no order; failures then come in the same
    // sequence on every machine.
    auto files = juce::File (ORVEL_FACTORY_PRESET_DIR).findChildFiles (juce::File::findFiles, false, kPresetExtension);
    files.sort();
    return files;
}

TEST (FactoryBank, holdsTheDefaultsAndAtLeastEightOtherPresetsThatEachNameEveryParameter)
{
    const auto files = factoryPresets();
    // Nine is Default.qf plus the eight others. The assertion also stops an empty folder from
    // passing, since the loop below would then check nothing.
    ASSERT_GE (files.size(), 9);
    EXPECT_TRUE (files.contains (juce::File (ORVEL_FACTORY_PRESET_DIR).getChildFile ("Default.qf")));

    std::set<std::map<juce::String, float>> distinctSettings;

    for (const auto& file : files)
    {
        QuillfernTemplateAudioProcessor processor;
        bool alerted = false;
        // Set before the load, so that a failed load is recorded here instead of being presented.
        processor.presetManager.presentAlert = [&] (const juce::MessageBoxOptions&) { alerted = true; };
        processor.presetManager.loadPreset (file);

        EXPECT_FALSE (alerted) << file.getFileName();
        EXPECT_EQ (processor.presetManager.getPresetPath(), file.getFullPathName());

        // Every parameter is stated in the file, within its range.
        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr) << file.getFileName();
        const auto* parameters = xml->getChildByName ("Parameters");
        ASSERT_NE (parameters, nullptr) << file.getFileName();

        for (const auto& id : quillfern::test::allParameterIds())
        {
            const auto* param = parameters->getChildByAttribute ("id", id);
            ASSERT_NE (param, nullptr) << file.getFileName() << " " << id;
            const auto stored = (float) param->getDoubleAttribute ("value");
            const auto range = processor.valueTreeState.getParameterRange (id);
            EXPECT_GE (stored, range.start) << file.getFileName() << " " << id;
            EXPECT_LE (stored, range.end) << file.getFileName() << " " << id;
            // The tolerance absorbs float rounding between the stored number and the parameter's
            // value.
            EXPECT_NEAR (quillfern::test::plainValue (processor, id), stored, 1.0e-4f) << file.getFileName() << " " << id;
        }

        const auto values = quillfern::test::plainValues (processor);
        // The maps compare exactly, so a preset counts as a repeat only when all its values equal
        // those of an earlier one.
        EXPECT_TRUE (distinctSettings.insert (values).second) << file.getFileName() << " repeats another preset";

        if (file.getFileName() == "Default.qf")
        {
            QuillfernTemplateAudioProcessor fresh;
            quillfern::test::expectValuesNear (values, quillfern::test::plainValues (fresh));
        }
    }
}

TEST (FactoryBank, everyPresetKeepsNoiseFiniteAndAtSaneLevels)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // 144000 / 512 rounds down to 281 blocks, just under three seconds.
    constexpr int numBlocks = 3 * (int) sampleRate / blockSize;
    constexpr float inputPeak = 0.25f; // -12 dBFS

    for (const auto& file : factoryPresets())
    {
        QuillfernTemplateAudioProcessor processor;
        processor.presetManager.loadPreset (file);
        processor.prepareToPlay (sampleRate, blockSize);

        // The fixed seed gives every preset the same noise.
        juce::Random random (1234);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double inputSquares = 0.0, outputSquares = 0.0;
        float outputPeak = 0.0f;
        bool finite = true;

        for (int block = 0; block < numBlocks; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = (random.nextFloat() * 2.0f - 1.0f) * inputPeak;
                    buffer.setSample (channel, i, sample);
                    // Summed before processing, because processBlock overwrites the buffer with
                    // its output.
                    inputSquares += (double) sample * sample;
                }
            }

            processor.processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto sample = buffer.getSample (channel, i);
                    // Tracked separately because std::max keeps the old peak when the sample is
                    // NaN.
                    finite = finite && std::isfinite (sample);
                    outputPeak = std::max (outputPeak, std::abs (sample));
                    outputSquares += (double) sample * sample;
                }
            }
        }

        EXPECT_TRUE (finite) << file.getFileName();
        EXPECT_LE (outputPeak, 1.0f) << file.getFileName() << ": beyond 0 dBFS for -12 dBFS noise";

        // Not silenced: within 20 dB of the input's level over the three seconds.
        EXPECT_GT (outputSquares, inputSquares * 0.01) << file.getFileName();
    }
}
} // namespace
