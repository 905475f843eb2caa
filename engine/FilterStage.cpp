#include "engine/FilterStage.h"

namespace quillfern
{
void processFilterStage (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                         const float* positions, int numSamples) noexcept
{
    // Local copies keep the four states in registers; written back at the end.
    auto low = lowPass;
    auto high = highPass;

    if (right != nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto out = processFilterStage (low, high, { left[i], right[i] }, positions[i]);
            left[i] = out.left;
            right[i] = out.right;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            left[i] = processFilterStage (low, high, { left[i], 0.0f }, positions[i]).left;
    }

    lowPass = low;
    highPass = high;
}
} // namespace quillfern
