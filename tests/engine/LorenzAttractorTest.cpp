/*
 * Checks the generator's first sample against a hand-written Euler step, two instances against
 * each other, and the bounds and movement of long runs. Each generate call moves the state in x, y
 * and z on, so the first test makes one single-sample call straight after prepare. The other two
 * collect their output through run.
 */
#include <gtest/gtest.h>

#include "engine/LorenzAttractor.h"

#include <vector>

namespace
{
using quillfern::LorenzAttractor;

TEST (LorenzAttractor, firstSampleAfterPrepareIsOneEulerStepFromTheStartPoint)
{
    LorenzAttractor lorenz;
    lorenz.prepare (44100.0);

    float x, y, z;
    lorenz.generate (1.0f, &x, &y, &z, 1);

    // Worked in float because the comparisons below are exact. From (1, -1, 25), x becomes 1 - 20
    // / 44100, about 0.99955, and y becomes -1 + 4 / 44100, about -0.99991.
    const float dt = 1.0f / 44100.0f;
    const float beta = 2.666667f;
    const float expectedX = 1.0f + dt * (10.0f * (-1.0f - 1.0f));
    const float expectedY = -1.0f + dt * (1.0f * (28.0f - 25.0f) - (-1.0f));
    const float expectedZ = 25.0f + dt * (1.0f * (-1.0f) - beta * 25.0f);

    EXPECT_EQ (lorenz.x, expectedX);
    EXPECT_EQ (lorenz.y, expectedY);
    EXPECT_EQ (lorenz.z, expectedZ);
    EXPECT_EQ (x, 0.05f * expectedX);
    EXPECT_EQ (y, 0.036f * expectedY);
    EXPECT_EQ (z, 0.04f * (expectedZ - 23.5f));

    // The decimal 2.666667, not 8/3.
    EXPECT_EQ (lorenz.beta, 2.666667f);
    EXPECT_NE (lorenz.beta, 8.0f / 3.0f);
}

// Interleaves x, y and z per sample, so the layout does not depend on the block size and runs cut
// differently can be compared directly.
std::vector<float> run (LorenzAttractor& lorenz, float speed, int blocks, int blockSize)
{
    std::vector<float> out;
    std::vector<float> x ((size_t) blockSize), y ((size_t) blockSize), z ((size_t) blockSize);

    for (int b = 0; b < blocks; ++b)
    {
        lorenz.generate (speed, x.data(), y.data(), z.data(), blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            out.push_back (x[(size_t) i]);
            out.push_back (y[(size_t) i]);
            out.push_back (z[(size_t) i]);
        }
    }

    return out;
}

TEST (LorenzAttractor, twoInstancesAndARestartGiveIdenticalModulation)
{
    LorenzAttractor a, b;
    a.prepare (48000.0);
    b.prepare (48000.0);

    const auto first = run (a, 2.5f, 40, 480);
    EXPECT_EQ (first, run (b, 2.5f, 40, 480));

    // Block boundaries do not matter, and prepare restarts the sequence.
    a.prepare (48000.0);
    // 400 blocks of 48 are the same 19200 steps as 40 blocks of 480.
    EXPECT_EQ (first, run (a, 2.5f, 400, 48));
}

TEST (LorenzAttractor, outputsStayWithinMinusOneToOneAndMove)
{
    for (auto speed : { 0.1f, 1.0f, 10.0f })
    {
        LorenzAttractor lorenz;
        lorenz.prepare (44100.0);
        const auto values = run (lorenz, speed, 200, 1024); // about 4.6 s

        float lowest = 1.0f, highest = -1.0f;

        for (auto v : values)
        {
            ASSERT_GE (v, -1.0f);
            ASSERT_LE (v, 1.0f);
            lowest = std::min (lowest, v);
            highest = std::max (highest, v);
        }

        // The required movement grows with speed, from 0.001 at 0.1 to 0.1 at 10, since a slow run
        // covers less of the path in the same time.
        EXPECT_GT (highest - lowest, 0.01f * speed) << "speed " << speed;
    }
}
} // namespace
