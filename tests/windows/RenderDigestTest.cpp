#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"
#include "support/RenderCases.h"

// The same fixed renders must come out of every build, sample for sample: this test
// runs in the native build and in the Windows cross-build against the same digests.
namespace
{
using namespace quillfern;
using namespace quillfern::test;

juce::uint64 renderDigest (const RenderCase& c)
{
    auto processor = makePrepared (c.sampleRate, renderBlockSize);
    setPlain (*processor, kParameter_Speed, c.speed);
    setPlain (*processor, kParameter_Intensity, c.intensity);

    for (size_t stage = 0; stage < 5; ++stage)
    {
        setPlain (*processor, *renderSourceIDs[stage], (float) c.sources[stage]);
        setPlain (*processor, *renderDepthIDs[stage], c.depths[stage]);
    }

    const auto input = renderInput (c);
    juce::AudioBuffer<float> block (2, renderBlockSize);
    juce::MidiBuffer midi;
    auto digest = emptyRenderDigest;

    for (int start = 0; start < input.getNumSamples(); start += renderBlockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, renderBlockSize);

        processor->processBlock (block, midi);
        addToDigest (digest, block, 0, renderBlockSize);
    }

    return digest;
}

TEST (RenderDigest, fixedRendersMatchTheNativeBuildBitForBit)
{
    for (const auto& c : renderCases)
    {
        const auto digest = renderDigest (c);
        EXPECT_EQ (digest, c.digest) << c.name << ": digest 0x" << juce::String::toHexString ((juce::int64) digest);
    }
}
} // namespace
