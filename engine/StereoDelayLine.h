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

    /** Silences both rings and restarts at position 0, without reallocating. */
    void clear() noexcept;

    static constexpr int minimumCapacity = 4;

    /** Writes one input pair, then reads delaySeconds behind it; a delay of 0 returns the input. */
    StereoSample process (float inLeft, float inRight, float delaySeconds) noexcept
    {
        bufferLeft[(std::size_t) writeIndex] = inLeft;
        bufferRight[(std::size_t) writeIndex] = inRight;

        const auto point = readPoint (writeIndex, capacity, delaySeconds * sampleRate);
        const StereoSample out { interpolate (bufferLeft.data(), point), interpolate (bufferRight.data(), point) };
        writeIndex = advance (writeIndex, capacity);
        return out;
    }

    /** The same for a whole block: out[i] is in[i] delayed by delaySeconds[i]. With inRight
        null only the left channel runs (mono). Input and output may be the same arrays.
    */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                  const float* delaySeconds, int numSamples) noexcept;

    std::vector<float> bufferLeft, bufferRight;
    int capacity = 0;
    int writeIndex = 0;
    float sampleRate = 0.0f;
    float maxDelaySeconds;

private:
    struct ReadPoint
    {
        int before, index, after, afterNext;
        float fraction;
    };

    static ReadPoint readPoint (int writePosition, int ringLength, float delay) noexcept
    {
        const auto length = (float) ringLength;
        delay = delay < 0.0f ? 0.0f : (length < delay ? length : delay);

        auto position = (float) writePosition - delay;

        if (position < 0.0f)
            position += length;

        ReadPoint point;
        point.index = (int) position;
        point.fraction = position - (float) point.index;

        // Rounding can land the wrapped position on the ring length itself.
        if (point.index >= ringLength)
            point.index -= ringLength;

        point.before = point.index == 0 ? ringLength - 1 : point.index - 1;
        point.after = point.index + 1 >= ringLength ? point.index + 1 - ringLength : point.index + 1;
        point.afterNext = point.index + 2 >= ringLength ? point.index + 2 - ringLength : point.index + 2;
        return point;
    }

    static int advance (int writePosition, int ringLength) noexcept
    {
        return writePosition + 1 >= ringLength ? writePosition + 1 - ringLength : writePosition + 1;
    }

    /** 4-point, third-order Hermite (Catmull-Rom). */
    static float catmullRom (float ym1, float y0, float y1, float y2, float f) noexcept
    {
        const auto c1 = 0.5f * (y1 - ym1);
        const auto c2 = (2.0f * y1 - 0.5f * y2) + (ym1 - 2.5f * y0);
        const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);

        return ((c3 * f + c2) * f + c1) * f + y0;
    }

    static float interpolate (const float* ring, const ReadPoint& p) noexcept
    {
        return catmullRom (ring[p.before], ring[p.index], ring[p.after], ring[p.afterNext], p.fraction);
    }

    struct Chunk;
    static void findReadPoints (Chunk& chunk, int firstWritePosition, int ringLength, float rate,
                                const float* delaySeconds, int count) noexcept;
};
} // namespace quillfern
