// Motion, Seed and Sync through the built VST3 bundle in JUCE's host, with a transport
// the test moves as a host would.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/HostedParameters.h"
#include "support/MessageLoop.h"
#include "support/PluginScan.h"
#include "support/TestPlayHead.h"
#include "support/TestSignals.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace
{
using quillfern::test::findParameter;
using quillfern::test::TestPlayHead;

// At this rate a block of 512 samples lasts about 10.7 ms.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
{
    juce::VST3PluginFormat format;
    return quillfern::test::loadVst3 (format, quillfern::test::builtVst3Bundle(), sampleRate, blockSize);
}

// The normalised value whose plain value is exactly the given one, as the plug-in's own
// parameter maps it (a rounded round trip would make bit-exact comparisons meaningless).
float exactNormalised (const juce::String& id, float plain)
{
    // Used only for its parameter ranges; it processes no audio.
    QuillfernTemplateAudioProcessor reference;
    auto* parameter = reference.valueTreeState.getParameter (id);
    auto normalised = parameter->convertTo0to1 (plain);

    // Moves one representable float at a time towards the wanted plain value, for at most 64
    // steps. The targets 2 and -1 lie outside the range 0 to 1, so there is a direction to step in
    // even at its ends. The search relies on the plain value rising with the normalised one.
    for (int i = 0; i < 64 && parameter->convertFrom0to1 (normalised) != plain; ++i)
        normalised = std::nextafter (normalised, parameter->convertFrom0to1 (normalised) < plain ? 2.0f : -1.0f);

    // A value not reached within 64 steps fails the test here, yet the last one tried is still
    // returned.
    EXPECT_EQ (parameter->convertFrom0to1 (normalised), plain) << id;
    return normalised;
}

// Gives a test one transport and one piece of input that all its instances share. A test creates
// instances with makeInstance, places the transport with playFrom or stop, and compares the
// buffers that play returns. The instances hold a pointer to playHead; they are locals of the test
// body, so they are gone before the fixture is.
class MotionHost : public testing::Test
{
protected:
    void TearDown() override { quillfern::test::pumpMessages (20); }

    // A failed load is recorded without ending the test and gives a null pointer, so callers must
    // assert on the result before they use it.
    std::unique_ptr<juce::AudioPluginInstance> makeInstance (std::initializer_list<std::pair<const char*, float>> settings)
    {
        auto plugin = loadPlugin();
        EXPECT_NE (plugin, nullptr) << "the VST3 bundle did not load";

        if (plugin == nullptr)
            return {};

        quillfern::test::setParameters (*plugin, quillfern::test::audibleSettings);
        // Applied second, so a test's own setting wins over an audible setting of the same name.
        quillfern::test::setParameters (*plugin, settings);

        plugin->setPlayHead (&playHead);
        plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    }

    // Plays numSamples from the play head's position; the input is the song's noise there
    // (silence when the transport is stopped), and the play head moves on while playing.
    juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, juce::int64 numSamples)
    {
        juce::AudioBuffer<float> output (2, (int) numSamples);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (juce::int64 done = 0; done < numSamples; done += blockSize)
        {
            // The last block is cut to fit: 2 s are 96000 samples, which makes 187 full blocks and
            // one of 256.
            const auto n = (int) std::min<juce::int64> (blockSize, numSamples - done);
            // Refers to the memory of block without copying it, so the plug-in gets exactly n
            // samples and writes its output in place.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);
            view.clear();

            // The song repeats every 240000 samples. Positions of 10 s (480000) and 30 s (1440000)
            // both wrap to its first sample.
            if (playHead.playing)
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        view.setSample (c, i, song.getSample (c, (int) ((playHead.position + i) % song.getNumSamples())));

            plugin.processBlock (view, midi);

            for (int c = 0; c < 2; ++c)
                output.copyFrom (c, (int) done, view, c, 0, n);

            // Advanced only after processBlock, so during the call the position is that of the
            // block's first sample.
            if (playHead.playing)
                playHead.position += n;
        }

        return output;
    }

    // Keeps the position; from here on play feeds silence and no longer moves it.
    void stop() { playHead.playing = false; }
    void playFrom (double seconds)
    {
        playHead.playing = true;
        playHead.position = (juce::int64) (seconds * sampleRate);
    }

    // Finds the peak difference over both channels, from the given sample to the end of the
    // shorter buffer. With a start at or past that end nothing is compared and the result is 0.
    static float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
    {
        auto largest = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = from; i < std::min (a.getNumSamples(), b.getNumSamples()); ++i)
                largest = std::max (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return largest;
    }

    // One object serves all instances of a test, so playing one of them also moves the position
    // the next would start from.
    TestPlayHead playHead;
    const juce::AudioBuffer<float> song = quillfern::test::makeNoise (2, (int) (5 * sampleRate), 7);
};

// The three Motion choices are spread evenly over the normalised range, with Free at 0.
constexpr float restartNormalised = 0.5f, songNormalised = 1.0f;

TEST_F (MotionHost, restartPlaysAPassageTheSameEachTimeWithoutAPrepare)
{
    const struct
    {
        const char* mode;
        float motion;
        // Whether both passes must agree. The Free row is the control: it shows that the
        // comparison can detect a difference at all.
        bool same;
    } cases[] {
        { "Restart", restartNormalised, true },
        { "Free", 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto plugin = makeInstance ({ { "Motion", c.motion } });
        ASSERT_NE (plugin, nullptr);

        stop();
        play (*plugin, (juce::int64) (2 * sampleRate)); // the smoothers settle
        playFrom (10.0);
        const auto first = play (*plugin, (juce::int64) (3 * sampleRate));
        stop();
        play (*plugin, (juce::int64) (2 * sampleRate)); // the delay lines and filters empty
        // The same position as in the first pass, hence the same input. What can still differ is
        // the state the plug-in carried over.
        playFrom (10.0);
        const auto second = play (*plugin, (juce::int64) (3 * sampleRate));

        if (c.same)
            EXPECT_EQ (largestDifference (first, second), 0.0f);
        else
            EXPECT_GT (largestDifference (first, second), 0.01f) << "the settings must make the motion audible";
    }
}

TEST_F (MotionHost, songLocatesToTheStateOfPlayingThrough)
{
    const struct
    {
        const char* mode;
        float motion;
        bool same;
    } cases[] {
        { "Song", songNormalised, true },
        { "Free", 0.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        auto plugin = makeInstance ({ { "Motion", c.motion } });
        ASSERT_NE (plugin, nullptr);

        playFrom (0.0);
        // 40 s give 1920000 samples per channel; the last 480000 of them become the reference for
        // the located pass.
        const auto continuous = play (*plugin, (juce::int64) (40 * sampleRate));
        // Jumps back from 40 s to 30 s while the transport stays in play, so the plug-in sees a
        // locate and no stop.
        playFrom (30.0);
        const auto located = play (*plugin, (juce::int64) (10 * sampleRate));

        juce::AudioBuffer<float> reference (2, located.getNumSamples());

        for (int ch = 0; ch < 2; ++ch)
            reference.copyFrom (ch, 0, continuous, ch, (int) (30 * sampleRate), located.getNumSamples());

        // Once the delay lines, the filter and the smoothers have forgotten the jump.
        const auto afterOneSecond = largestDifference (located, reference, (int) sampleRate);

        if (c.same)
            EXPECT_LT (afterOneSecond, 1.0e-4f); // -80 dBFS
        else
            EXPECT_GT (afterOneSecond, 0.01f);
    }
}

TEST_F (MotionHost, aSeedGivesTheSameMotionInEveryInstanceAndSessionAndOthersDiffer)
{
    // Seeds 0 to 999 lie evenly on the normalised range: 417 becomes about 0.4174. Its neighbour
    // 418 is one step away, so the test shows that even the smallest change of seed is heard.
    const auto seed = [] (int s) { return (float) s / 999.0f; };
    auto zero = makeInstance ({});
    auto first = makeInstance ({ { "Seed", seed (417) } });
    auto second = makeInstance ({ { "Seed", seed (417) } });
    auto other = makeInstance ({ { "Seed", seed (418) } });
    ASSERT_TRUE (zero != nullptr && first != nullptr && second != nullptr && other != nullptr);

    juce::MemoryBlock session;
    first->getStateInformation (session);
    // Loaded without makeInstance, so its parameters come from the saved state alone. The play
    // head and the prepare call must then be supplied by hand.
    auto restored = loadPlugin();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (session.getData(), (int) session.getSize());
    restored->setPlayHead (&playHead);
    restored->prepareToPlay (sampleRate, blockSize);
    EXPECT_NEAR (findParameter (*restored, "Seed")->getValue(), seed (417), 1.0e-6f);

    const auto seconds = (juce::int64) (2 * sampleRate);
    playFrom (0.0);
    const auto outZero = play (*zero, seconds);
    // Rewound before each instance, since the previous one left the shared play head at 2 s, where
    // the input is different noise.
    playFrom (0.0);
    const auto outFirst = play (*first, seconds);
    playFrom (0.0);
    const auto outSecond = play (*second, seconds);
    playFrom (0.0);
    const auto outOther = play (*other, seconds);
    playFrom (0.0);
    const auto outRestored = play (*restored, seconds);

    EXPECT_EQ (largestDifference (outFirst, outSecond), 0.0f);
    EXPECT_EQ (largestDifference (outFirst, outRestored), 0.0f);
    EXPECT_GT (largestDifference (outFirst, outOther), 0.01f);
    EXPECT_GT (largestDifference (outFirst, outZero), 0.01f);
}

TEST_F (MotionHost, syncedSpeedIsOneTimeUnitPerNoteValueAndFollowsTheTempo)
{
    // 13 / 20 = 0.65 is the normalised Rate for a quarter note.
    const auto quarter = 13.0f / 20.0f;
    auto synced = makeInstance ({ { "Sync", 1.0f }, { "Rate", quarter } });
    // The outputs are compared for equality below, so Speed must be 2 to the last bit; a nearby
    // float would drift away from the synced instance.
    auto manual = makeInstance ({ { "Speed", exactNormalised (quillfern::kParameter_Speed, 2.0f) } });
    ASSERT_TRUE (synced != nullptr && manual != nullptr);

    const auto stretch = (juce::int64) (2 * sampleRate);
    playHead.bpm = 120.0; // a quarter note lasts 0.5 s: Speed 2
    playFrom (0.0);
    const auto syncedFirst = play (*synced, stretch);
    EXPECT_EQ (findParameter (*synced, "Speed")->getCurrentValueAsText(), "2.00 Hz synced");
    playFrom (0.0);
    const auto manualFirst = play (*manual, stretch);
    EXPECT_EQ (findParameter (*manual, "Speed")->getCurrentValueAsText(), "2.00 Hz");
    EXPECT_EQ (largestDifference (syncedFirst, manualFirst), 0.0f);

    // A quarter note now lasts 60 / 75 = 0.8 s, and 1 / 0.8 = 1.25.
    playHead.bpm = 75.0; // Speed 1.25 from here on
    // Index 0 is Speed, the first parameter in the plug-in's list.
    manual->getParameters()[0]->setValue (exactNormalised (quillfern::kParameter_Speed, 1.25f));
    // The first stretch ended at 2 s, so for both instances the position runs on without a jump
    // and only the tempo changes.
    playFrom (2.0);
    const auto syncedThen = play (*synced, stretch);
    playFrom (2.0);
    const auto manualThen = play (*manual, stretch);
    EXPECT_EQ (largestDifference (syncedThen, manualThen), 0.0f);
    EXPECT_EQ (findParameter (*synced, "Speed")->getCurrentValueAsText(), "1.25 Hz synced");

    playHead.bpm = 0.0; // the host stops giving a tempo: Speed as set, and its text says why
    playFrom (4.0);
    // A single block is enough for the plug-in to read the play head again and notice that the
    // tempo is gone.
    play (*synced, blockSize);
    EXPECT_EQ (findParameter (*synced, "Speed")->getCurrentValueAsText(), "2.57 Hz (no host tempo)") << "the Speed the test set";
}
} // namespace
