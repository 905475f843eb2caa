#pragma once

#include "engine/Lanes.h"
#include "engine/StereoSample.h"

namespace quillfern
{
/** The pan stage: a negative position moves the share -q of the right channel into the
    left, a positive one the share q of the left into the right; the sum of the two
    channels is unchanged. For one lane or four: the side follows the sign of a chaotic
    signal, so both sides are computed and one is picked per lane.
*/
template <typename Lanes>
void applyPan (Lanes& left, Lanes& right, Lanes position) noexcept
{
    const Lanes one (1.0f), minusOne (-1.0f), zero (0.0f);
    auto q = lanes::minimumOf (one, position); // position > 1 ? 1 : position
    q = lanes::maximumOf (minusOne, q);        // q < -1 ? -1 : q

    const auto l = left;
    const auto r = right;
    const auto towardsLeft = q < zero;
    const auto towardsRight = q > zero;

    left = lanes::select (towardsLeft, l - q * r, lanes::select (towardsRight, l * (one - q), l));
    right = lanes::select (towardsLeft, r * (one + q), lanes::select (towardsRight, r + q * l, r));
}

inline StereoSample applyPan (StereoSample in, float position) noexcept
{
    applyPan (in.left, in.right, position);
    return in;
}

/** A whole block, in place, one position per sample. */
void applyPan (float* left, float* right, const float* positions, int numSamples) noexcept;
} // namespace quillfern
