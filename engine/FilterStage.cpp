#include "engine/FilterStage.h"

namespace quillfern
{
namespace
{
    /** The per-sample cutoffs and coefficients of both sections do not depend on the signal,
        so a chunk's worth is found up front, four lanes at a time.
    */
    void findCoefficients (const OnePoleFilter& lowPass, const OnePoleFilter& highPass, const float* positions, int count,
                           float* lowCoefficients, float* highCoefficients) noexcept
    {
        lanes::forEachLane (count, [&] (int k, auto tag)
                            {
                                using Lanes = typename decltype (tag)::Type;
                                const auto position = lanes::load<Lanes> (positions + k);
                                lanes::store (lowCoefficients + k, OnePoleFilter::coefficient (lowPassCutoff (position), Lanes (lowPass.inverseSampleRate)));
                                lanes::store (highCoefficients + k, OnePoleFilter::coefficient (highPassCutoff (position), Lanes (highPass.inverseSampleRate)));
                            });
    }
} // namespace

void processFilterStage (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                         const float* positions, int numSamples) noexcept
{
    // Local copies keep the four states in registers; written back at the end.
    auto low = lowPass;
    auto high = highPass;
    constexpr auto chunkLength = lanes::chunkLength;
    float lowCoefficients[chunkLength], highCoefficients[chunkLength];

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = numSamples - start < chunkLength ? numSamples - start : chunkLength;
        findCoefficients (low, high, positions + start, count, lowCoefficients, highCoefficients);
        auto* l = left + start;

        if (right != nullptr)
        {
            auto* r = right + start;

            for (int k = 0; k < count; ++k)
            {
                const auto lowOut = low.process (l[k], r[k], lowCoefficients[k]);
                const auto lowOfLow = high.process (lowOut.left, lowOut.right, highCoefficients[k]);
                l[k] = lowOut.left - lowOfLow.left;
                r[k] = lowOut.right - lowOfLow.right;
            }
        }
        else
        {
            for (int k = 0; k < count; ++k)
            {
                const auto lowOut = low.process (l[k], 0.0f, lowCoefficients[k]);
                l[k] = lowOut.left - high.process (lowOut.left, 0.0f, highCoefficients[k]).left;
            }
        }
    }

    lowPass = low;
    highPass = high;
}
} // namespace quillfern
