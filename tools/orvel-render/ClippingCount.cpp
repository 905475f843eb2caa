#include "ClippingCount.h"

#include <algorithm>
#include <cmath>

namespace quillfern
{
void ClippingCount::add (const juce::AudioBuffer<float>& block, int numSamples) noexcept
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
    {
        const auto* samples = block.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto magnitude = std::abs (samples[i]);
            peak = std::max (peak, magnitude);

            // Full scale itself is written as the largest integer; only beyond it is cut.
            if (magnitude > 1.0f)
                ++numClipped;
        }
    }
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
