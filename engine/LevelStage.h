#pragma once

#include "engine/StereoSample.h"

namespace quillfern
{
/** The level stage: scales the flanger's dry-plus-delayed sums by the gain and by one
    half, which completes the flanger's equal mix.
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
} // namespace quillfern
