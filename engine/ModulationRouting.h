#pragma once

#include "engine/Lanes.h"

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

/** The formulas whose result depends on the depth's sign, for one lane or four; the
        choices are selects, so four lanes give the bits of four single calls.
    */
namespace formula
{
/** s^2 for a positive depth, s^2 - 1 otherwise, so the delay never goes negative. */
template <typename Lanes>
Lanes shapedForDelay (Lanes s, Lanes depth) noexcept
{
    const auto squared = s * s;
    return lanes::select (depth <= Lanes (0.0f), squared - Lanes (1.0f), squared);
}

template <typename Lanes>
Lanes pitchDelayTime (Lanes s, Lanes depth, Lanes intensity) noexcept
{
    return depth * intensity * Lanes (0.016f) * shapedForDelay (s, depth);
}

template <typename Lanes>
Lanes flangerDelayTime (Lanes s, Lanes depth, Lanes intensity) noexcept
{
    return shapedForDelay (s, depth) * (depth * intensity * Lanes (0.004f));
}

template <typename Lanes>
Lanes levelGain (Lanes s, Lanes depth, Lanes intensity) noexcept
{
    const Lanes one (1.0f);
    const auto m = (s + one) * Lanes (0.5f);
    const auto scaled = depth * intensity;
    return lanes::select (depth > Lanes (0.0f), one - scaled * m, (one - m) * scaled + one);
}

template <typename Lanes>
Lanes filterPosition (Lanes s, Lanes depth, Lanes intensity) noexcept
{
    return depth * intensity * s;
}

template <typename Lanes>
Lanes panPosition (Lanes s, Lanes depth, Lanes intensity) noexcept
{
    return (depth * intensity) * s;
}
} // namespace formula

inline float shapedForDelay (float s, float depth) noexcept { return formula::shapedForDelay (s, depth); }

/** Seconds, 0 to 0.016. */
inline float pitchDelayTime (float s, float depth, float intensity) noexcept { return formula::pitchDelayTime (s, depth, intensity); }

/** Seconds, 0 to 0.004. */
inline float flangerDelayTime (float s, float depth, float intensity) noexcept { return formula::flangerDelayTime (s, depth, intensity); }

/** 0 to 1: dips as the source rises for a positive depth, as it falls for a negative one. */
inline float levelGain (float s, float depth, float intensity) noexcept { return formula::levelGain (s, depth, intensity); }

/** -1 to 1. */
inline float filterPosition (float s, float depth, float intensity) noexcept { return formula::filterPosition (s, depth, intensity); }

/** -1 to 1. */
inline float panPosition (float s, float depth, float intensity) noexcept { return formula::panPosition (s, depth, intensity); }

/** The three generator signals of a block. */
struct Signals
{
    const float* x;
    const float* y;
    const float* z;
};

/** The signal a source choice picks; null (silence) for anything but 0, 1, 2. */
inline const float* sourceSignal (int index, Signals signals) noexcept
{
    return index == 0 ? signals.x : index == 1 ? signals.y
        : index == 2                           ? signals.z
                                               : nullptr;
}

/** A smoothed value over a block: one per sample, or, with values null, held throughout. */
struct Smoothed
{
    const float* values;
    float held;
};

/** Block forms of the amounts, four lanes at a time through the same formulas (the
    compiler does not turn their choices into vector code by itself): amounts[i] =
    amountOf (s[i], depth[i], intensity[i]) with s the signal the source index picks. The
    amounts may be written over the depths.
*/
void pitchDelayTimes (float* amounts, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept;
void filterPositions (float* amounts, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept;
void flangerDelayTimes (float* amounts, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept;
void levelGains (float* amounts, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept;
void panPositions (float* amounts, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept;

/** The same with every value per sample, the depths turned into amounts in place. */
inline void pitchDelayTimes (float* depthsInTimesOut, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    pitchDelayTimes (depthsInTimesOut, sourceIndex, signals, { depthsInTimesOut, 0.0f }, { intensity, 0.0f }, numSamples);
}

inline void flangerDelayTimes (float* depthsInTimesOut, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    flangerDelayTimes (depthsInTimesOut, sourceIndex, signals, { depthsInTimesOut, 0.0f }, { intensity, 0.0f }, numSamples);
}

inline void levelGains (float* depthsInGainsOut, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    levelGains (depthsInGainsOut, sourceIndex, signals, { depthsInGainsOut, 0.0f }, { intensity, 0.0f }, numSamples);
}
} // namespace routing
} // namespace quillfern
