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

namespace detail
{
template <typename Wide>
void panBlock (float* left, float* right, const float* positions, int numSamples) noexcept
{
    lanes::forEachLane<Wide> (numSamples, [=] (int i, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        auto l = lanes::load<Lanes> (left + i);
        auto r = lanes::load<Lanes> (right + i);
        applyPan (l, r, lanes::load<Lanes> (positions + i));
        lanes::store (left + i, l);
        lanes::store (right + i, r);
    });
}

#if QUILLFERN_LANES_AVX
QUILLFERN_AVX_COPY inline void panBlockAvx (float* left, float* right, const float* positions, int numSamples) noexcept
{
    panBlock<lanes::Avx8> (left, right, positions, numSamples);
}
#endif
} // namespace detail

/** A whole block, in place, one position per sample. In the header so that a caller's own
    AVX copy takes the loop inline.
*/
inline void applyPan (float* left, float* right, const float* positions, int numSamples) noexcept
{
#if QUILLFERN_LANES_AVX
    if (lanes::processorHasAvx)
    {
        detail::panBlockAvx (left, right, positions, numSamples);
        return;
    }
#endif

    detail::panBlock<lanes::Float4> (left, right, positions, numSamples);
}
} // namespace quillfern
