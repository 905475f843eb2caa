/*
 * Checks which generator samples the processor stores in its trail, with what values and in what
 * order. The tests drive a prepared processor through processBlock and then take the trail out
 * with TrailCopy. Three of the four compare it with a separate LorenzAttractor, which has to run
 * over the same samples at the same speeds, since the comparison is exact float equality. Points
 * fill the trail from the back: the newest sits in the last slot, and slots not yet written hold
 * the rest point.
 */
#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "engine/LorenzAttractor.h"
#include "processor/ParameterIds.h"

#include <cstdint>
#include <vector>

namespace
{
using namespace quillfern::test;

// Snapshot of the trail's three arrays, taken once on construction; later blocks don't change it,
// so a test makes a new one after each step it wants to look at. The member initialisers size the
// vectors before the constructor body runs, which copyTo needs because it writes through bare
// pointers.
struct TrailCopy
{
    std::vector<float> x = std::vector<float> ((size_t) kTrailLength);
    std::vector<float> y = std::vector<float> ((size_t) kTrailLength);
    std::vector<float> z = std::vector<float> ((size_t) kTrailLength);

    explicit TrailCopy (const QuillfernTemplateAudioProcessor& processor) { processor.trail.copyTo (x.data(), y.data(), z.data()); }

    // Counts the slots that differ from the rest point. This equals the number of points pushed
    // only until the trail is full; from then on it stays at kTrailLength.
    int countWritten() const
    {
        int n = 0;

        for (size_t i = 0; i < (size_t) kTrailLength; ++i)
            n += isRestPoint (x[i], y[i], z[i]) ? 0 : 1;

        return n;
    }
};

// Runs exactly total samples; the last block is cut short, so 111 samples in blocks of 100 become
// 100 and 11.
void processSamples (QuillfernTemplateAudioProcessor& processor, int total, int blockSize)
{
    juce::MidiBuffer midi;

    for (int done = 0; done < total; done += blockSize)
    {
        auto buffer = makeNoise (2, std::min (blockSize, total - done), done);
        processor.processBlock (buffer, midi);
    }
}

TEST (ProcessorTrail, pushesOnePointPerIntervalStartingWithTheFirstSample)
{
    struct Case
    {
        double rate;
        float speed;
        int interval;
    };

    // The interval is rate times 0.005f, truncated, divided by the speed and rounded up. 0.005f
    // lies just under 0.005, so 48000 Hz gives 239 and not 240; at speed 3, 220 / 3 = 73.3 gives
    // 74.
    for (auto c : { Case { 44100.0, 1.0f, 220 }, Case { 48000.0, 1.0f, 239 }, Case { 44100.0, 3.0f, 74 }, Case { 44100.0, 10.0f, 22 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, speed " << c.speed);

        auto processor = makePrepared (c.rate, 100);
        setPlain (*processor, quillfern::kParameter_Speed, c.speed);
        // The generator below needs the speed as the processor holds it, which may differ from
        // c.speed by a rounding error.
        const auto speed = plainValue (*processor, quillfern::kParameter_Speed);
        ASSERT_NEAR (speed, c.speed, 1.0e-5f);

        // Points land on samples 0, interval, 2 x interval...; blocks of 100 cross them anywhere.
        const auto total = 5 * c.interval + 1;
        processSamples (*processor, total, 100);

        TrailCopy trail (*processor);
        ASSERT_EQ (trail.countWritten(), 6);

        quillfern::LorenzAttractor lorenz;
        lorenz.prepare (c.rate);
        std::vector<float> x ((size_t) total), y ((size_t) total), z ((size_t) total);
        lorenz.generate (speed, x.data(), y.data(), z.data(), total);

        // The oldest of the six comes first: with interval 22, point 0 is sample 0 and point 5 is
        // sample 110, in the very last slot. The generator's range of -1 to 1 is mapped to 0 to 1.
        for (int point = 0; point < 6; ++point)
        {
            const auto slot = (size_t) (kTrailLength - 6 + point);
            const auto sample = (size_t) (point * c.interval);
            EXPECT_EQ (trail.x[slot], (x[sample] + 1.0f) * 0.5f) << point;
            EXPECT_EQ (trail.y[slot], (y[sample] + 1.0f) * 0.5f) << point;
            EXPECT_EQ (trail.z[slot], (z[sample] + 1.0f) * 0.5f) << point;
        }

        // One sample short of the next interval adds nothing.
        processSamples (*processor, c.interval - 2, 100);
        EXPECT_EQ (TrailCopy (*processor).countWritten(), 6);
    }
}

TEST (ProcessorTrail, freshProcessorPushesItsVeryFirstSample)
{
    // Preparing alone pushes nothing; the count starts at 0, so the first sample processed is
    // already a point.
    auto processor = makePrepared (44100.0, 64);
    EXPECT_EQ (TrailCopy (*processor).countWritten(), 0);

    processSamples (*processor, 1, 1);
    TrailCopy trail (*processor);
    EXPECT_EQ (trail.countWritten(), 1);

    quillfern::LorenzAttractor lorenz;
    lorenz.prepare (44100.0);
    float x, y, z;
    lorenz.generate (1.0f, &x, &y, &z, 1);
    EXPECT_EQ (trail.x.back(), (x + 1.0f) * 0.5f);
    EXPECT_EQ (trail.y.back(), (y + 1.0f) * 0.5f);
    EXPECT_EQ (trail.z.back(), (z + 1.0f) * 0.5f);
}

TEST (ProcessorTrail, valuesStayInUnitRangeAndCarryOverPrepareAndEmptyBlocks)
{
    auto processor = makePrepared (44100.0, 512);
    setPlain (*processor, quillfern::kParameter_Speed, 10.0f);

    // More than a full trail at Speed 10: 22 samples per point.
    processSamples (*processor, 22 * (kTrailLength + 500), 512);
    TrailCopy full (*processor);
    ASSERT_EQ (full.countWritten(), kTrailLength);

    for (size_t i = 0; i < (size_t) kTrailLength; ++i)
    {
        for (auto v : { full.x[i], full.y[i], full.z[i] })
        {
            ASSERT_GE (v, 0.0f);
            ASSERT_LE (v, 1.0f);
        }
    }

    // An empty block pushes nothing; prepareToPlay and reset keep the trail.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor->processBlock (empty, midi);
    processor->prepareToPlay (48000.0, 512);
    processor->reset();
    // Whole arrays are compared because a full trail that moved by one slot would still have the
    // same count.
    TrailCopy after (*processor);
    EXPECT_EQ (after.x, full.x);
    EXPECT_EQ (after.y, full.y);
    EXPECT_EQ (after.z, full.z);
}
// The decimation counts samples across blocks; a Speed change between blocks moves the
// threshold, and a count already past a lowered one starts again at the next sample.
TEST (ProcessorTrail, pointsFollowTheCountThroughSpeedChangesAndBlockLengths)
{
    constexpr double rate = 44100.0;
    auto processor = makePrepared (rate, 512);
    quillfern::LorenzAttractor lorenz;
    lorenz.prepare (rate);

    // A speed holds for nine blocks, while the lengths cycle as 1, 100, 513, 7, 512, so speed
    // changes meet different lengths. 513 is one more than the processor was prepared for.
    const float speeds[] { 10.0f, 0.1f, 10.0f, 3.0f, 0.1f, 7.5f, 1.0f };
    const int lengths[] { 1, 7, 100, 512, 513 };
    std::vector<float> expectedX, expectedY, expectedZ;
    // Kept outside the block loop: a count restarted per block would put a point at every block
    // start.
    std::int64_t counter = 0;
    juce::MidiBuffer midi;

    for (int block = 0; block < 600; ++block)
    {
        setPlain (*processor, quillfern::kParameter_Speed, speeds[(size_t) (block / 9) % std::size (speeds)]);
        const auto speed = plainValue (*processor, quillfern::kParameter_Speed);
        const auto length = lengths[(size_t) (block * 7) % std::size (lengths)];
        auto buffer = makeNoise (2, length, block);
        processor->processBlock (buffer, midi);

        std::vector<float> x ((size_t) length), y ((size_t) length), z ((size_t) length);
        lorenz.generate (speed, x.data(), y.data(), z.data(), length);
        // May be fractional: speed 7.5 gives 29.33, so a point comes every 30 samples; speed 0.1
        // gives 2200.
        const auto threshold = (float) (std::int64_t) (rate * (double) 0.005f) * (1.0f / speed);

        for (size_t i = 0; i < (size_t) length; ++i)
        {
            if (counter == 0)
            {
                expectedX.push_back ((x[i] + 1.0f) * 0.5f);
                expectedY.push_back ((y[i] + 1.0f) * 0.5f);
                expectedZ.push_back ((z[i] + 1.0f) * 0.5f);
            }

            // If the count stands at 1500 when the threshold drops from 2200 to 22, the next
            // sample adds no point but clears the count, and the one after it is a point.
            if ((float) ++counter >= threshold)
                counter = 0;
        }
    }

    TrailCopy trail (*processor);
    const auto points = expectedX.size();
    ASSERT_GT (points, 1000u);
    // Also guards the slot arithmetic below: more points than kTrailLength could not match the
    // count, so the unsigned subtraction is never reached with a negative result.
    ASSERT_EQ ((size_t) trail.countWritten(), points);

    for (size_t k = 0; k < points; ++k)
    {
        const auto slot = (size_t) kTrailLength - points + k;
        ASSERT_EQ (trail.x[slot], expectedX[k]) << "point " << k;
        ASSERT_EQ (trail.y[slot], expectedY[k]) << "point " << k;
        ASSERT_EQ (trail.z[slot], expectedZ[k]) << "point " << k;
    }
}
} // namespace
