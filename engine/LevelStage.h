#pragma once

#include "engine/FlangerStage.h"

namespace quillfern
{
/** The level stage, a whole block: the gain applied within the flanger's mix (flangerMix)
    of the filter output (in left/right, replaced by the result) and its delayed copy.
    With right null only the left channel runs.
*/
inline void applyLevel (float* left, float* right, const float* delayedLeft, const float* delayedRight,
                        const float* gains, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        left[i] = flangerMix (left[i], delayedLeft[i], gains[i]);

    if (right != nullptr)
        for (int i = 0; i < numSamples; ++i)
            right[i] = flangerMix (right[i], delayedRight[i], gains[i]);
}
} // namespace quillfern
