#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/ParameterIds.h"
#include "support/TestSignals.h"

#include <array>
#include <cstring>

namespace quillfern::test
{
/** A fixed render whose digest every build and every plug-in format must reproduce: noise
    through the plug-in in blocks of renderBlockSize, these settings (plain values) made
    after the plug-in is prepared and before the first block.
*/
struct RenderCase
{
    const char* name;
    double sampleRate;
    float speed, intensity;
    std::array<int, 5> sources; // pitch, filter, flanger, level, pan
    std::array<float, 5> depths;
    juce::uint64 digest;
};

inline constexpr int renderBlockSize = 512;

inline const juce::String* const renderSourceIDs[] { &kParameter_PitchSource, &kParameter_FilterSource, &kParameter_FlangerSource,
                                                     &kParameter_LevelSource, &kParameter_PanSource };
inline const juce::String* const renderDepthIDs[] { &kParameter_PitchDepth, &kParameter_FilterDepth, &kParameter_FlangerDepth,
                                                    &kParameter_LevelDepth, &kParameter_PanDepth };

/** Digests of the native (Linux x86-64) build's renders. */
inline const RenderCase renderCases[] {
    { "defaults at 44.1 kHz", 44100.0, 1.0f, 100.0f, { 0, 1, 2, 1, 0 }, { 0.0f, 0.0f, 0.0f, 100.0f, 100.0f }, 0x52f69e3138905328ull },
    { "every stage modulated at 48 kHz", 48000.0, 3.0f, 80.0f, { 0, 1, 2, 1, 0 }, { 60.0f, -45.0f, 70.0f, -80.0f, 50.0f }, 0x3de0719350603483ull },
    { "fast and shared source at 96 kHz", 96000.0, 9.5f, 100.0f, { 2, 2, 0, 1, 1 }, { -100.0f, 100.0f, -30.0f, 100.0f, -100.0f }, 0xb67b5be45280e801ull },
    { "slow and shallow at 44.1 kHz", 44100.0, 0.1f, 25.0f, { 1, 0, 1, 2, 2 }, { 20.0f, 90.0f, 100.0f, 40.0f, -60.0f }, 0x9fcbefbf6f10cab1ull },
};

/** Three seconds of whole blocks of the case's noise. */
inline juce::AudioBuffer<float> renderInput (const RenderCase& c)
{
    const auto numBlocks = (int) (3.0 * c.sampleRate) / renderBlockSize;
    return makeNoise (2, numBlocks * renderBlockSize, 20251221);
}

inline constexpr juce::uint64 emptyRenderDigest = 0xcbf29ce484222325ull;

/** FNV-1a over the bit patterns of every output sample of one block, channel after channel. */
inline void addToDigest (juce::uint64& digest, const juce::AudioBuffer<float>& buffer, int start, int length)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = start; i < start + length; ++i)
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

/** The digest of a whole render, block by block as the render made it. */
inline juce::uint64 renderDigestOf (const juce::AudioBuffer<float>& output)
{
    auto digest = emptyRenderDigest;

    for (int start = 0; start + renderBlockSize <= output.getNumSamples(); start += renderBlockSize)
        addToDigest (digest, output, start, renderBlockSize);

    return digest;
}
} // namespace quillfern::test
