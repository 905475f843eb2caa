/*
 * Pins down what copyTo hands back: kTrailLength points, oldest first, the newest in the last
 * slot, and the rest point (0.5, 0, 0.5) in slots no push has reached yet. The first two tests
 * push and copy on one thread through the Copy helper. The last one copies while a second thread
 * pushes, then joins that thread and copies once more.
 */
#include <gtest/gtest.h>

#include "engine/TrailHistory.h"

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using quillfern::TrailHistory;

// No test expects -1 in x or z, so a slot that copyTo left alone would fail the comparison.
struct Copy
{
    std::vector<float> x = std::vector<float> ((size_t) kTrailLength, -1.0f);
    std::vector<float> y = std::vector<float> ((size_t) kTrailLength, -1.0f);
    std::vector<float> z = std::vector<float> ((size_t) kTrailLength, -1.0f);

    explicit Copy (const TrailHistory& trail) { trail.copyTo (x.data(), y.data(), z.data()); }
};

TEST (TrailHistory, unwrittenSlotsHoldTheRestPointAndNewPointsComeLast)
{
    TrailHistory trail;
    Copy empty (trail);

    for (size_t i = 0; i < (size_t) kTrailLength; ++i)
    {
        ASSERT_EQ (empty.x[i], 0.5f);
        ASSERT_EQ (empty.y[i], 0.0f);
        ASSERT_EQ (empty.z[i], 0.5f);
    }

    trail.push (0.1f, 0.2f, 0.3f);
    trail.push (0.4f, 0.5f, 0.6f);
    Copy two (trail);
    const auto last = (size_t) kTrailLength - 1;

    EXPECT_EQ (two.x[last - 1], 0.1f);
    EXPECT_EQ (two.y[last - 1], 0.2f);
    EXPECT_EQ (two.z[last - 1], 0.3f);
    EXPECT_EQ (two.x[last], 0.4f);
    EXPECT_EQ (two.y[last], 0.5f);
    EXPECT_EQ (two.z[last], 0.6f);

    for (size_t i = 0; i < last - 1; ++i)
        ASSERT_TRUE (two.x[i] == 0.5f && two.y[i] == 0.0f && two.z[i] == 0.5f) << i;
}

TEST (TrailHistory, keepsTheLastPointsOldestFirstAcrossTheWrap)
{
    // One push short of full leaves slot 0 at rest; one push over drops point 0, so slot 0 then
    // holds point 1.
    for (int pushes : { kTrailLength - 1, kTrailLength, kTrailLength + 1, 3 * kTrailLength + 77 })
    {
        TrailHistory trail;

        for (int k = 0; k < pushes; ++k)
            trail.push ((float) k, (float) -k, (float) (2 * k));

        Copy copy (trail);

        for (int i = 0; i < kTrailLength; ++i)
        {
            const auto k = pushes - kTrailLength + i; // the point pushed at index k
            const auto slot = (size_t) i;

            if (k < 0)
                ASSERT_TRUE (copy.x[slot] == 0.5f && copy.y[slot] == 0.0f && copy.z[slot] == 0.5f) << pushes << " " << i;
            else
                ASSERT_TRUE (copy.x[slot] == (float) k && copy.y[slot] == (float) -k && copy.z[slot] == (float) (2 * k))
                    << pushes << " " << i;
        }
    }
}

TEST (TrailHistory, copyDuringPushesSeesOnlyWrittenOrRestValues)
{
    TrailHistory trail;
    std::atomic<bool> done { false };

    std::thread writer ([&] {
        for (int k = 1; k <= 200000; ++k)
            trail.push (0.25f, 0.75f, 1.0f);

        done = true;
    });

    std::vector<float> x ((size_t) kTrailLength), y ((size_t) kTrailLength), z ((size_t) kTrailLength);
    int copies = 0;

    // The second condition forces one copy even when the writer finishes before this loop is first
    // tested.
    while (! done.load() || copies == 0)
    {
        trail.copyTo (x.data(), y.data(), z.data());
        ++copies;

        for (size_t i = 0; i < (size_t) kTrailLength; ++i)
        {
            // Each coordinate is judged alone, because the test accepts a point caught halfway,
            // with its new x beside the old y. Pushed and rest values differ in all three.
            ASSERT_TRUE (x[i] == 0.5f || x[i] == 0.25f);
            ASSERT_TRUE (y[i] == 0.0f || y[i] == 0.75f);
            ASSERT_TRUE (z[i] == 0.5f || z[i] == 1.0f);
        }
    }

    writer.join();

    // Once the writer is done every slot holds its point.
    trail.copyTo (x.data(), y.data(), z.data());
    EXPECT_EQ (x.front(), 0.25f);
    EXPECT_EQ (z.back(), 1.0f);
}
} // namespace
