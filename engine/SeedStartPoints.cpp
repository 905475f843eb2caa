#include "engine/SeedStartPoints.h"

#include <cstddef>

namespace quillfern
{
namespace
{
constexpr double step = 0.001;
constexpr int burnInSteps = 20000;  // 20 time units: well onto the attractor
constexpr int slotSteps = 97;       // the run is cut into one slot per seed
constexpr int slotMultiplier = 389; // coprime with 1000: neighbouring seeds land far apart
constexpr int slotOffset = 97;

struct State
{
    double x = 1.0, y = -1.0, z = 25.0;

    void advance (int numSteps) noexcept
    {
        constexpr double sigma = 10.0, rho = 28.0, beta = 8.0 / 3.0;

        for (int i = 0; i < numSteps; ++i)
        {
            const auto dx = sigma * (y - x);
            const auto dy = x * (rho - z) - y;
            const auto dz = x * y - beta * z;
            x += step * dx;
            y += step * dy;
            z += step * dz;
        }
    }
};
} // namespace

SeedStartPoints::SeedStartPoints() noexcept
{
    std::array<StartPoint, numSeeds> slots;
    State state;
    state.advance (burnInSteps);

    for (auto& slot : slots)
    {
        state.advance (slotSteps);
        slot = { (float) state.x, (float) state.y, (float) state.z };
    }

    for (int seed = 0; seed < numSeeds; ++seed)
        points[(std::size_t) seed] = slots[(std::size_t) ((seed * slotMultiplier + slotOffset) % numSeeds)];

    points[0] = StartPoint {};
}

StartPoint SeedStartPoints::operator[] (int seed) const noexcept
{
    return points[(std::size_t) (seed < 0 ? 0 : seed >= numSeeds ? numSeeds - 1
                                                                 : seed)];
}
} // namespace quillfern
