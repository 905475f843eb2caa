#pragma once

#include "engine/Lanes.h"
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
        return coefficient (cutoffHz, inverseSampleRate);
    }

    /** 1 - (1 - cutoff / sample rate)^5, for one lane or four. */
    template <typename Lanes>
    static Lanes coefficient (Lanes cutoffHz, Lanes inverseSampleRate) noexcept
    {
        auto u = Lanes (1.0f) - cutoffHz * inverseSampleRate;

        // A cutoff above the sample rate would take the base below 0 and the coefficient
        // above 1, where the section amplifies (towards 2 just above 10 kHz) or does not
        // settle. The floor only acts below 22,050 Hz: there a cutoff at or above the
        // sample rate passes the input straight through.
        u = lanes::maximumOf (Lanes (0.0f), u); // u < 0 ? 0 : u

        const auto u2 = u * u;
        const auto u4 = u2 * u2;
        return Lanes (1.0f) - u4 * u;
    }

    /** Silences both channels. */
    void clear() noexcept
    {
        stateLeft = 0.0f;
        stateRight = 0.0f;
    }

    /** Silences both channels if either holds infinity or NaN, which otherwise would stay
        in the state for ever; a finite state is left exactly as it is.
    */
    void clearIfNotFinite() noexcept;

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
};
} // namespace quillfern
