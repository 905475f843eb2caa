#pragma once

#include "engine/Lanes.h"

namespace quillfern
{
/** The level of the stereo input, for letting the playing drive the generator's speed.

    Each sample's peak, the larger of |left| and |right| with full scale and above counting
    as 1 and infinity or NaN as silence (as the processor copies its input), is followed by
    a one-pole with a 5 ms attack and a 150 ms release: a step up covers 63 % of the way in
    5 ms, a step down in 150 ms, at every sample rate. So the level follows phrases and
    notes, not single cycles of the waveform. It stays within 0..1; a level that has
    fallen below 1e-15 (-300 dB) becomes exactly 0, which keeps denormals out of the state
    and makes a decay into silence end at exactly 0.
*/
class InputLevelEnvelope
{
public:
    static constexpr double attackSeconds = 0.005;
    static constexpr double releaseSeconds = 0.150;

    /** Sets the coefficients for the rate (an unsupported rate runs as the nearest
        supported one) and silences the level.
    */
    void prepare (double sampleRate) noexcept;

    /** Silences the level; the coefficients stay. */
    void reset() noexcept { level = 0.0f; }

    /** Follows numSamples of input and writes the level after each sample into destination.
        right may be null for a mono input.
    */
    void process (const float* left, const float* right, float* destination, int numSamples) noexcept;

    float getLevel() const noexcept { return level; }

    /** Each sample's peak, the larger of its channels' (right may be null for a mono input):
        what the level follows, found four samples at a time ahead of the serial part.
    */
    static void findPeaks (const float* left, const float* right, float* destination, int numSamples) noexcept;

    /** The level after a sample of that peak, for one lane or four. */
    template <typename Lanes>
    static Lanes followed (Lanes level, Lanes peak, Lanes attack, Lanes release) noexcept
    {
        const auto coefficient = lanes::select (peak > level, attack, release);
        const auto next = (peak - level) * coefficient + level;
        return lanes::select (next < Lanes (silentLevel), Lanes (0.0f), next);
    }

    /** The envelope and its speed factor run on from peaks found ahead, one sample per
        next(), inside the generator's own loop: its serial chain then overlaps the
        generator's instead of running before it. next() gives what process() and
        speedFactor() give for the same samples.
    */
    struct Follower
    {
        static constexpr float largestFactor = 4.0f; // next() gives 1 to 4

        const float* peaks;
        float scaledFollow; // 3 x the Follow amount, as speedFactor() forms it
        float attack, release, level;

        float next() noexcept
        {
            level = followed (level, *peaks++, attack, release);
            return lanes::minimumOf (1.0f + scaledFollow * level, 4.0f); // factor < 4 ? factor : 4
        }
    };

    /** A follower from the current level over the given peaks, for a Follow above 0. */
    Follower follower (float follow, const float* peaks) const noexcept
    {
        const auto amount = follow < 1.0f ? follow : 1.0f;
        return { peaks, 3.0f * amount, attackCoefficient, releaseCoefficient, level };
    }

    /** Takes the level a follower has reached. */
    void take (const Follower& follower) noexcept { level = follower.level; }

    /** The generator's speed factor for a Follow amount (0..1) and a level: 1 + 3 x follow x
        level, so a full-scale input at full Follow runs four times as fast and silence at
        its own speed. A Follow of 0 or less (or NaN) gives exactly 1 whatever the level, so
        that multiplying the speed by it changes nothing.
    */
    static float speedFactor (float follow, float envelopeLevel) noexcept
    {
        if (! (follow > 0.0f))
            return 1.0f;

        const auto amount = follow < 1.0f ? follow : 1.0f;
        const auto factor = 1.0f + 3.0f * amount * envelopeLevel;
        return factor < 4.0f ? factor : 4.0f;
    }

    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;

private:
    static constexpr float silentLevel = 1.0e-15f;

    float level = 0.0f;
};
} // namespace quillfern
