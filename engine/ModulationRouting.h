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

namespace detail
{
/** Runs a formula over the block, Wide's width of samples at a time where it can; a source
    index outside 0..2 feeds zeros. A held depth or Intensity is one value in every lane,
    which the loop keeps in a register instead of reading per sample.
*/
template <typename Wide, typename Formula>
void amountsOf (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples,
                Formula formula) noexcept
{
    const auto* source = sourceSignal (sourceIndex, signals);

    const auto run = [=] (auto depthAt, auto intensityAt) {
        lanes::forEachLane<Wide> (numSamples, [=] (int i, auto tag) {
            using Lanes = typename decltype (tag)::Type;
            const auto s = source != nullptr ? lanes::load<Lanes> (source + i) : Lanes (0.0f);
            lanes::store (out + i, formula (s, depthAt (i, tag), intensityAt (i, tag)));
        });
    };

    const auto perSample = [] (const float* values) {
        return [values] (int i, auto tag) { return lanes::load<typename decltype (tag)::Type> (values + i); };
    };
    const auto held = [] (float value) {
        return [value] (int, auto tag) { return typename decltype (tag)::Type (value); };
    };

    if (depth.values != nullptr && intensity.values != nullptr)
        run (perSample (depth.values), perSample (intensity.values));
    else if (depth.values != nullptr)
        run (perSample (depth.values), held (intensity.held));
    else if (intensity.values != nullptr)
        run (held (depth.held), perSample (intensity.values));
    else
        run (held (depth.held), held (intensity.held));
}

#if QUILLFERN_LANES_AVX
template <typename Formula>
QUILLFERN_AVX_COPY void amountsAvx (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples,
                                    Formula formula) noexcept
{
    amountsOf<lanes::Avx8> (out, sourceIndex, signals, depth, intensity, numSamples, formula);
}
#endif

// In the header so that a caller's own AVX copy takes the loops inline: at a chunk of 64
// samples the calls cost as much as the arithmetic.
template <typename Formula>
void amounts (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples, Formula formula) noexcept
{
#if QUILLFERN_LANES_AVX
    if (lanes::processorHasAvx)
    {
        amountsAvx (out, sourceIndex, signals, depth, intensity, numSamples, formula);
        return;
    }
#endif

    amountsOf<lanes::Float4> (out, sourceIndex, signals, depth, intensity, numSamples, formula);
}
} // namespace detail

/** Block forms of the amounts, four lanes at a time through the same formulas (the
    compiler does not turn their choices into vector code by itself): amounts[i] =
    amountOf (s[i], depth[i], intensity[i]) with s the signal the source index picks. The
    amounts may be written over the depths.
*/
inline void pitchDelayTimes (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    detail::amounts (out, sourceIndex, signals, depth, intensity, numSamples,
                     [] (auto s, auto d, auto in) { return formula::pitchDelayTime (s, d, in); });
}

inline void filterPositions (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    detail::amounts (out, sourceIndex, signals, depth, intensity, numSamples,
                     [] (auto s, auto d, auto in) { return formula::filterPosition (s, d, in); });
}

inline void flangerDelayTimes (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    detail::amounts (out, sourceIndex, signals, depth, intensity, numSamples,
                     [] (auto s, auto d, auto in) { return formula::flangerDelayTime (s, d, in); });
}

inline void levelGains (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    detail::amounts (out, sourceIndex, signals, depth, intensity, numSamples,
                     [] (auto s, auto d, auto in) { return formula::levelGain (s, d, in); });
}

inline void panPositions (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    detail::amounts (out, sourceIndex, signals, depth, intensity, numSamples,
                     [] (auto s, auto d, auto in) { return formula::panPosition (s, d, in); });
}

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
