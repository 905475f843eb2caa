#include "engine/FilterStage.h"

namespace quillfern
{
namespace
{
constexpr auto chunkLength = lanes::chunkLength;

/** The per-sample cutoffs and coefficients of both sections do not depend on the signal,
        so a chunk's worth is found up front, four lanes at a time.
    */
void findCoefficients (float lowInverseRate, float highInverseRate, const float* positions, int count,
                       float* lowCoefficients, float* highCoefficients) noexcept
{
    lanes::forEachLane (count, [&] (int k, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        const auto position = lanes::load<Lanes> (positions + k);
        lanes::store (lowCoefficients + k, OnePoleFilter::coefficient (lowPassCutoff (position), Lanes (lowInverseRate)));
        lanes::store (highCoefficients + k, OnePoleFilter::coefficient (highPassCutoff (position), Lanes (highInverseRate)));
    });
}

/** One chunk (at most chunkLength samples) in place: the coefficients first, then
        runLoop (sample) must call sample (k) for k = 0 .. count - 1 in order, on its own or
        in a loop with other work. The sections are worked on in local copies, which keep
        their states in registers, and written back at the end.
    */
template <typename RunLoop>
void filterChunk (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* l, float* r, const float* positions, int count,
                  RunLoop&& runLoop) noexcept
{
    float lowCoefficients[chunkLength], highCoefficients[chunkLength];
    findCoefficients (lowPass.inverseSampleRate, highPass.inverseSampleRate, positions, count, lowCoefficients, highCoefficients);
    auto low = lowPass;
    auto high = highPass;

    if (r != nullptr)
    {
        runLoop ([&] (int k) {
            const auto lowOut = low.process (l[k], r[k], lowCoefficients[k]);
            const auto lowOfLow = high.process (lowOut.left, lowOut.right, highCoefficients[k]);
            l[k] = lowOut.left - lowOfLow.left;
            r[k] = lowOut.right - lowOfLow.right;
        });
    }
    else
    {
        runLoop ([&] (int k) {
            const auto lowOut = low.process (l[k], 0.0f, lowCoefficients[k]);
            l[k] = lowOut.left - high.process (lowOut.left, 0.0f, highCoefficients[k]).left;
        });
    }

    lowPass = low;
    highPass = high;
}
} // namespace

void processFilterStage (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                         const float* positions, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = numSamples - start < chunkLength ? numSamples - start : chunkLength;
        filterChunk (lowPass, highPass, left + start, right != nullptr ? right + start : nullptr, positions + start, count,
                     [count] (auto sample) {
                         for (int k = 0; k < count; ++k)
                             sample (k);
                     });
    }
}

void processFilterStageWhileGenerating (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                                        const float* positions, int count, LorenzAttractor& lorenz, float speed,
                                        const float* speedFactors, float* modulationX, float* modulationY, float* modulationZ,
                                        int numGenerated) noexcept
{
    if (numGenerated <= 0) // nothing to overlap: the last chunk of a block
    {
        processFilterStage (lowPass, highPass, left, right, positions, count);
        return;
    }

    filterChunk (lowPass, highPass, left, right, positions, count,
                 [&] (auto sample) { lorenz.generateAlongside (speed, speedFactors, modulationX, modulationY, modulationZ, numGenerated, count, sample); });
}
} // namespace quillfern
