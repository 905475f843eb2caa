#pragma once

namespace quillfern
{
/** The chaotic generator: a Lorenz system advanced by one explicit Euler step per
    sample (several equal ones at sample rates far below audio), its coordinates scaled
    into three control signals in -1..1.
*/
class LorenzAttractor
{
public:
    /** Restarts the system at (1, -1, 25) and sets the step for the sample rate. */
    void prepare (double sampleRate) noexcept;

    /** Advances the system by numSamples steps at the given Speed and writes the three
        control signals of every step.
    */
    void generate (float speed, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept;

    /** The longest Euler step taken at once, in the system's time units. Explicit Euler
        leaves the attractor and runs off to infinity from steps of about 0.025; at the
        highest Speed (10) the step is half of this bound at 8 kHz, so real sample rates
        take one step per sample. Longer steps are split into equal sub-steps.
    */
    static constexpr float maximumStep = 0.0025f;

    /** Moves the system to a position without a step (a restart or a locate). */
    void setPosition (float newX, float newY, float newZ) noexcept;

    /** Writes the control signals of the current position numSamples times without
        advancing: the generator waiting for a song's start.
    */
    void hold (float* modulationX, float* modulationY, float* modulationZ, int numSamples) const noexcept;

    float x = 0.0f, y = 0.0f, z = 0.0f;
    float sigma = 10.0f;
    float rho = 28.0f;
    float beta = 2.666667f; // the float nearest to the decimal 2.666667, not to 8/3
    float timeBase = 0.0f;

private:
    struct Position;
    void generateInSubSteps (float dt, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept;
    void step (Position& position, float dt) const noexcept;
    static void writePosition (const Position& position, float* modulationX, float* modulationY, float* modulationZ, int index) noexcept;
};
} // namespace quillfern
