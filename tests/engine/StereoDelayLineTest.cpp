#include <gtest/gtest.h>

#include "engine/StereoDelayLine.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using quillfern::StereoDelayLine;

// Repeatable test signal from -1 to 0.998. 7919 shares no factor with 1000, so a value comes back
// only after 1000 samples, longer than the 882-sample ring: a read from the wrong slot can't match
// by chance. n must not be negative, or the remainder would be too.
float signal (int n) { return (float) ((n * 7919) % 1000) / 500.0f - 1.0f; }

TEST (StereoDelayLine, capacityIsTwentyMillisecondsTruncated)
{
    struct Case
    {
        double rate;
        int capacity;
    };

    // 0.02f lies slightly under 0.02, yet 48000 Hz has to give 960 and not 959, so the rounding of
    // the product before the truncation matters.
    for (auto c : { Case { 44100.0, 882 }, Case { 48000.0, 960 }, Case { 96000.0, 1920 }, Case { 22050.0, 441 } })
    {
        StereoDelayLine line (0.02f);
        line.prepare (c.rate);
        EXPECT_EQ (line.capacity, c.capacity) << c.rate;
        EXPECT_EQ ((int) line.ring.size(), StereoDelayLine::ringFloats (c.capacity));
        EXPECT_EQ (line.writeIndex, 0);
    }
}

TEST (StereoDelayLine, zeroAndIntegerDelaysReturnEarlierInputsExactlyAcrossTheWrap)
{
    StereoDelayLine line (0.02f);
    line.prepare (44100.0);

    // Each delay runs past several wraps of the 882-sample ring; up to capacity - 1 samples.
    for (int k : { 0, 1, 2, 3, 17, 441, 705, 881 })
    {
        // Empties the ring for each delay, so that reads from before the first input give 0.
        line.prepare (44100.0);
        const auto seconds = (float) k / 44100.0f;

        // k / rate in float does not always give k back after the multiply; skip such k.
        if (seconds * 44100.0f != (float) k)
            continue;

        for (int n = 0; n < 3000; ++n)
        {
            // The right channel gets a negated signal five samples ahead, so swapped or mixed
            // channels would fail.
            const auto out = line.process (signal (n), -signal (n + 5), seconds);
            const auto earlier = n - k;
            ASSERT_EQ (out.left, earlier >= 0 ? signal (earlier) : 0.0f) << "k " << k << " n " << n;
            ASSERT_EQ (out.right, earlier >= 0 ? -signal (earlier + 5) : 0.0f) << "k " << k << " n " << n;
        }
    }
}

TEST (StereoDelayLine, fractionalDelayFollowsAStraightLine)
{
    StereoDelayLine line (0.02f);
    line.prepare (48000.0);

    // Catmull-Rom reproduces a ramp: 10.25 samples behind n lies at n - 10.25.
    const auto seconds = 10.25f / 48000.0f;
    // Multiplied back from the float seconds, so that the expected value carries the same rounding
    // as the delay really asked for.
    const auto delay = seconds * 48000.0f;

    for (int n = 0; n < 2000; ++n)
    {
        // At n = 100 the read lands at 89.75, between the inputs 89 and 90. The first 12 samples
        // of each tooth are left out below because their points reach back over the drop from 255
        // to 0.
        const auto out = line.process ((float) (n % 256), 0.0f, seconds);

        // Only where all four points (n - 12 to n - 9) lie on one tooth of the sawtooth.
        if (n % 256 >= 12 && n >= 12)
        {
            ASSERT_NEAR (out.left, (float) (n % 256) - delay, 1.0e-3f) << n;
        }
    }
}

TEST (StereoDelayLine, delaysBelowOneSampleUseTheOldestSampleAsFourthPoint)
{
    StereoDelayLine line (0.02f);
    line.prepare (44100.0);
    const auto capacity = line.capacity;

    // After one full turn slot s holds s + 1 and the next write goes to slot 0.
    for (int n = 0; n < capacity; ++n)
        line.process ((float) (n + 1), 0.0f, 0.0f);

    const auto seconds = 0.5f / 44100.0f;
    // The next write goes to slot 0, so half a sample back is -0.5, which wraps to 881.5 in the
    // 882-sample ring: slot 881 with a fraction of 0.5.
    const auto position = (float) capacity - seconds * 44100.0f;
    const auto f = position - (float) (capacity - 1);
    const auto out = line.process (5000.0f, 0.0f, seconds);

    // Points: slot capacity - 2, slot capacity - 1, slot 0 (just written) and slot 1,
    // the oldest sample in the ring, written capacity - 1 samples ago.
    const auto ym1 = (float) (capacity - 1), y0 = (float) capacity, y1 = 5000.0f, y2 = 2.0f;
    // Same order of float operations as in ModelRing::catmullRom, since the result is compared
    // exactly. With ym1 = 881, y0 = 882, y1 = 5000 and y2 = 2 it comes to about 3253.44, so a
    // different fourth point would be noticed.
    const auto c1 = 0.5f * (y1 - ym1);
    const auto c2 = (2.0f * y1 - 0.5f * y2) + (ym1 - 2.5f * y0);
    const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    EXPECT_EQ (out.left, ((c3 * f + c2) * f + c1) * f + y0);
}

TEST (StereoDelayLine, delaysOutsideTheRingAreLimited)
{
    StereoDelayLine a (0.02f), b (0.02f);
    a.prepare (44100.0);
    b.prepare (44100.0);

    for (int n = 0; n < 2000; ++n)
    {
        // Negative acts as 0.
        const auto negative = a.process (signal (n), 0.0f, -0.01f);
        ASSERT_EQ (negative.left, signal (n));

        // Beyond the ring acts as the ring length, the same as asking for exactly capacity samples.
        const auto tooLong = b.process (signal (n), 0.0f, 1.0f);
        // Only finiteness is checked here; the exact values for delays beyond the ring are
        // compared in the bit-for-bit test.
        ASSERT_TRUE (std::isfinite (tooLong.left));
    }
}

TEST (StereoDelayLine, prepareClearsTheRings)
{
    StereoDelayLine line (0.02f);
    line.prepare (44100.0);

    // 1000 samples overwrite each of the 882 slots, so whatever prepare left behind would show in
    // the reads below.
    for (int n = 0; n < 1000; ++n)
        line.process (1.0f, -1.0f, 0.0f);

    line.prepare (44100.0);
    const auto seconds = 100.0f / 44100.0f;

    for (int n = 0; n < 100; ++n)
    {
        const auto out = line.process (1.0f, -1.0f, seconds);
        ASSERT_EQ (out.left, 0.0f) << n;
        ASSERT_EQ (out.right, 0.0f) << n;
    }

    // The 101st call after prepare is the first whose delay of 100 samples reaches an input
    // written since.
    EXPECT_EQ (line.process (1.0f, -1.0f, seconds).left, 1.0f);
}
} // namespace

namespace
{
TEST (StereoDelayLine, blockProcessingMatchesSampleBySample)
{
    // 2000 Hz gives a 40-sample ring, shorter than the block path's chunks.
    for (auto rate : { 2000.0, 44100.0, 96000.0 })
    {
        for (bool stereo : { true, false })
        {
            // Both lines get the same samples, one call each against whole blocks, and are not
            // prepared again between rounds, so ring contents and write position carry over.
            StereoDelayLine single (0.02f), block (0.02f);
            single.prepare (rate);
            block.prepare (rate);

            juce::Random random (3);
            std::vector<float> inL (700), inR (700), times (700), outL (700), outR (700);

            for (int round = 0; round < 6; ++round)
            {
                // Round 2 forces a block of one sample; the others take 1 to 700, the size of the
                // buffers.
                const auto n = round == 2 ? 1 : 1 + random.nextInt (700);

                for (int i = 0; i < n; ++i)
                {
                    inL[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
                    inR[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
                    const auto pick = random.nextInt (6);
                    // Short delays read samples written earlier in the same block, so the block
                    // path must not read ahead of its own writes.
                    times[(size_t) i] = pick == 0 ? -0.001f // below 0
                        : pick == 1               ? 0.05f   // beyond the ring
                        : pick == 2               ? 0.0f
                        : pick == 3               ? random.nextFloat() * 2.0f / (float) rate // under two samples
                                                  : random.nextFloat() * 0.02f;
                }

                // A null right input selects mono; the right output is then not compared.
                block.process (inL.data(), stereo ? inR.data() : nullptr, outL.data(), outR.data(), times.data(), n);

                for (int i = 0; i < n; ++i)
                {
                    const auto expected = single.process (inL[(size_t) i], inR[(size_t) i], times[(size_t) i]);
                    ASSERT_EQ (outL[(size_t) i], expected.left) << rate << " round " << round << " sample " << i;

                    if (stereo)
                    {
                        ASSERT_EQ (outR[(size_t) i], expected.right) << rate << " round " << round << " sample " << i;
                    }
                }

                ASSERT_EQ (block.writeIndex, single.writeIndex);
            }
        }
    }
}
} // namespace

namespace
{
/** The ring as two plain arrays wrapped by modulo, read with the same index arithmetic. */
struct ModelRing
{
    ModelRing (int length, float rate) : left ((size_t) length), right ((size_t) length), capacity (length), sampleRate (rate) {}

    // Adding capacity before the modulo keeps the sum from going negative: index 0 with offset -1
    // in a ring of 4 gives slot 3. Offsets run from -1 to 2, so a ring of 4 is read once per slot.
    float read (const std::vector<float>& ring, int index, int offset) const
    {
        return ring[(size_t) ((index + offset + capacity) % capacity)];
    }

    // Curve through four neighbouring samples that gives y0 at f = 0 and y1 at f = 1. The grouping
    // of the terms is part of the reference: another order could round differently and break the
    // bit comparison.
    static float catmullRom (float ym1, float y0, float y1, float y2, float f)
    {
        const auto c1 = 0.5f * (y1 - ym1);
        const auto c2 = (2.0f * y1 - 0.5f * y2) + (ym1 - 2.5f * y0);
        const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        return ((c3 * f + c2) * f + c1) * f + y0;
    }

    // Writes the input first and reads afterwards, so a delay of 0 returns the input itself. A
    // null inRight leaves the right ring and outRight untouched.
    void process (float inLeft, const float* inRight, float& outLeft, float& outRight, float seconds)
    {
        left[(size_t) position] = inLeft;

        if (inRight != nullptr)
            right[(size_t) position] = *inRight;

        const auto length = (float) capacity;
        auto delay = seconds * sampleRate;
        // A delay limited to the full length wraps round to the slot just written, so it gives the
        // new input, as 0 does.
        delay = delay < 0.0f ? 0.0f : (length < delay ? length : delay);
        auto readPosition = (float) position - delay;

        if (readPosition < 0.0f)
            readPosition += length;

        // A tiny delay at position 0 can round up to the full length when wrapped: -0.000001 + 882
        // is 882 in float. The modulo then brings the index back to slot 0, and f has to be taken
        // before it, or it would be 882 instead of 0.
        auto index = (int) readPosition;
        const auto f = readPosition - (float) index;
        index %= capacity;

        const auto interpolate = [&] (const std::vector<float>& ring) {
            return catmullRom (read (ring, index, -1), read (ring, index, 0), read (ring, index, 1), read (ring, index, 2), f);
        };

        outLeft = interpolate (left);

        if (inRight != nullptr)
            outRight = interpolate (right);

        position = (position + 1) % capacity;
    }

    std::vector<float> left, right;
    int capacity, position = 0;
    float sampleRate;
};

// Stricter than ==: it tells 0.0 from -0.0, and accepts a NaN only with the same bits.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

TEST (StereoDelayLine, blockProcessingEqualsATwoArrayRingBitForBit)
{
    enum class Buffers
    {
        separate,
        inPlace,
        mono,
        monoInPlace
    };
    struct Case
    {
        float rate, maximumDelay;
        int capacity;
        Buffers buffers;
    };

    // Rings of the interpolator's four taps and just above, around a chunk's length, and the
    // processor's own.
    const Case cases[] { { 1000.0f, 0.0045f, 4, Buffers::separate }, { 1000.0f, 0.0045f, 4, Buffers::mono }, { 1000.0f, 0.0055f, 5, Buffers::inPlace }, { 1000.0f, 0.0075f, 7, Buffers::separate }, { 1000.0f, 0.0075f, 7, Buffers::monoInPlace }, { 1000.0f, 0.0635f, 63, Buffers::separate }, { 1000.0f, 0.0655f, 65, Buffers::inPlace }, { 48000.0f, 0.02f, 960, Buffers::separate }, { 48000.0f, 0.02f, 960, Buffers::inPlace }, { 44100.0f, 0.02f, 882, Buffers::mono } };

    // The four-lane form and, where the processor has them, the eight-lane one.
    StereoDelayLine probe (0.02f);
    probe.prepare (48000.0);

    for (const auto wide : { false, probe.wideVectors })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "capacity " << c.capacity << " buffers " << (int) c.buffers << " wide " << wide);
            StereoDelayLine block (c.maximumDelay), single (c.maximumDelay);
            block.prepare (c.rate);
            single.prepare (c.rate);
            block.wideVectors = wide;
            ASSERT_EQ (block.capacity, c.capacity);
            ModelRing model (c.capacity, c.rate);

            const auto stereo = c.buffers == Buffers::separate || c.buffers == Buffers::inPlace;
            const auto inPlace = c.buffers == Buffers::inPlace || c.buffers == Buffers::monoInPlace;
            const auto capacity = (float) c.capacity;
            juce::Random random (c.capacity);

            // In samples: edges of the limits (zeros of both signs), whole samples and just under them,
            // fractions near 1.
            const auto delayInSamples = [&] (int pick) {
                const auto whole = (float) random.nextInt (c.capacity + 1);
                switch (pick)
                {
                    case 0: return 0.0f;
                    case 1: return capacity;
                    case 2: return capacity + 1.0f + random.nextFloat() * 100.0f;
                    case 3: return -random.nextFloat() * 3.0f;
                    case 4: return whole;
                    case 5: return std::nextafter (whole, 0.0f);
                    case 6: return std::min (capacity, whole + 0.99999f);
                    case 7: return random.nextFloat() * 3.0f;
                    case 8: return -0.0f;
                    default: return random.nextFloat() * (capacity + 2.0f) - 1.0f;
                }
            };

            // Mostly plain samples; a zero's sign and values whose interpolation overflows show
            // whether every delay still runs the full interpolation.
            const auto input = [&] {
                const auto pick = random.nextInt (16);
                return pick == 0 ? -0.0f : pick == 1 ? (random.nextBool() ? 3.0e38f : -3.0e38f)
                                                     : random.nextFloat() * 2.0f - 1.0f;
            };

            std::vector<float> inL (300), inR (300), times (300), outL (300), outR (300);

            // Block lengths across the 64-sample chunks, so write positions start anywhere.
            for (int n : { 1, 3, 4, 5, 63, 64, 65, 127, 128, 129, 300, 2, 64, 300, 7, 300, 300, 300 })
            {
                // Runs of one kind of delay, or each sample its own.
                const auto runPick = random.nextInt (12);

                for (int i = 0; i < n; ++i)
                {
                    inL[(size_t) i] = input();
                    inR[(size_t) i] = input();
                    times[(size_t) i] = delayInSamples (runPick < 10 ? runPick : random.nextInt (10)) / c.rate;
                }

                const auto copyL = inL, copyR = inR;
                auto* const outLeft = inPlace ? inL.data() : outL.data();
                auto* const outRight = inPlace ? inR.data() : outR.data();
                block.process (inL.data(), stereo ? inR.data() : nullptr, outLeft, outRight, times.data(), n);

                for (int i = 0; i < n; ++i)
                {
                    const auto s = (size_t) i;
                    float expectedL = 0.0f, expectedR = 0.0f;
                    model.process (copyL[s], stereo ? &copyR[s] : nullptr, expectedL, expectedR, times[s]);
                    ASSERT_TRUE (sameBits (outLeft[s], expectedL)) << "block " << n << " sample " << i << ": " << outLeft[s] << " vs " << expectedL;

                    if (stereo)
                    {
                        ASSERT_TRUE (sameBits (outRight[s], expectedR)) << "block " << n << " sample " << i << ": " << outRight[s] << " vs " << expectedR;

                        const auto one = single.process (copyL[s], copyR[s], times[s]);
                        ASSERT_TRUE (sameBits (one.left, expectedL) && sameBits (one.right, expectedR)) << "single sample " << i;
                    }
                }

                ASSERT_EQ (block.writeIndex, model.position);
            }
        }
}
} // namespace
