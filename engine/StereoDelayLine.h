#pragma once

#include "engine/StereoSample.h"

#include <cstddef>
#include <vector>

namespace quillfern
{
/** A two-channel ring written one sample at a time and read at a fractional delay
    behind the write position with 4-point Catmull-Rom interpolation.
*/
class StereoDelayLine
{
public:
    explicit StereoDelayLine (float maximumDelaySeconds) noexcept : maxDelaySeconds (maximumDelaySeconds) {}

    /** Allocates and clears both rings for the sample rate and restarts at position 0. */
    void prepare (double sampleRate);

    /** Writes one input pair, then reads delaySeconds behind it; a delay of 0 returns the input. */
    StereoSample process (float inLeft, float inRight, float delaySeconds) noexcept
    {
        bufferLeft[(std::size_t) writeIndex] = inLeft;
        bufferRight[(std::size_t) writeIndex] = inRight;

        const auto ringLength = (float) capacity;
        auto delay = delaySeconds * sampleRate;
        delay = delay < 0.0f ? 0.0f : (ringLength < delay ? ringLength : delay);

        auto position = (float) writeIndex - delay;

        if (position < 0.0f)
            position += ringLength;

        auto index = (int) position;
        const auto fraction = position - (float) index;

        // Rounding can land the wrapped position on capacity itself.
        if (index >= capacity)
            index -= capacity;

        const auto before = index == 0 ? capacity - 1 : index - 1;
        const auto after = index + 1 >= capacity ? index + 1 - capacity : index + 1;
        const auto afterNext = index + 2 >= capacity ? index + 2 - capacity : index + 2;

        const auto left = interpolate (bufferLeft.data(), before, index, after, afterNext, fraction);
        const auto right = interpolate (bufferRight.data(), before, index, after, afterNext, fraction);

        if (++writeIndex >= capacity)
            writeIndex -= capacity;

        return { left, right };
    }

    std::vector<float> bufferLeft, bufferRight;
    int capacity = 0;
    int writeIndex = 0;
    float sampleRate = 0.0f;
    float maxDelaySeconds;

private:
    static float interpolate (const float* ring, int before, int index, int after, int afterNext, float f) noexcept
    {
        const auto ym1 = ring[before];
        const auto y0 = ring[index];
        const auto y1 = ring[after];
        const auto y2 = ring[afterNext];

        const auto c1 = 0.5f * (y1 - ym1);
        const auto c2 = (2.0f * y1 - 0.5f * y2) + (ym1 - 2.5f * y0);
        const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);

        return ((c3 * f + c2) * f + c1) * f + y0;
    }
};
} // namespace quillfern
