#pragma once

#include "engine/FlangerStage.h"
#include "engine/StereoSample.h"

namespace quillfern
{
/** The level stage: scales the flanger's sums (flangerSum) by the gain and by one half,
    which completes the flanger's equal mix.
*/
inline StereoSample applyLevel (StereoSample sums, float gain) noexcept
{
    const auto scale = gain * 0.5f;
    return { sums.left * scale, sums.right * scale };
}

/** The mono form: only the left sum exists. */
inline float applyLevel (float sum, float gain) noexcept
{
    return sum * (gain * 0.5f);
}

/** A whole block: the filter output (in left/right, replaced by the result) plus its
    flanger-delayed copy, times gain x 0.5. With right null only the left channel runs.
*/
inline void applyLevel (float* left, float* right, const float* delayedLeft, const float* delayedRight,
                        const float* gains, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        left[i] = applyLevel (flangerSum (left[i], delayedLeft[i]), gains[i]);

    if (right != nullptr)
        for (int i = 0; i < numSamples; ++i)
            right[i] = applyLevel (flangerSum (right[i], delayedRight[i]), gains[i]);
}
} // namespace quillfern
