#pragma once

#include "engine/AttractorCharacter.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace quillfern
{
/** The chaotic generator: a Lorenz system advanced by one explicit Euler step per
    sample (several equal ones at sample rates far below audio), its coordinates scaled
    into three control signals in -1..1. Character sets rho; the signals' scale follows
    it with a glide, so a new Character bends the motion without a step in the signals.
*/
class LorenzAttractor
{
public:
    /** Restarts the system at (1, -1, 25) and sets the step for the sample rate; the next
        setRho() takes its scale at once.
    */
    void prepare (double sampleRate) noexcept;

    /** Sets rho for the next steps and glides the signals' scale to the one of that rho
        over scaleGlideSeconds. Nothing changes when rho is the current one.
    */
    void setRho (float newRho) noexcept;

    /** Ends a scale glide on its target. */
    void snapScale() noexcept;

    static constexpr double scaleGlideSeconds = 0.05;

    /** Advances the system by numSamples steps at the given Speed and writes the three
        control signals of every step.
    */
    void generate (float speed, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept;

    /** generate() with the Speed of sample i multiplied by speedFactors[i] (each above 0):
        the step of that sample is the step of Speed times its factor, split as generate()
        splits a long one. A factor of exactly 1 takes the step generate() takes.
    */
    void generate (float speed, const float* speedFactors, float* modulationX, float* modulationY, float* modulationZ,
                   int numSamples) noexcept;

    /** Speed factors read from an array, one per next(). */
    struct FactorArray
    {
        static constexpr float largestFactor = std::numeric_limits<float>::infinity(); // no bound known

        const float* factors;
        float next() noexcept { return *factors++; }
    };

    /** generate(), with alongside (k) called for every k in [0, alongsideCount) in the same
        loop, in order. The generator's step is a long serial chain that leaves most of the
        processor waiting; another recurrence run alongside fills that time. The signals and
        the state end exactly as after generate(). With speedFactors (null for none) each
        sample's Speed is scaled as the generate() that takes them does, by the factor its
        next() gives, called once per sample in order.
    */
    template <typename Factors, typename Alongside>
    void generateAlongside (float speed, Factors* speedFactors, float* modulationX, float* modulationY, float* modulationZ,
                            int numSamples, int alongsideCount, Alongside&& alongside) noexcept
    {
        const auto dt = timeBase * speed;

        if (speedFactors != nullptr)
        {
            generateScaled (dt, *speedFactors, modulationX, modulationY, modulationZ, numSamples, alongsideCount, alongside);
            return;
        }

        if (dt > maximumStep)
        {
            generateInSubSteps (dt, modulationX, modulationY, modulationZ, numSamples);

            for (int k = 0; k < alongsideCount; ++k)
                alongside (k);

            return;
        }

        const auto system = *this;
        Position p { x, y, z };
        const auto both = numSamples < alongsideCount ? numSamples : alongsideCount;
        int i = 0;

        for (; i < both; ++i)
        {
            system.step (p, dt);
            writePosition (p, modulationX, modulationY, modulationZ, i);
            alongside (i);
        }

        for (; i < numSamples; ++i)
        {
            system.step (p, dt);
            writePosition (p, modulationX, modulationY, modulationZ, i);
        }

        for (int k = both; k < alongsideCount; ++k)
            alongside (k);

        setPosition (p.x, p.y, p.z);

        if (numSamples > 0)
            positionsToSignals (modulationX, modulationY, modulationZ, numSamples);
    }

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
    float rho = character::defaultRho;
    float beta = 2.666667f; // the float nearest to the decimal 2.666667, not to 8/3
    float timeBase = 0.0f;

    /** The scale the signals are written with now, and the one it glides to. */
    SignalScale scale, targetScale;

private:
    struct Position
    {
        float x, y, z;
    };

    void generateInSubSteps (float dt, float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept;

    // Each sample's step is the block's step times its factor; a step too long for one Euler
    // step is split into equal sub-steps, as generateInSubSteps splits the block's.
    template <typename Factors, typename Alongside>
    void generateScaled (float dt, Factors& speedFactors, float* modulationX, float* modulationY, float* modulationZ,
                         int numSamples, int alongsideCount, Alongside& alongside) noexcept
    {
        const auto system = *this;
        Position p { x, y, z };
        auto factors = speedFactors; // a local copy, kept in registers as the position is
        const auto both = numSamples < alongsideCount ? numSamples : alongsideCount;

        const auto run = [&] (auto mayNeedSubSteps) {
            const auto advance = [&] (int i) {
                const auto sampleStep = dt * factors.next();

                if (decltype (mayNeedSubSteps)::value && sampleStep > maximumStep)
                {
                    const auto steps = (int) std::ceil (sampleStep / maximumStep);
                    const auto subStep = sampleStep / (float) steps;

                    for (int k = 0; k < steps; ++k)
                        system.step (p, subStep);
                }
                else
                {
                    system.step (p, sampleStep);
                }

                writePosition (p, modulationX, modulationY, modulationZ, i);
            };

            int i = 0;

            for (; i < both; ++i)
            {
                advance (i);
                alongside (i);
            }

            for (; i < numSamples; ++i)
                advance (i);
        };

        // Factors lie in (0, largestFactor], and products of floats keep their order: when dt
        // times the largest fits in one step, every sample's does, and the loop checks none.
        if (dt * Factors::largestFactor > maximumStep)
            run (std::true_type {});
        else
            run (std::false_type {});

        for (int k = both; k < alongsideCount; ++k)
            alongside (k);

        speedFactors = factors;
        setPosition (p.x, p.y, p.z);

        if (numSamples > 0)
            positionsToSignals (modulationX, modulationY, modulationZ, numSamples);
    }

    // One explicit Euler step; every derivative comes from the position before the step. The
    // loops run it on local copies of the position and of the system: the output arrays could
    // alias the members, which would otherwise be stored and reloaded at every step.
    void step (Position& p, float dt) const noexcept
    {
        const auto dx = sigma * (p.y - p.x);
        const auto dy = p.x * (rho - p.z) - p.y;
        const auto dz = p.x * p.y - beta * p.z;

        p.x = p.x + dt * dx;
        p.y = p.y + dt * dy;
        p.z = p.z + dt * dz;
    }

    static void writePosition (const Position& p, float* modulationX, float* modulationY, float* modulationZ, int index) noexcept
    {
        modulationX[index] = p.x;
        modulationY[index] = p.y;
        modulationZ[index] = p.z;
    }

    /** Turns positions written into the three arrays into the control signals, in place,
        and moves a scale glide on by numSamples.
    */
    void positionsToSignals (float* modulationX, float* modulationY, float* modulationZ, int numSamples) noexcept;

    // Every member is 32 bits wide: the chain compares generators byte by byte.
    SignalScale glideStart;
    int glideLength = 1, glideDone = 0, glideRemaining = 0;
    int scaleTaken = 0; // 0 after prepare(): the next setRho() snaps
};
} // namespace quillfern
