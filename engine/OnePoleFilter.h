#pragma once

#include "engine/StereoSample.h"

namespace quillfern
{
/** A stereo one-pole low-pass section whose coefficient is recomputed per sample
    from a cutoff, with the polynomial law 1 - (1 - cutoff / sample rate)^5 in place
    of an exponential.
*/
class OnePoleFilter
{
public:
    /** Sets the sample rate and silences both channels. */
    void prepare (double sampleRate) noexcept;

    float coefficientFor (float cutoffHz) const noexcept
    {
        auto u = 1.0f - cutoffHz * inverseSampleRate;

        // Only ever active at 10 kHz and below, where a cutoff of twice the sample rate
        // would push the coefficient to 2 or more and the section would not settle.
        u = u < lowestBase ? lowestBase : u;

        const auto u2 = u * u;
        const auto u4 = u2 * u2;
        return 1.0f - u4 * u;
    }

    /** Moves both channel states towards the input; returns the new states. */
    StereoSample process (float inLeft, float inRight, float coefficient) noexcept
    {
        stateLeft = (inLeft - stateLeft) * coefficient + stateLeft;
        stateRight = (inRight - stateRight) * coefficient + stateRight;
        return { stateLeft, stateRight };
    }

    float inverseSampleRate = 0.0f;
    float stateLeft = 0.0f;
    float stateRight = 0.0f;

    /** Floor of the polynomial's base: 0 at sample rates of 10 kHz and below, which keeps
        every coefficient within 0..1 (a cutoff at or above the sample rate then passes
        the input straight through); -1 above, where the base never gets that low.
    */
    float lowestBase = -1.0f;
};
} // namespace quillfern
