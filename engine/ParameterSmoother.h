#pragma once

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

    float coefficient = 0.0f;
    float value = 0.0f;
    int running = -1; // -1 gliding, 0 snap pending
};
} // namespace quillfern
