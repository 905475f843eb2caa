#pragma once

namespace quillfern
{
/** The last stage: blends the dry input into the processed signal, dry x (1 - mix) +
    wet x mix, then applies the output gain; both glide like the depths.

    While a value sits exactly at its neutral point (mix 1, gain 1) its arithmetic is
    skipped, so those samples stay bit for bit the processed ones (even -0, infinities
    and NaN, which a multiply-add would change); while the mix sits exactly at 0 the
    dry input is copied. The glides are the depths' 4 Hz one-pole, computed on the
    distance to the target: the depths' form stalls many float steps short of it, this
    one keeps shrinking and snaps within a millionth, so the exact states come back.
*/
class MixOutputStage
{
public:
    /** Sets the smoothing coefficient; the current values are kept. */
    void prepare (double sampleRate) noexcept;

    /** Makes the next pass jump straight to its targets. */
    void reset() noexcept;

    /** Mixes dry into left/right in place and applies the gain. mix is 0..1, gain linear.
        With right null only the left channel runs. An empty block still completes a
        pending snap.
    */
    void process (const float* dryLeft, const float* dryRight, float* left, float* right,
                  float mix, float gain, int numSamples) noexcept;

private:
    struct Glide
    {
        float value = 1.0f; // both start at their neutral value: a fresh instance sounds as before
        float coefficient = 0.0f;
        bool snapPending = false;

        /** Fills numSamples values towards target; true when every one is exactly target. */
        bool fill (float target, float* destination, int numSamples, float tolerance) noexcept;
    };

    Glide mixGlide, gainGlide;
};
} // namespace quillfern
