#pragma once

#include <array>

namespace quillfern
{
struct StartPoint
{
    float x = 1.0f, y = -1.0f, z = 25.0f;
};

/** The generator's start point for every Seed. Seed 0 is (1, -1, 25); every other seed is
    a point on the attractor: the state reached from (1, -1, 25) after a burn-in and a
    seed-dependent number of further steps, all at a fixed step in double precision, so
    the points do not depend on the sample rate or the Speed and never lie on the
    transient that leads onto the attractor. The whole table comes from one run of about
    120000 steps, made once at construction (off the audio thread).
*/
class SeedStartPoints
{
public:
    static constexpr int numSeeds = 1000;

    SeedStartPoints() noexcept;

    /** The start point of a seed; seeds outside 0..999 are limited to that range. */
    StartPoint operator[] (int seed) const noexcept;

private:
    std::array<StartPoint, numSeeds> points;
};
} // namespace quillfern
