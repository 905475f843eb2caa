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

    /** One step of the glide from current towards target. */
    float step (float current, float target) const noexcept { return (target - current) * coefficient + current; }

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

/** The glides of a group of six smoothers over one block, a sample at a time, so that a
    loop can step them alongside other work: the glides' serial chains then overlap with it
    and with each other. Construction completes the pass of every smoother that does not
    glide (its fill); step (k) writes sample k of every glide, k from 0 up in order; finish()
    keeps the glides' values. Together: exactly what each smoother's own process() gives.
*/
class SmootherGlides
{
public:
    static constexpr int count = 6;

    /** discard takes the steps of the smoothers that do not glide. It lies outside this
        object so that the compiler can tell the steps' stores from the glides' state.
    */
    SmootherGlides (const std::array<ParameterSmoother*, count>& smoothers, const std::array<float, count>& targets,
                    const std::array<float*, count>& destinations, int numSamples, float& discard) noexcept;

    /** False when no smoother glides: then step() need not run. */
    bool any() const noexcept { return gliding; }

    void step (int k) noexcept
    {
        // Every lane steps; a lane that does not glide writes into the discard (its mask is 0).
        // A glide that settles part-way steps on to no effect, which is what its own loop
        // would write.
        for (int j = 0; j < count; ++j)
        {
            current[j] = (target[j] - current[j]) * coefficient[j] + current[j];
            out[j][k & mask[j]] = current[j];
        }
    }

    void finish() noexcept;

private:
    std::array<ParameterSmoother*, count> group;
    float current[count], target[count], coefficient[count];
    float* out[count];
    int mask[count];
    bool gliding = false;
};

/** Runs a group of smoothers over the same block: each destination gets exactly what the
    smoother's own process() gives. The glides under way share one loop, so their serial
    chains overlap instead of running one after another.
*/
void processSmoothers (const std::array<ParameterSmoother*, 6>& smoothers, const std::array<float, 6>& targets,
                       const std::array<float*, 6>& destinations, int numSamples) noexcept;
} // namespace quillfern
