#include "engine/TrailDecimation.h"

#include <cmath>

namespace quillfern
{
void TrailDecimation::prepare (double sampleRate) noexcept
{
    // 5 ms of samples; the float constant is slightly below 0.005, which gives 220 at 44.1 kHz.
    interval = (std::int64_t) (sampleRate * (double) 0.005f);
}

void TrailDecimation::push (TrailHistory& trail, const float* x, const float* y, const float* z, float speed, int numSamples) noexcept
{
    // A point where the counter is 0, the counter counting samples and starting again from
    // 0 once it reaches the threshold.
    const auto newThreshold = (float) interval * (1.0f / speed);
    const auto pushAt = [&] (int j) {
        trail.push ((x[j] + 1.0f) * 0.5f, (y[j] + 1.0f) * 0.5f, (z[j] + 1.0f) * 0.5f);
    };

    // Counts up to 2^24 convert to float exactly, so there the counter starts again at the
    // first whole count at or above the threshold, and the points' samples follow from it.
    if (newThreshold <= 16777216.0f)
    {
        if (! (newThreshold == threshold)) // the period changes with the Speed only
        {
            threshold = newThreshold;
            period = newThreshold <= 1.0f ? std::int64_t { 1 } : (std::int64_t) std::ceil (newThreshold);
        }

        auto count = counter;

        for (int j = 0; j < numSamples;)
        {
            if (count == 0)
                pushAt (j);

            const auto untilRestart = count + 1 >= period ? std::int64_t { 1 } : period - count;

            if (untilRestart > numSamples - j)
            {
                count += numSamples - j;
                break;
            }

            j += (int) untilRestart;
            count = 0;
        }

        counter = count;
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        if (counter == 0)
            pushAt (j);

        ++counter;

        if ((float) counter >= newThreshold)
            counter = 0;
    }
}
} // namespace quillfern
