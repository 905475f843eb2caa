#pragma once

namespace quillfern
{
/** The sample rates the engine runs at. A host may announce anything: NaN, zero, a
    negative or an absurd rate. Those become the nearest supported rate, so every stage
    has finite steps and rings of a usable length; real rates pass through unchanged.
*/
namespace sampleRates
{
/** One sample per second: the generator's sub-steps and the rings' four taps still work. */
inline constexpr double lowest = 1.0;

/** Far above any converter; a 20 ms ring then holds 200,000 samples. */
inline constexpr double highest = 10000000.0;

/** NaN, zero and anything below the lowest rate give the lowest; anything above the
        highest, infinity included, gives the highest.
    */
inline double supported (double sampleRate) noexcept
{
    if (! (sampleRate >= lowest)) // also catches NaN
        return lowest;

    return sampleRate > highest ? highest : sampleRate;
}
} // namespace sampleRates
} // namespace quillfern
