#include "RenderFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
using namespace quillfern::test;

const char* const presetText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Quillfern product=\"Orvel v3\" version=\"" ORVEL_VERSION_STRING "\">\n"
    "  <Parameters>\n"
    "    <PARAM id=\"Speed\" value=\"4.5\"/>\n"
    "    <PARAM id=\"FilterDepth\" value=\"-60\"/>\n"
    "    <PARAM id=\"FlangerSource\" value=\"0\"/>\n"
    "    <PARAM id=\"FlangerDepth\" value=\"70\"/>\n"
    "    <PARAM id=\"LevelDepth\" value=\"30\"/>\n"
    "  </Parameters>\n"
    "</Quillfern>\n";

// Settings given on the command line after the preset; they win over it.
const struct
{
    const char* id;
    float value;
} commandLineSettings[] {
    { "PitchDepth", 50.0f },
    { "PanSource", 2.0f },
    { "Intensity", 80.0f },
    { "LevelDepth", -45.0f },
};

// The normalised values the plug-in ends up with after that preset and those settings:
// the preset through the parameter tree, as the plug-in's preset loader applies it,
// then each setting as a host would automate it.
std::vector<float> expectedNormalisedValues()
{
    QuillfernTemplateAudioProcessor reference;
    const auto xml = juce::parseXML (presetText);
    reference.valueTreeState.replaceState (juce::ValueTree::fromXml (*xml->getChildByName ("Parameters")));

    for (const auto& setting : commandLineSettings)
    {
        auto* parameter = reference.valueTreeState.getParameter (setting.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (setting.value));
    }

    std::vector<float> values;

    for (auto* parameter : reference.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

// Processes the input through the built VST3 bundle in JUCE's VST3 host, block by block.
juce::AudioBuffer<float> processThroughVst3 (const juce::AudioBuffer<float>& input, double sampleRate,
                                             int blockSize, int tailSamples, const std::vector<float>& values)
{
    juce::VST3PluginFormat format;
    auto instance = loadVst3 (format, builtVst3Bundle(), sampleRate, blockSize);

    if (instance == nullptr)
        return {};

    const auto numChannels = input.getNumChannels();
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! instance->setBusesLayout (layout))
        return {};

    instance->setNonRealtime (true);

    for (size_t i = 0; i < values.size(); ++i)
        instance->getParameters()[(int) i]->setValue (values[i]);

    instance->prepareToPlay (sampleRate, blockSize);

    const auto totalLength = input.getNumSamples() + tailSamples;
    juce::AudioBuffer<float> output (numChannels, totalLength);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int position = 0; position < totalLength; position += blockSize)
    {
        const auto numSamples = std::min (blockSize, totalLength - position);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, numSamples);
        view.clear();

        const auto numFromInput = juce::jlimit (0, numSamples, input.getNumSamples() - position);

        for (int c = 0; c < numChannels; ++c)
            view.copyFrom (c, 0, input, c, position, numFromInput);

        instance->processBlock (view, midi);

        for (int c = 0; c < numChannels; ++c)
            output.copyFrom (c, position, view, c, 0, numSamples);
    }

    instance->releaseResources();
    instance.reset();
    pumpMessages (20);
    return output;
}

struct RenderCase
{
    const char* name;
    int numChannels;
    double sampleRate;
    int numSamples;
    int blockSize;
    const char* tailSeconds;
    int tailSamples;
    const char* extension;
};

void PrintTo (const RenderCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderMatchesVst3 : public RenderFolder,
                          public testing::WithParamInterface<RenderCase>
{
};

TEST_P (RenderMatchesVst3, sampleForSample)
{
    const auto& c = GetParam();
    const auto input = file (juce::String ("in") + c.extension);
    const auto output = file (juce::String ("out") + c.extension);
    const auto preset = file ("start.qf");
    writeAudio (input, makeSignal (c.numChannels, c.numSamples), c.sampleRate);
    preset.replaceWithText (presetText);

    juce::StringArray arguments { "--preset", preset.getFullPathName(),
                                  "--block-size", juce::String (c.blockSize),
                                  "--tail", c.tailSeconds };

    for (const auto& setting : commandLineSettings)
        arguments.addArray ({ "--set", juce::String (setting.id) + "=" + juce::String (setting.value) });

    arguments.addArray ({ input.getFullPathName(), output.getFullPathName() });

    const auto run = runRender (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double renderedRate = 0.0;
    const auto rendered = readAudio (output, &renderedRate);
    EXPECT_EQ (renderedRate, c.sampleRate);
    ASSERT_EQ (rendered.getNumChannels(), c.numChannels);
    ASSERT_EQ (rendered.getNumSamples(), c.numSamples + c.tailSamples);

    // The host gets the input as the file stores it, and its output is stored the same way.
    const auto hosted = processThroughVst3 (readAudio (input), c.sampleRate, c.blockSize, c.tailSamples, expectedNormalisedValues());
    ASSERT_EQ (hosted.getNumSamples(), rendered.getNumSamples()) << "the VST3 bundle did not load or process";
    const auto stored = file (juce::String ("hosted") + c.extension);
    writeAudio (stored, hosted, c.sampleRate);
    const auto expected = readAudio (stored);

    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        int mismatches = 0, first = -1;

        for (int i = 0; i < rendered.getNumSamples(); ++i)
        {
            if (rendered.getSample (ch, i) != expected.getSample (ch, i))
            {
                if (first < 0)
                    first = i;

                ++mismatches;
            }
        }

        EXPECT_EQ (mismatches, 0) << "channel " << ch << ", first at sample " << first;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderMatchesVst3, testing::Values (RenderCase { "StereoWav", 2, 44100.0, 30000, 512, "0", 0, ".wav" }, RenderCase { "StereoWavOddBlocksWithTail", 2, 48000.0, 140011, 300, "0.1", 4800, ".wav" }, RenderCase { "MonoFlac", 1, 96000.0, 20000, 256, "0.05", 4800, ".flac" }),
                          [] (const testing::TestParamInfo<RenderCase>& testInfo) { return std::string (testInfo.param.name); });
} // namespace
