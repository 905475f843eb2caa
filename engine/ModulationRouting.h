#pragma once

namespace quillfern
{
/** Per-sample modulation amounts of the five stages, from a source value s (-1..1), the
    stage's smoothed depth d (-1..1) and the smoothed Intensity (0..1). Products are
    formed in the order written; the build keeps them unfused.
*/
namespace routing
{
    /** Source choice 0, 1, 2 picks X, Y, Z; anything else is silence. */
    inline float selectSource (int index, float x, float y, float z) noexcept
    {
        switch (index)
        {
            case 0: return x;
            case 1: return y;
            case 2: return z;
            default: return 0.0f;
        }
    }

    /** s^2 for a positive depth, s^2 - 1 otherwise, so the delay never goes negative. */
    inline float shapedForDelay (float s, float depth) noexcept
    {
        return depth <= 0.0f ? s * s - 1.0f : s * s;
    }

    /** Seconds, 0 to 0.016. */
    inline float pitchDelayTime (float s, float depth, float intensity) noexcept
    {
        return depth * intensity * 0.016f * shapedForDelay (s, depth);
    }

    /** -1 to 1. */
    inline float filterPosition (float s, float depth, float intensity) noexcept
    {
        return depth * intensity * s;
    }

    /** Seconds, 0 to 0.004. */
    inline float flangerDelayTime (float s, float depth, float intensity) noexcept
    {
        return shapedForDelay (s, depth) * (depth * intensity * 0.004f);
    }

    /** 0 to 1: dips as the source rises for a positive depth, as it falls for a negative one. */
    inline float levelGain (float s, float depth, float intensity) noexcept
    {
        const auto m = (s + 1.0f) * 0.5f;
        return depth > 0.0f ? 1.0f - (depth * intensity) * m
                            : (1.0f - m) * (depth * intensity) + 1.0f;
    }

    /** -1 to 1. */
    inline float panPosition (float s, float depth, float intensity) noexcept
    {
        return (depth * intensity) * s;
    }

    /** The three generator signals of a block. */
    struct Signals
    {
        const float* x;
        const float* y;
        const float* z;
    };

    /** Turns a block of smoothed depths into the stage's amounts, in place: amount[i] =
        amountOf (s[i], depth[i], intensity[i]) with s the signal the source index picks.
    */
    template <typename AmountFunction>
    void depthsToAmounts (float* depthsInAmountsOut, int sourceIndex, Signals signals, const float* intensity,
                          int numSamples, AmountFunction amountOf) noexcept
    {
        // The choice holds for the whole block, so it is taken once and each loop stays branch-free.
        const float* source = sourceIndex == 0 ? signals.x : sourceIndex == 1 ? signals.y : sourceIndex == 2 ? signals.z : nullptr;
        auto* d = depthsInAmountsOut;

        if (source != nullptr)
            for (int i = 0; i < numSamples; ++i)
                d[i] = amountOf (source[i], d[i], intensity[i]);
        else
            for (int i = 0; i < numSamples; ++i)
                d[i] = amountOf (0.0f, d[i], intensity[i]);
    }

    /** Block forms of the three amounts whose formula depends on the depth's sign, four
        lanes at a time with the scalar functions' operations and choices (the compiler
        does not turn those choices into vector code by itself). In place, as above.
    */
    void pitchDelayTimes (float* depthsInTimesOut, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept;
    void flangerDelayTimes (float* depthsInTimesOut, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept;
    void levelGains (float* depthsInGainsOut, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept;
} // namespace routing
} // namespace quillfern
