#pragma once

namespace quillfern
{
/** How the generator's positions become its three signals: X = x * x, Y = y * y and
    Z = z * (position z - zCentre), each then held to -1..1.
*/
struct SignalScale
{
    float x = 0.05f, y = 0.036f, z = 0.04f, zCentre = 23.5f; // for rho 28
};

namespace character
{
/** rho at the default Character: the classic attractor. */
inline constexpr float defaultRho = 28.0f;

/** Character 0..1 to rho: 28 x 2.5^(2 c - 1), from 11.2 (the motion settles on one of two
    resting points) through 28 at 0.5 (exactly) to 70 (larger wings, faster switching).
*/
float rhoFor (float character) noexcept;

/** The scale that keeps the signals of the attractor rho gives centred in -1..1; exactly
    the default SignalScale at rho 28. Below 28 the scale follows the motion from start
    points on the classic attractor as it settles, above it the attractor's own extent.
*/
SignalScale signalScaleFor (float rho) noexcept;
} // namespace character
} // namespace quillfern
