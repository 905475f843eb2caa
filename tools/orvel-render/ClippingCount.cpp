#include "ClippingCount.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quillfern
{
namespace
{
inline std::int32_t bitsOf (float value) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

inline float floatOf (std::int32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

void ClippingCount::add (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    // On magnitudes as bit patterns, which order like the values, so the loop vectorises
    // (signed, which SSE2 compares); a NaN lies above infinity's and is neither cut nor a peak.
    constexpr std::int32_t fullScale = 0x3f800000, infinity = 0x7f800000;
    auto peakBits = bitsOf (peak);

    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getReadPointer (channel);
        std::int32_t channelPeak = 0;
        int channelClipped = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto magnitude = bitsOf (samples[i]) & 0x7fffffff;
            const auto isNumber = magnitude <= infinity;
            channelPeak = std::max (channelPeak, isNumber ? magnitude : 0);

            // Full scale itself is written as the largest integer; only beyond it is cut.
            channelClipped += (isNumber && magnitude > fullScale) ? 1 : 0;
        }

        peakBits = std::max (peakBits, channelPeak);
        numClipped += channelClipped;
    }

    peak = floatOf (peakBits);
}

juce::String ClippingCount::describe (int bitsPerSample) const
{
    if (numClipped == 0)
        return {};

    const auto peakDb = 20.0 * std::log10 ((double) peak);
    // In tenths of a decibel, rounded up: lowering Output by this brings the peak to full scale.
    const auto lowering = std::max (0.1, std::ceil (peakDb * 10.0) / 10.0);

    return "the " + juce::String (bitsPerSample) + "-bit output clipped " + juce::String (numClipped)
        + (numClipped == 1 ? " sample" : " samples") + " (peak +" + juce::String (peakDb, 2) + " dBFS); "
        + "lower Output by " + juce::String (lowering, 1) + " dB to keep them";
}
} // namespace quillfern
