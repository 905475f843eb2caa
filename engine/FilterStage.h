#pragma once

#include "engine/OnePoleFilter.h"

namespace quillfern
{
/** The filter stage: a low-pass closing from 20000 Hz to 20 Hz as the position goes from
    0 to -1, followed by a high-pass (the low-pass output minus a one-pole of it) opening
    from 20 Hz to 2000 Hz as the position goes from 0 to 1.
*/
inline StereoSample processFilterStage (OnePoleFilter& lowPass, OnePoleFilter& highPass, StereoSample input, float position) noexcept
{
    const auto a = position;
    const auto open = 1.0f + a;
    const auto lowPassCutoff = a > 0.0f ? 20000.0f : 20.0f + 19980.0f * ((open * open) * open);
    const auto b = a > 0.0f ? a : 0.0f;
    const auto highPassCutoff = 20.0f + 1980.0f * (b * b);

    const auto low = lowPass.process (input.left, input.right, lowPass.coefficientFor (lowPassCutoff));
    const auto lowOfLow = highPass.process (low.left, low.right, highPass.coefficientFor (highPassCutoff));

    return { low.left - lowOfLow.left, low.right - lowOfLow.right };
}
} // namespace quillfern
