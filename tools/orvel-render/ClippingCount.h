#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quillfern
{
/** Counts the samples an integer output format cannot hold (beyond full scale, which it
    clips) and the largest magnitude seen.
*/
class ClippingCount
{
public:
    void add (const juce::AudioBuffer<float>& block, int numSamples) noexcept;

    juce::int64 getNumClipped() const noexcept { return numClipped; }
    float getPeak() const noexcept { return peak; }

    /** "" when nothing clipped; otherwise one line that says how many samples and the peak,
        e.g. "the 16-bit output clipped 120 samples (peak +4.21 dBFS); lower Output by 4.3 dB to keep them".
    */
    juce::String describe (int bitsPerSample) const;

private:
    juce::int64 numClipped = 0;
    float peak = 0.0f;
};
} // namespace quillfern
