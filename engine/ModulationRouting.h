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
} // namespace routing
} // namespace quillfern
