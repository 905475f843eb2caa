#pragma once

#include "engine/StereoDelayLine.h"
#include "engine/StereoSample.h"

namespace quillfern
{
/** The flanger stage: the filter output and a copy of it delayed by up to 4 ms, mixed in
    equal parts. The delayed copy and the sum of the two are formed here; the mix's half
    is taken with the level stage's gain in one product (applyLevel), which keeps the
    block to one rounding there.
*/
inline float flangerSum (float dry, float delayed) noexcept
{
    return dry + delayed;
}

inline StereoSample flangerSum (StereoSample dry, StereoSample delayed) noexcept
{
    return { flangerSum (dry.left, delayed.left), flangerSum (dry.right, delayed.right) };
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
