#pragma once

#include "engine/Lanes.h"
#include "engine/StereoSample.h"

#include <cstddef>
#include <vector>

namespace quillfern
{
/** A two-channel ring written one sample at a time and read at a fractional delay
    behind the write position with 4-point Catmull-Rom interpolation.

    The ring holds (left, right) pairs, with a guard pair before slot 0 that mirrors the
    last slot and two after the last slot that mirror slots 0 and 1, each written with the
    slot it mirrors; so a read point's four taps are eight consecutive floats for any index.
*/
class StereoDelayLine
{
public:
    explicit StereoDelayLine (float maximumDelaySeconds) noexcept : maxDelaySeconds (maximumDelaySeconds) {}

    /** Allocates and clears the ring for the sample rate and restarts at position 0. */
    void prepare (double sampleRate);

    /** Silences the ring and restarts at position 0, without reallocating. */
    void clear() noexcept;

    static constexpr int minimumCapacity = 4;

    /** Floats the ring takes for a capacity: its pairs and the three guard pairs. */
    static constexpr int ringFloats (int ringLength) noexcept { return 2 * (ringLength + 3); }

    /** Writes one input pair, then reads delaySeconds behind it; a delay of 0 returns the input. */
    StereoSample process (float inLeft, float inRight, float delaySeconds) noexcept
    {
        auto* const frames = ring.data();
        writePair (frames, writeOffset (writeIndex), inLeft, inRight);
        writePair (frames, mirrorOffset (writeIndex, capacity), inLeft, inRight);

        const auto point = readPoint (writeIndex, capacity, delaySeconds * sampleRate);
        const auto* const taps = frames + tapsOffset (point.index);
        const StereoSample out { catmullRom (taps[0], taps[2], taps[4], taps[6], point.fraction),
                                 catmullRom (taps[1], taps[3], taps[5], taps[7], point.fraction) };
        writeIndex = advance (writeIndex, capacity);
        return out;
    }

    /** The same for a whole block: out[i] is in[i] delayed by delaySeconds[i]. With inRight
        null only the left channel runs (mono). Input and output may be the same arrays.
    */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                  const float* delaySeconds, int numSamples) noexcept;

    /** Set by prepare() where the processor runs AVX: a block then runs in a copy built for
        AVX, whose zero-delay chunks take eight lanes at a time, with the same bits as four.
    */
    bool wideVectors = false;

    std::vector<float> ring; // ringFloats (capacity): guard, slots 0 to capacity - 1, two guards
    int capacity = 0;
    int writeIndex = 0;
    float sampleRate = 0.0f;
    float maxDelaySeconds;

private:
    struct ReadPoint
    {
        int index;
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

        return point;
    }

    static int advance (int writePosition, int ringLength) noexcept
    {
        return writePosition + 1 >= ringLength ? writePosition + 1 - ringLength : writePosition + 1;
    }

    // Offsets in floats into the ring. A slot's pair sits one pair in, after the guard.
    static int writeOffset (int slot) noexcept { return 2 * (slot + 1); }

    /** Where a slot's copy goes: its guard for the last slot and slots 0 and 1, otherwise
        the slot itself again.
    */
    static int mirrorOffset (int slot, int ringLength) noexcept
    {
        return slot == ringLength - 1 ? 0 : 2 * (slot < 2 ? slot + ringLength + 1 : slot + 1);
    }

    /** The first of the taps for index - 1, index, index + 1 and index + 2. */
    static int tapsOffset (int index) noexcept { return 2 * index; }

    static void writePair (float* frames, int offset, float left, float right) noexcept
    {
        frames[offset] = left;
        frames[offset + 1] = right;
    }

    /** 4-point, third-order Hermite (Catmull-Rom), for one lane or four. */
    template <typename Lanes>
    static Lanes catmullRom (Lanes ym1, Lanes y0, Lanes y1, Lanes y2, Lanes f) noexcept
    {
        const auto c1 = Lanes (0.5f) * (y1 - ym1);
        const auto c2 = (Lanes (2.0f) * y1 - Lanes (0.5f) * y2) + (ym1 - Lanes (2.5f) * y0);
        const auto c3 = Lanes (0.5f) * (y2 - ym1) + Lanes (1.5f) * (y0 - y1);

        return ((c3 * f + c2) * f + c1) * f + y0;
    }

    template <bool stereo>
    void processSample (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                        const float* delaySeconds, int k, int slot) noexcept;

    template <bool zeroFractions>
    void readAtWrite (const float* inLeft, const float* inRight, float* outLeft, float* outRight, const float* fractions,
                      int begin, int end, float* write) noexcept;

    template <bool zeroFractions>
    void processReadAtWriteWide (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                 const float* fractions, int begin, int end, float* write) noexcept;

    template <bool zeroFractions>
    void processReadAtWrite (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                             const float* fractions, int begin, int end, float* write) noexcept;

    template <bool stereo>
    void processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                     const float* delaySeconds, int count, int firstSlot) noexcept;

    void processAvx (const float* inLeft, const float* inRight, float* outLeft, float* outRight, const float* delaySeconds,
                     int numSamples) noexcept;

    template <bool stereo>
    void processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                       const float* delaySeconds, int numSamples) noexcept;
};
} // namespace quillfern
