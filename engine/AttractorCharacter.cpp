#include "engine/AttractorCharacter.h"

#include <algorithm>
#include <cmath>

namespace quillfern::character
{
namespace
{
constexpr double lowestRho = 11.2, highestRho = 70.0;
constexpr double range = 2.5; // rho runs from 28 / range to 28 x range

// The extent grows with rho / 28 to these powers (fitted to long runs of the attractor on
// either side): x by 0.7, y by 0.95, z by 1, the centre of z by 1.07 above 28. Below it the
// motion starts on the classic attractor's extent and shrinks onto a resting point, so
// every scale follows the square root and the centre follows rho.
struct Exponents
{
    double x, y, z, zCentre;
};

constexpr Exponents wilder { 0.7, 0.95, 1.0, 1.07 };
constexpr Exponents settling { 0.5, 0.5, 0.5, 1.0 };
} // namespace

float rhoFor (float character) noexcept
{
    if (character == 0.5f)
        return defaultRho;

    const auto c = std::clamp ((double) character, 0.0, 1.0);
    return (float) std::clamp ((double) defaultRho * std::pow (range, 2.0 * c - 1.0), lowestRho, highestRho);
}

SignalScale signalScaleFor (float rho) noexcept
{
    const SignalScale classic;

    if (rho == defaultRho || ! std::isfinite (rho) || rho <= 0.0f)
        return classic;

    const auto ratio = (double) rho / (double) defaultRho;
    const auto& e = ratio > 1.0 ? wilder : settling;

    return { (float) (classic.x / std::pow (ratio, e.x)), (float) (classic.y / std::pow (ratio, e.y)),
             (float) (classic.z / std::pow (ratio, e.z)), (float) (classic.zCentre * std::pow (ratio, e.zCentre)) };
}
} // namespace quillfern::character
