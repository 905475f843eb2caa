#pragma once

#include "engine/InputLevelEnvelope.h"
#include "engine/Lanes.h"
#include "engine/LorenzAttractor.h"
#include "engine/OnePoleFilter.h"

namespace quillfern
{
namespace filterLaw
{
constexpr float lowestCutoff = 20.0f;         // Hz: the low-pass fully closed, the high-pass fully open at the bottom
constexpr float lowPassOpenCutoff = 20000.0f; // Hz: the low-pass at position 0 and above
constexpr float highPassTopCutoff = 2000.0f;  // Hz: the high-pass at position 1
} // namespace filterLaw

/** 20000 Hz for positive positions, else 20 + 19980 (1 + a)^3: 20 Hz at -1, 20000 Hz at 0. */
template <typename Lanes>
Lanes lowPassCutoff (Lanes position) noexcept
{
    using namespace filterLaw;
    const auto open = Lanes (1.0f) + position;
    return lanes::select (position > Lanes (0.0f),
                          Lanes (lowPassOpenCutoff),
                          Lanes (lowestCutoff) + Lanes (lowPassOpenCutoff - lowestCutoff) * ((open * open) * open));
}

/** 20 + 1980 b^2 with b the positive part of the position: 20 Hz up to 0, 2000 Hz at 1. */
template <typename Lanes>
Lanes highPassCutoff (Lanes position) noexcept
{
    using namespace filterLaw;
    const auto b = lanes::maximumOf (position, Lanes (0.0f)); // position > 0 ? position : 0
    return Lanes (lowestCutoff) + Lanes (highPassTopCutoff - lowestCutoff) * (b * b);
}

/** The filter stage: a low-pass closing from 20000 Hz to 20 Hz as the position goes from
    0 to -1, followed by a high-pass (the low-pass output minus a one-pole of it) opening
    from 20 Hz to 2000 Hz as the position goes from 0 to 1.
*/
inline StereoSample processFilterStage (OnePoleFilter& lowPass, OnePoleFilter& highPass, StereoSample input, float position) noexcept
{
    const auto low = lowPass.process (input.left, input.right, lowPass.coefficientFor (lowPassCutoff (position)));
    const auto lowOfLow = highPass.process (low.left, low.right, highPass.coefficientFor (highPassCutoff (position)));

    return { low.left - lowOfLow.left, low.right - lowOfLow.right };
}

/** The same for a whole block, in place, one position per sample; with right null only
    the left channel is filtered (mono).
*/
void processFilterStage (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                         const float* positions, int numSamples) noexcept;

/** The same for one chunk of a block (at most lanes::chunkLength samples), in the same loop
    as the generator's next numGenerated samples: the filter's recurrence and the generator's
    overlap instead of running one after the other. Gives exactly what processFilterStage and
    then lorenz.generate give (with follow, null for none, the speed factors it gives in turn).
*/
void processFilterStageWhileGenerating (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                                        const float* positions, int count, LorenzAttractor& lorenz, float speed,
                                        InputLevelEnvelope::Follower* follow, float* modulationX, float* modulationY,
                                        float* modulationZ, int numGenerated) noexcept;
} // namespace quillfern
