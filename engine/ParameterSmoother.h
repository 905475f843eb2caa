#pragma once

#include <array>

namespace quillfern
{
/** A one-pole glide towards a per-block target, filling one value per sample. */
class ParameterSmoother
{
public:
    /** Sets the coefficient of a 4 Hz one-pole; the value and the running state are kept. */
    void prepare (double sampleRate) noexcept;

    /** Makes the next pass jump straight to its target. */
    void reset() noexcept { running = 0; }

    /** Fills numSamples values gliding towards target; a pending snap completes even
        when numSamples is 0.
    */
    void process (float target, float* destination, int numSamples) noexcept;

    /** One step of a glide from current towards target. */
    static float step (float current, float target, float coefficient) noexcept { return (target - current) * coefficient + current; }
    float step (float current, float target) const noexcept { return step (current, target, coefficient); }

    /** True when a glide from the held value would run its per-sample steps; false when the
        next pass only fills (a pending snap, the value at its target, or the glide settled).
    */
    bool isGliding (float target) const noexcept { return running != 0 && value != target && ! hasSettled (value, target); }

    /** A step that leaves a non-zero value as it is leaves it so for ever: the step depends
        only on the value and the target, so the rest of the glide is that value. (The
        glide settles a little short of its target, where a step falls below half a unit
        in the last place; without this it would step to no effect for as long as the
        target stays.) Zero is left out because +0 and -0 compare equal.
    */
    bool hasSettled (float current, float target) const noexcept
    {
        return current != 0.0f && step (current, target) == current;
    }

    float coefficient = 0.0f;
    float value = 0.0f;
    int running = -1; // -1 gliding, 0 snap pending
};

/** Runs a group of smoothers over the same block: each destination gets exactly what the
    smoother's own process() gives. The glides under way share one loop, so their serial
    chains of operations overlap instead of running one after another.
*/
void processSmoothers (const std::array<ParameterSmoother*, 6>& smoothers, const std::array<float, 6>& targets,
                       const std::array<float*, 6>& destinations, int numSamples) noexcept;
} // namespace quillfern
