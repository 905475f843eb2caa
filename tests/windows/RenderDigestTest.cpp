#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"
#include "processor/ParameterIds.h"

#include <array>
#include <cstring>

// The same fixed renders must come out of every build, sample for sample: this test
// runs in the native build and in the Windows cross-build against the same digests.
namespace
{
using namespace quillfern;
using namespace quillfern::test;

struct RenderCase
{
    const char* name;
    double sampleRate;
    float speed, intensity;
    std::array<int, 5> sources; // pitch, filter, flanger, level, pan
    std::array<float, 5> depths;
    juce::uint64 digest;
};

const juce::String* const sourceIDs[] { &kParameter_PitchSource, &kParameter_FilterSource, &kParameter_FlangerSource,
                                        &kParameter_LevelSource, &kParameter_PanSource };
const juce::String* const depthIDs[] { &kParameter_PitchDepth, &kParameter_FilterDepth, &kParameter_FlangerDepth,
                                       &kParameter_LevelDepth, &kParameter_PanDepth };

// FNV-1a over the bit patterns of every output sample, channel after channel, block by block.
void addToDigest (juce::uint64& digest, const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            juce::uint32 bits;
            const auto sample = buffer.getSample (c, i);
            std::memcpy (&bits, &sample, sizeof (bits));

            for (int byte = 0; byte < 4; ++byte)
            {
                digest ^= (bits >> (8 * byte)) & 0xffu;
                digest *= 0x100000001b3ull;
            }
        }
}

juce::uint64 renderDigest (const RenderCase& c)
{
    constexpr int blockSize = 512;
    auto processor = makePrepared (c.sampleRate, blockSize);
    setPlain (*processor, kParameter_Speed, c.speed);
    setPlain (*processor, kParameter_Intensity, c.intensity);

    for (size_t stage = 0; stage < 5; ++stage)
    {
        setPlain (*processor, *sourceIDs[stage], (float) c.sources[stage]);
        setPlain (*processor, *depthIDs[stage], c.depths[stage]);
    }

    const auto numBlocks = (int) (3.0 * c.sampleRate) / blockSize;
    const auto input = makeNoise (2, numBlocks * blockSize, 20251221);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    juce::uint64 digest = 0xcbf29ce484222325ull;

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, b * blockSize, blockSize);

        processor->processBlock (block, midi);
        addToDigest (digest, block);
    }

    return digest;
}

// Digests of the native (Linux x86-64) build's renders.
const RenderCase renderCases[] {
    { "defaults at 44.1 kHz", 44100.0, 1.0f, 100.0f, { 0, 1, 2, 1, 0 }, { 0.0f, 0.0f, 0.0f, 100.0f, 100.0f }, 0x52f69e3138905328ull },
    { "every stage modulated at 48 kHz", 48000.0, 3.0f, 80.0f, { 0, 1, 2, 1, 0 }, { 60.0f, -45.0f, 70.0f, -80.0f, 50.0f }, 0x3de0719350603483ull },
    { "fast and shared source at 96 kHz", 96000.0, 9.5f, 100.0f, { 2, 2, 0, 1, 1 }, { -100.0f, 100.0f, -30.0f, 100.0f, -100.0f }, 0xb67b5be45280e801ull },
    { "slow and shallow at 44.1 kHz", 44100.0, 0.1f, 25.0f, { 1, 0, 1, 2, 2 }, { 20.0f, 90.0f, 100.0f, 40.0f, -60.0f }, 0x9fcbefbf6f10cab1ull },
};

TEST (RenderDigest, fixedRendersMatchTheNativeBuildBitForBit)
{
    for (const auto& c : renderCases)
    {
        const auto digest = renderDigest (c);
        EXPECT_EQ (digest, c.digest) << c.name << ": digest 0x" << juce::String::toHexString ((juce::int64) digest);
    }
}
} // namespace
