// What a careless or hostile CLAP host does to the built .clap: blocks longer or shorter than it
// announced, NaN and infinite input, events out of order or out of the block, values out of
// range, states of any shape and streams that fail, calls before activation and calls on
// the wrong thread. None may end the process; each leaves a plug-in that still plays.
#include <gtest/gtest.h>

#include "ClapStreams.h"
#include "ClapTestHost.h"
#include "ReferenceRenders.h"
#include "support/MessageLoop.h"
#include "support/TestSignals.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
using namespace quillfern::test;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

class ClapHostileHost : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (builtClapModule().loaded()) << builtClapModule().error();
        ASSERT_NE (host.plugin, nullptr);
    }

    void TearDown() override { pumpMessages (20); }

    // Blocks of noise through the plug-in on its audio thread: every output sample finite.
    void expectItStillProcesses (uint32_t frames = 512)
    {
        if (! host.isActive())
        {
            ASSERT_TRUE (host.activate (44100.0, 1, frames));
        }

        for (int block = 0; block < 4; ++block)
        {
            const auto input = makeNoise (2, (int) frames, block);
            juce::AudioBuffer<float> output (2, (int) frames);
            output.clear();
            ASSERT_NE (host.process (input.getArrayOfReadPointers(), output.getArrayOfWritePointers(), 2, frames), CLAP_PROCESS_ERROR);

            for (int c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < frames; ++i)
                    ASSERT_TRUE (std::isfinite (output.getSample (c, (int) i))) << "channel " << c << " sample " << i;
        }
    }

    // One block: the output either comes back finite, or the block is refused as an error.
    void expectFiniteOrRefused (const juce::AudioBuffer<float>& input, const ClapInputEvents& events)
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples());

        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (output.getWritePointer (c), nan, output.getNumSamples());

        const auto status = host.process (input.getArrayOfReadPointers(), output.getArrayOfWritePointers(), 2,
                                          (uint32_t) input.getNumSamples(), events);

        if (status == CLAP_PROCESS_ERROR)
            return;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (output.getSample (c, i))) << "channel " << c << " sample " << i;
    }

    ClapTestHost host { builtClapModule() };
};

TEST_F (ClapHostileHost, blocksOutsideTheAnnouncedLengthsAreProcessedOrRefused)
{
    struct Case
    {
        uint32_t minimum, announced, sent;
    };

    for (const auto [minimum, announced, sent] : { Case { 1, 512, 4096 }, Case { 1, 1, 64 }, Case { 64, 64, 65537 }, Case { 512, 512, 16 } })
    {
        SCOPED_TRACE (std::to_string (announced) + " then " + std::to_string (sent));
        ASSERT_TRUE (host.activate (44100.0, minimum, announced));
        ASSERT_NO_FATAL_FAILURE (expectFiniteOrRefused (makeNoise (2, (int) sent, announced), {}));
        ASSERT_NO_FATAL_FAILURE (expectItStillProcesses (announced));
        host.deactivate();
    }
}

TEST_F (ClapHostileHost, nonFiniteInputGivesFiniteOutput)
{
    ASSERT_TRUE (host.activate (44100.0, 1, 512));
    ClapInputEvents settings; // audible settings, in each block

    for (const auto& [name, value] : { std::pair { "Pitch Depth", 0.9f }, { "Flanger Depth", 0.9f }, { "Follow", 1.0f } })
        settings.paramValue (0, host.paramId (name), clapValueOf (name, value));

    for (const float bad : { nan, infinity, -infinity, 3.0e38f })
    {
        SCOPED_TRACE (bad);
        auto input = makeNoise (2, 512, 1);
        input.setSample (0, 100, bad);
        input.setSample (1, 0, bad);
        input.setSample (1, 511, bad);
        ASSERT_NO_FATAL_FAILURE (expectFiniteOrRefused (input, settings));
        ASSERT_NO_FATAL_FAILURE (expectItStillProcesses());
    }
}

TEST_F (ClapHostileHost, eventsOutOfOrderOutOfTheBlockOrOutOfRangeAreSurvived)
{
    ASSERT_TRUE (host.activate (44100.0, 1, 512));
    const auto speed = host.paramId ("Speed"), motion = host.paramId ("Motion"), seed = host.paramId ("Seed");
    ASSERT_NE (speed, CLAP_INVALID_ID);

    clap_event_note foreign {};
    foreign.header = { sizeof (clap_event_note), 10, 0x7777, CLAP_EVENT_NOTE_ON, 0 }; // another event space

    ClapInputEvents unsorted;
    unsorted.paramValue (400, speed, 0.9).noteOn (300, 60).paramValue (10, motion, 2.0).midi (200, 0x90, 61, 90).paramValue (5, seed, 12.0);

    const struct
    {
        const char* name;
        ClapInputEvents events;
    } cases[] {
        { "out of order", unsorted },
        { "past the block's end", ClapInputEvents().paramValue (100, speed, 0.2).noteOn (512, 60).paramValue (100000, speed, 0.7) },
        { "unknown parameter", ClapInputEvents().paramValue (0, 0x7fffffff, 0.5).paramValue (1, CLAP_INVALID_ID, 0.5) },
        { "values out of range", ClapInputEvents().paramValue (0, speed, 1.0e9).paramValue (1, motion, -5.0).paramValue (2, seed, 1.0e12) },
        { "non-finite values", ClapInputEvents().paramValue (0, speed, NAN).paramValue (1, motion, INFINITY).paramValue (2, seed, -INFINITY) },
        { "notes out of range", ClapInputEvents().noteOn (0, 300, 40).noteOn (1, -7, -1).midi (2, 0xff, 0xff, 0xff).midi (3, 0x90, 200, 200) },
        { "another event space", ClapInputEvents().add (foreign.header) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NO_FATAL_FAILURE (expectFiniteOrRefused (makeNoise (2, 512, 2), c.events));

        clap_param_info info {};
        const auto* params = host.params();

        for (uint32_t i = 0; i < params->count (host.plugin); ++i)
        {
            ASSERT_TRUE (params->get_info (host.plugin, i, &info));
            const auto value = host.paramValue (info.id);
            EXPECT_TRUE (value >= info.min_value && value <= info.max_value) << info.name << " is " << value;
        }

        ASSERT_NO_FATAL_FAILURE (expectItStillProcesses());
    }
}

TEST_F (ClapHostileHost, statesOfAnyShapeAndFailingStreamsLeaveAWorkingPlugIn)
{
    const auto real = host.saveState();
    ASSERT_FALSE (real.empty());
    std::mt19937 random (20270104);

    for (int round = 0; round < 300; ++round)
    {
        std::vector<uint8_t> blob;

        if (round % 3 == 0)
        {
            blob.resize (random() % 200);
            for (auto& byte : blob)
                byte = (uint8_t) random();
        }
        else
        {
            blob = real;
            blob.resize (random() % (real.size() + 1));
            if (! blob.empty())
                blob[random() % blob.size()] ^= (uint8_t) (1u << (random() % 8));
        }

        host.loadState (blob);
    }

    // A stream that fails part way: the load says so and keeps what the plug-in had.
    const auto before = host.saveState();
    ClapMemoryIStream failing (real, 16, real.size() / 2);
    EXPECT_FALSE (host.state()->load (host.plugin, failing.stream()));
    ClapMemoryOStream full (UINT64_MAX, 10);
    EXPECT_FALSE (host.state()->save (host.plugin, full.stream())) << "a write that failed was not noticed";
    EXPECT_EQ (host.saveState(), before);
    EXPECT_FALSE (host.loadState ({}));

    ASSERT_NO_FATAL_FAILURE (expectItStillProcesses());
}

TEST_F (ClapHostileHost, callsBeforeActivationAreRefused)
{
    std::vector<float> in (64, 0.1f), out (64);
    const float* inputs[] { in.data(), in.data() };
    float* outputs[] { out.data(), out.data() };
    EXPECT_EQ (host.process (inputs, outputs, 2, 64), CLAP_PROCESS_ERROR) << "process before activate";

    bool started = true;
    host.audioThread.run ([&] { started = host.plugin->start_processing (host.plugin); });
    EXPECT_FALSE (started) << "start_processing before activate";

    host.plugin->deactivate (host.plugin); // deactivating what is not active

    // Nonsense at activation is refused, or taken in a way that still plays.
    struct Case
    {
        const char* name;
        double sampleRate;
        uint32_t minimum, maximum;
    };

    for (const auto& c : { Case { "a sample rate of 0", 0.0, 1, 512 }, Case { "a NaN sample rate", NAN, 1, 512 },
                           Case { "no frames at all", 48000.0, 0, 0 }, Case { "a minimum above the maximum", 48000.0, 512, 64 } })
    {
        SCOPED_TRACE (c.name);

        if (host.plugin->activate (host.plugin, c.sampleRate, c.minimum, c.maximum))
        {
            const auto input = makeNoise (2, 64, 4);
            juce::AudioBuffer<float> output (2, 64);
            bool startedNow = false;
            host.audioThread.run ([&] { startedNow = host.plugin->start_processing (host.plugin); });

            if (startedNow)
            {
                ASSERT_NO_FATAL_FAILURE (expectFiniteOrRefused (input, {}));
                host.audioThread.run ([&] { host.plugin->stop_processing (host.plugin); });
            }

            host.plugin->deactivate (host.plugin);
        }
    }

    ASSERT_NO_FATAL_FAILURE (expectItStillProcesses());
}

// The host's thread-check says which thread is which; a call on the wrong one is refused,
// and the plug-in goes on working on the right ones.
TEST_F (ClapHostileHost, callsOnTheWrongThreadAreRefused)
{
    bool activated = true;
    host.audioThread.run ([&] { activated = host.plugin->activate (host.plugin, 44100.0, 1, 512); });
    EXPECT_FALSE (activated) << "activate on the audio thread";

    if (activated)
        host.audioThread.run ([&] { host.plugin->deactivate (host.plugin); });

    ASSERT_TRUE (host.activate (44100.0, 1, 512));

    std::vector<float> in (512, 0.1f), out (512);
    const float* inputs[] { in.data(), in.data() };
    float* outputs[] { out.data(), out.data() };
    ClapInputEvents none;
    EXPECT_EQ (host.processOnThisThread ({ inputs, 2, outputs, 2, 512, none }), CLAP_PROCESS_ERROR) << "process on the main thread";

    bool saved = true, loaded = true;
    const auto state = host.saveState();
    host.audioThread.run ([&] {
        ClapMemoryOStream written;
        saved = host.state()->save (host.plugin, written.stream());
        ClapMemoryIStream read (state);
        loaded = host.state()->load (host.plugin, read.stream());
    });
    EXPECT_FALSE (saved) << "state saved on the audio thread";
    EXPECT_FALSE (loaded) << "state loaded on the audio thread";

    ASSERT_NO_FATAL_FAILURE (expectItStillProcesses());
}
} // namespace
