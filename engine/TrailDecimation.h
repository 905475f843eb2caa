#pragma once

#include "engine/TrailHistory.h"

#include <cstdint>
#include <limits>

namespace quillfern
{
/** Picks the generator's samples that become trail points: about 0.005 time units of the
    attractor apart, whatever the Speed.
*/
class TrailDecimation
{
public:
    /** Message thread, while no block runs; the count goes on where it was. */
    void prepare (double sampleRate) noexcept;

    /** Pushes the points among a block of numSamples modulation samples, mapped to 0..1. */
    void push (TrailHistory& trail, const float* x, const float* y, const float* z, float speed, int numSamples) noexcept;

private:
    std::int64_t interval = 0; // 5 ms of samples
    std::int64_t counter = 0;
    float threshold = std::numeric_limits<float>::quiet_NaN(); // the threshold period belongs to
    std::int64_t period = 1;
};
} // namespace quillfern
