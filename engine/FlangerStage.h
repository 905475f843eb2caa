#pragma once

#include "engine/StereoDelayLine.h"
#include "engine/StereoSample.h"

namespace quillfern
{
/** The flanger stage: the filter output and a copy of it delayed by up to 4 ms, mixed in
    equal parts. The gain of the stage after it (the level's) is taken in the same product,
    (dry + delayed) x (gain x 0.5), which keeps the chain to one rounding there; a gain of
    1 gives the plain equal mix.
*/
inline float flangerMix (float dry, float delayed, float gain) noexcept
{
    return (dry + delayed) * (gain * 0.5f);
}

inline StereoSample flangerMix (StereoSample dry, StereoSample delayed, float gain) noexcept
{
    return { flangerMix (dry.left, delayed.left, gain), flangerMix (dry.right, delayed.right, gain) };
}

/** A whole block: the delayed copy of left/right into delayedLeft/delayedRight, one delay
    time in seconds per sample. With right null only the left channel runs.
*/
inline void processFlangerStage (StereoDelayLine& delay, const float* left, const float* right,
                                 float* delayedLeft, float* delayedRight, const float* delaySeconds, int numSamples) noexcept
{
    delay.process (left, right, delayedLeft, delayedRight, delaySeconds, numSamples);
}
} // namespace quillfern
