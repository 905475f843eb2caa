#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace quillfern
{
/** A 4 Hz one-pole glide towards a per-block target, filling one value per sample. Two
    forms of the same glide: process() steps the value itself (the depths), fillLanding()
    steps the distance to the target and lands on it exactly (mix and output gain).
*/
class ParameterSmoother
{
public:
    ParameterSmoother() = default;

    /** Starts gliding from initialValue rather than from 0. */
    explicit ParameterSmoother (float initialValue) noexcept : value (initialValue) {}

    /** The per-sample coefficient of a 4 Hz one-pole at sampleRate. */
    static float coefficientFor (double sampleRate) noexcept;

    /** Sets the coefficient for sampleRate; the value and the running state are kept. */
    void prepare (double sampleRate) noexcept { coefficient = coefficientFor (sampleRate); }

    /** Makes the next pass jump straight to its target. */
    void reset() noexcept { running = 0; }

    /** Fills numSamples values gliding towards target; a pending snap completes even
        when numSamples is 0. A destination may be null when the glide is not under way
        (isGliding() false): every value would be the one the smoother then holds.
    */
    void process (float target, float* destination, int numSamples) noexcept;

    /** The glide computed on the distance to the target: where process() stalls many
        float steps short of it, this one keeps shrinking and snaps to the target once
        the distance is within tolerance, so the exact target comes back. A pending snap
        completes as in process(). True when every value filled is exactly target.
    */
    bool fillLanding (float target, float* destination, int numSamples, float tolerance) noexcept;

    /** fillLanding()'s start: completes a pending snap; true when the value is then exactly
        target, so that every value it would fill is target.
    */
    bool landedOn (float target) noexcept
    {
        completeSnap (target);
        return value == target;
    }

    /** All that process() does while the glide is not under way (isGliding() false) and
        nothing is filled: a pending snap completes.
    */
    void completeSnap (float target) noexcept
    {
        if (running == 0)
        {
            running = -1;
            value = target;
        }
    }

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
    chains of operations overlap instead of running one after another. A null destination
    says that its smoother is not gliding (isGliding() false), which then needs no check.
*/
template <std::size_t count>
void processSmoothers (const std::array<ParameterSmoother*, count>& smoothers, const std::array<float, count>& targets,
                       const std::array<float*, count>& destinations, int numSamples) noexcept
{
    std::array<bool, count> gliding {};
    int glidingCount = 0;

    for (std::size_t j = 0; j < count; ++j)
    {
        gliding[j] = destinations[j] != nullptr && smoothers[j]->isGliding (targets[j]);
        glidingCount += gliding[j] ? 1 : 0;
    }

    // Fills, and a lone glide, need no company; nothing to fill is only a snap to complete.
    for (std::size_t j = 0; j < count; ++j)
    {
        if (destinations[j] == nullptr)
            smoothers[j]->completeSnap (targets[j]);
        else if (! gliding[j] || glidingCount == 1)
            smoothers[j]->process (targets[j], destinations[j], numSamples);
    }

    if (glidingCount < 2)
        return;

    // Every lane steps; a lane that is not gliding writes into scratch. A glide that settles
    // part-way steps on to no effect, which is what its own loop would write.
    constexpr int chunkLength = 64;
    float scratch[chunkLength];
    float current[count], target[count], coefficient[count];

    for (std::size_t j = 0; j < count; ++j)
    {
        current[j] = smoothers[j]->value;
        target[j] = targets[j];
        coefficient[j] = smoothers[j]->coefficient;
    }

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto n = std::min (chunkLength, numSamples - start);
        float* out[count];

        for (std::size_t j = 0; j < count; ++j)
            out[j] = gliding[j] ? destinations[j] + start : scratch;

        for (int i = 0; i < n; ++i)
        {
            for (std::size_t j = 0; j < count; ++j)
            {
                current[j] = ParameterSmoother::step (current[j], target[j], coefficient[j]);
                out[j][i] = current[j];
            }
        }
    }

    for (std::size_t j = 0; j < count; ++j)
        if (gliding[j])
            smoothers[j]->value = current[j];
}
} // namespace quillfern
