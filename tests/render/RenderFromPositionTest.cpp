#include "RenderFixture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/MessageLoop.h"
#include "support/TestPlayHead.h"
#include "processor/PluginProcessor.h"


namespace
{
using namespace quillfern::test;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

const struct { const char* id; const char* value; } settings[] {
    { "Motion", "Song" }, { "Sync", "On" }, { "Rate", "1/8" },
    { "PitchDepth", "60" }, { "FilterDepth", "-40" }, { "FlangerDepth", "50" }, { "Seed", "42" },
};

// The passage exported by a host from the start position: offline, as an export runs, and
// from the first block after the preparation, as orvel-render runs (the smoothers' glide
// from construction is part of both).
juce::AudioBuffer<float> playInVst3 (const juce::AudioBuffer<float>& input, double startSeconds, double bpm)
{
    const auto bundle = juce::File (ORVEL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.size() != 1)
        return {};

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        return {};

    QuillfernTemplateAudioProcessor reference; // the plain-to-normalised mapping of each setting

    for (const auto& s : settings)
    {
        auto* own = reference.valueTreeState.getParameter (s.id);
        const auto normalised = own->getValueForText (s.value);

        for (auto* p : instance->getParameters())
            if (p->getName (100) == own->getName (100))
                p->setValue (normalised);
    }

    TestPlayHead playHead;
    playHead.sampleRate = sampleRate;
    playHead.bpm = bpm;
    instance->setPlayHead (&playHead);
    instance->setNonRealtime (true);
    instance->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    playHead.playing = true;
    playHead.position = (juce::int64) std::llround (startSeconds * sampleRate);

    for (int position = 0; position < input.getNumSamples(); position += blockSize)
    {
        const auto n = std::min (blockSize, input.getNumSamples() - position);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);

        for (int c = 0; c < 2; ++c)
            view.copyFrom (c, 0, input, c, position, n);

        instance->processBlock (view, midi);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, position, view, c, 0, n);

        playHead.position += n;
    }

    instance->releaseResources();
    instance.reset();
    pumpMessages (20);
    return output;
}

class RenderFromPosition : public RenderFolder
{
};

TEST_F (RenderFromPosition, aRenderFromThirtySecondsEqualsTheHostPlayingFromThere)
{
    const auto input = file ("in.wav");
    const auto output = file ("out.wav");
    writeAudio (input, makeSignal (2, (int) (2 * sampleRate)), sampleRate);

    juce::StringArray arguments { "--start", "30", "--tempo", "100", "--block-size", juce::String (blockSize) };

    for (const auto& s : settings)
        arguments.addArray ({ "--set", juce::String (s.id) + "=" + s.value });

    arguments.addArray ({ input.getFullPathName(), output.getFullPathName() });
    const auto run = runRender (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto rendered = readAudio (output);
    const auto hosted = playInVst3 (readAudio (input), 30.0, 100.0);
    ASSERT_EQ (hosted.getNumSamples(), rendered.getNumSamples()) << "the VST3 bundle did not load or process";

    // And the render from 0 differs: the start position is what made them agree.
    const auto fromZero = playInVst3 (readAudio (input), 0.0, 100.0);
    auto mismatches = 0, differentFromZero = 0;

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < rendered.getNumSamples(); ++i)
        {
            mismatches += rendered.getSample (c, i) != hosted.getSample (c, i) ? 1 : 0;
            differentFromZero += rendered.getSample (c, i) != fromZero.getSample (c, i) ? 1 : 0;
        }
    }

    EXPECT_EQ (mismatches, 0);
    EXPECT_GT (differentFromZero, rendered.getNumSamples());
}

TEST_F (RenderFromPosition, startAndTempoNeedNumbers)
{
    const auto input = file ("in.wav");
    writeAudio (input, makeSignal (1, 1000), sampleRate);

    const struct { const char* option; const char* value; const char* message; } cases[] {
        { "--start", "soon", "--start needs a number of seconds" },
        { "--tempo", "0", "--tempo needs a number of beats per minute above 0" },
        { "--tempo", "fast", "--tempo needs a number of beats per minute above 0" },
    };

    for (const auto& c : cases)
    {
        const auto run = runRender ({ c.option, c.value, input.getFullPathName(), file ("out.wav").getFullPathName() });
        EXPECT_NE (run.exitCode, 0) << c.option << " " << c.value;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
}
} // namespace
