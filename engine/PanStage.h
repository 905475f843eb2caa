#pragma once

#include "engine/StereoSample.h"

namespace quillfern
{
/** The pan stage: a negative position moves the share -q of the right channel into the
    left, a positive one the share q of the left into the right; the sum of the two
    channels is unchanged.
*/
inline StereoSample applyPan (StereoSample in, float position) noexcept
{
    auto q = position > 1.0f ? 1.0f : position;
    q = q < -1.0f ? -1.0f : q;

    if (q < 0.0f)
        return { in.left - q * in.right, in.right * (1.0f + q) };

    if (q > 0.0f)
        return { in.left * (1.0f - q), in.right + q * in.left };

    return in;
}

/** A whole block, in place, one position per sample. */
void applyPan (float* left, float* right, const float* positions, int numSamples) noexcept;
} // namespace quillfern
