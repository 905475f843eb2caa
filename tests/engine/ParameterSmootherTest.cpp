#include <gtest/gtest.h>

#include "engine/ParameterSmoother.h"

#include <cmath>
#include <vector>

namespace
{
using quillfern::ParameterSmoother;

TEST (ParameterSmoother, coefficientIsAFourHertzOnePole)
{
    ParameterSmoother smoother;
    EXPECT_EQ (smoother.coefficient, 0.0f);

    smoother.prepare (44100.0);
    EXPECT_EQ (smoother.coefficient, (float) (1.0 - std::exp (-2.0 * 3.14159265358979323846 / 11025.0)));
    EXPECT_NEAR (smoother.coefficient, 0.000570, 0.000001);
}

TEST (ParameterSmoother, glidesFromZeroAfterConstruction)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0);

    std::vector<float> out (8820); // 200 ms
    smoother.process (1.0f, out.data(), (int) out.size());

    EXPECT_EQ (out[0], smoother.coefficient);
    EXPECT_NEAR (out[1754], 1.0f - std::exp (-1.0f), 0.001f); // one time constant, about 40 ms
    EXPECT_GT (out.back(), 0.99f);
    EXPECT_LT (out.back(), 1.0f);

    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_GT (out[i], out[i - 1]);

    EXPECT_EQ (smoother.value, out.back());
}

TEST (ParameterSmoother, startsExactlyAtTheTargetAfterReset)
{
    ParameterSmoother smoother;
    smoother.prepare (48000.0);
    smoother.reset();

    std::vector<float> out (64, -9.0f);
    smoother.process (-0.35f, out.data(), 64);

    for (auto v : out)
        ASSERT_EQ (v, -0.35f);

    // Running again: the next change glides.
    smoother.process (0.5f, out.data(), 64);
    EXPECT_GT (out[0], -0.35f);
    EXPECT_LT (out[63], 0.0f);
}

TEST (ParameterSmoother, zeroSampleBlockCompletesAPendingSnap)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0);
    smoother.reset();
    smoother.process (0.8f, nullptr, 0);

    EXPECT_EQ (smoother.value, 0.8f);
    EXPECT_EQ (smoother.running, -1);

    // The snap is used up: a new target glides from 0.8.
    float out[4];
    smoother.process (0.0f, out, 4);
    EXPECT_LT (out[0], 0.8f);
    EXPECT_GT (out[3], 0.79f);
}

TEST (ParameterSmoother, prepareKeepsValueAndRunningState)
{
    ParameterSmoother smoother;
    smoother.prepare (44100.0);
    float out[16];
    smoother.process (1.0f, out, 16);
    const auto value = smoother.value;

    smoother.reset();
    smoother.prepare (96000.0);
    EXPECT_EQ (smoother.value, value);
    EXPECT_EQ (smoother.running, 0);
}
} // namespace
