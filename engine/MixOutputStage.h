#pragma once

#include "engine/ParameterSmoother.h"

namespace quillfern
{
/** The last stage: blends the dry input into the processed signal, dry x (1 - mix) +
    wet x mix, then applies the output gain; both glide like the depths.

    While a value sits exactly at its neutral point (mix 1, gain 1) its arithmetic is
    skipped, so those samples stay bit for bit the processed ones (even -0, infinities
    and NaN, which a multiply-add would change); while the mix sits exactly at 0 the
    dry input is copied. The glides are the depths' smoother in its landing form
    (ParameterSmoother::fillLanding), which snaps within a millionth, so the exact
    states come back.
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
    // Both start at their neutral value (mix 1, gain 1), so a fresh instance does not glide in.
    ParameterSmoother mixGlide { 1.0f }, gainGlide { 1.0f };
};
} // namespace quillfern
