#include <gtest/gtest.h>

#include "engine/AttractorCharacter.h"
#include "engine/LorenzAttractor.h"
#include "engine/MotionClock.h"
#include "processor/PlayHeadTransport.h"
#include "engine/SeedStartPoints.h"
#include "processor/SongCheckpoints.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
using namespace quillfern;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The three outputs of a run. Equality is exact, sample by sample, with no tolerance.
struct Signals
{
    std::vector<float> x, y, z;

    bool operator== (const Signals& other) const { return x == other.x && y == other.y && z == other.z; }
};

// The reference generator. The position is set after prepare because prepare itself restarts the
// sequence and would undo it.
LorenzAttractor preparedAt (StartPoint start)
{
    LorenzAttractor lorenz;
    lorenz.prepare (sampleRate);
    lorenz.setPosition (start.x, start.y, start.z);
    return lorenz;
}

// Runs the generator on from its present state in blocks of up to 512 samples, so two calls in a
// row give one unbroken signal. The outputs are kept in memory, 12 bytes a sample, even where a
// caller only wants the state reached.
Signals generate (LorenzAttractor& lorenz, float speed, std::int64_t numSamples)
{
    Signals s;
    s.x.resize ((size_t) numSamples);
    s.y.resize ((size_t) numSamples);
    s.z.resize ((size_t) numSamples);

    for (std::int64_t done = 0; done < numSamples; done += blockSize)
    {
        const auto n = (int) std::min<std::int64_t> (blockSize, numSamples - done);
        lorenz.generate (speed, s.x.data() + done, s.y.data() + done, s.z.data() + done, n);
    }

    return s;
}

const SeedStartPoints& startPoints()
{
    static const SeedStartPoints points;
    return points;
}

// A host that is playing and reports a sample position; the remaining fields keep their defaults.
Transport playingAt (std::int64_t position)
{
    Transport t;
    t.playing = true;
    t.hasPosition = true;
    t.position = position;
    return t;
}

// Until info is set, getPosition returns an empty Optional, which is how a host that tells nothing
// looks.
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    juce::Optional<PositionInfo> info;
};

// The generator, its clock and checkpoints as the processor holds them.
struct Rig
{
    explicit Rig (bool withWorker = true)
    {
        // The generator is prepared before the checkpoints, whose prepare takes it as an argument.
        lorenz.prepare (sampleRate);
        clock.prepare (0, sampleRate);
        checkpoints.prepare (lorenz, sampleRate);

        if (withWorker)
            checkpoints.start();
    }

    // One host block at a transport state; returns the number of held samples.
    int block (MotionMode mode, int seed, float speed, const Transport& transport, int n = blockSize, bool realtime = true)
    {
        // This only positions the generator. The piece's own samples are left to the caller, who
        // runs generate afterwards where playback matters.
        clock.setTransport (transport);
        return clock.beginPiece (lorenz, mode, seed, speed, realtime, n, points, checkpoints);
    }

    // Polls up to 2000 times with 5 ms between tries, so it gives up after 10 s or a little more.
    // The state found is dropped; only the answer counts. Callers first run a block with the mode,
    // seed and speed they want, so that the worker has something to do.
    bool waitForCheckpoint (std::int64_t position)
    {
        StartPoint state;
        std::int64_t at = 0;

        for (int i = 0; i < 2000; ++i)
        {
            if (checkpoints.find (position, true, state, at))
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        return false;
    }

    // Declared before checkpoints, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the points exist for the checkpoints' whole life.
    SeedStartPoints points;
    SongCheckpoints checkpoints { points };
    LorenzAttractor lorenz;
    MotionClock clock;
};

TEST (SeedStartPoints, seedZeroIsTheClassicStartAndOthersAreDistinctPointsOnTheAttractor)
{
    const SeedStartPoints points;
    EXPECT_EQ (points[0].x, 1.0f);
    EXPECT_EQ (points[0].y, -1.0f);
    EXPECT_EQ (points[0].z, 25.0f);

    std::set<std::tuple<float, float, float>> seen;

    // The insert fails only if the same three coordinates came up for an earlier seed, so this
    // finds exact repeats among the seeds from 1 on.
    for (int seed = 1; seed < SeedStartPoints::numSeeds; ++seed)
    {
        const auto p = points[seed];
        EXPECT_TRUE (seen.insert ({ p.x, p.y, p.z }).second) << "seed " << seed << " repeats another";

        // The attractor's extent for sigma 10, rho 28, beta 8/3, away from the unstable origin.
        EXPECT_LT (std::abs (p.x), 21.0f) << seed;
        EXPECT_LT (std::abs (p.y), 28.0f) << seed;
        EXPECT_GT (p.z, 2.0f) << seed;
        EXPECT_LT (p.z, 50.0f) << seed;
    }

    // A second table, built separately, has to hold the same points; otherwise a seed would not
    // bring back its motion in another instance.
    const SeedStartPoints again;

    for (int seed : { 1, 2, 500, 999 })
    {
        EXPECT_EQ (points[seed].x, again[seed].x);
        EXPECT_EQ (points[seed].z, again[seed].z);
    }

    // Neighbouring seeds are far apart on the attractor, not one step along it.
    const auto distance = [] (StartPoint a, StartPoint b) { return std::hypot (a.x - b.x, a.y - b.y, a.z - b.z); };
    // The sum leaves room for one pair to lie close together, as long as the other pair does not.
    EXPECT_GT (distance (points[1], points[2]) + distance (points[2], points[3]), 1.0f);
    // Seeds outside the table are clamped to its ends: -5 gives seed 0 and 5000 gives seed 999.
    EXPECT_EQ (points[-5].x, points[0].x);
    EXPECT_EQ (points[5000].x, points[999].x);
}

// A locate lands on exactly the state that playing through from the song's start reaches.
TEST (SongMotion, aJumpGivesTheSignalsOfPlayingThrough)
{
    const struct
    {
        int seed;
        float speed;
        std::int64_t target;
    } cases[] {
        { 0, 1.0f, (std::int64_t) (30 * sampleRate) },
        { 417, 7.3f, (std::int64_t) (30 * sampleRate) },
        { 3, 0.1f, 20 * SongCheckpoints::spacing },     // on a checkpoint
        { 0, 2.5f, 21 * SongCheckpoints::spacing - 1 }, // the longest run from one
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "seed " << c.seed << ", speed " << c.speed << ", position " << c.target);
        Rig rig;
        // The reference plays through to the target, and the four blocks after it are the signals
        // that the jump has to reproduce.
        auto continuous = preparedAt (rig.points[c.seed]);
        generate (continuous, c.speed, c.target);
        const auto expected = generate (continuous, c.speed, 4 * blockSize);

        // Start playing at 0, then jump.
        rig.lorenz.setPosition (9.0f, 9.0f, 9.0f);
        // The generator was put at (9, 9, 9) so that arriving at the start point can only be the
        // work of this block. Nothing is held, because position 0 already belongs to the song.
        EXPECT_EQ (rig.block (MotionMode::Song, c.seed, c.speed, playingAt (0)), 0);
        EXPECT_EQ (rig.lorenz.x, rig.points[c.seed].x) << "a play start at 0 is the start point";
        EXPECT_EQ (rig.lorenz.z, rig.points[c.seed].z);
        ASSERT_TRUE (rig.waitForCheckpoint (c.target));

        Signals located;

        // Only the first of these blocks is a jump. Each later one starts 512 samples further on,
        // where the previous one ended, so the comparison also covers playing on after a locate.
        for (int b = 0; b < 4; ++b)
        {
            rig.block (MotionMode::Song, c.seed, c.speed, playingAt (c.target + b * blockSize));
            const auto piece = generate (rig.lorenz, c.speed, blockSize);
            located.x.insert (located.x.end(), piece.x.begin(), piece.x.end());
            located.y.insert (located.y.end(), piece.y.begin(), piece.y.end());
            located.z.insert (located.z.end(), piece.z.begin(), piece.z.end());
        }

        EXPECT_TRUE (located == expected);
    }
}

// Away from the default Character the states are those of its rho: a jump lands where
// playing through with that Character lands, and a new Character gets checkpoints of its own.
TEST (SongMotion, aJumpWithACharacterGivesTheSignalsOfPlayingThroughWithIt)
{
    const struct
    {
        int seed;
        float speed, firstCharacter, character;
        std::int64_t target;
    } cases[] {
        { 0, 1.0f, 0.5f, 0.8f, (std::int64_t) (30 * sampleRate) + 11 },
        { 417, 4.0f, 1.0f, 0.0f, (std::int64_t) (40 * sampleRate) },
        { 3, 2.0f, 0.3f, 1.0f, 20 * SongCheckpoints::spacing - 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "seed " << c.seed << ", Character " << c.character);
        const auto rho = character::rhoFor (c.character);
        auto continuous = preparedAt (startPoints()[c.seed]);
        continuous.setRho (rho);
        generate (continuous, c.speed, c.target);
        const auto expected = generate (continuous, c.speed, 2 * blockSize);

        Rig rig;
        auto stopped = playingAt (0);
        stopped.playing = false;
        rig.lorenz.setRho (character::rhoFor (c.firstCharacter));
        rig.block (MotionMode::Song, c.seed, c.speed, stopped);
        ASSERT_TRUE (rig.waitForCheckpoint (c.target));

        // The checkpoints of the first Character are ready; the new one asks for its own.
        rig.lorenz.setRho (rho);
        rig.block (MotionMode::Song, c.seed, c.speed, stopped);
        ASSERT_TRUE (rig.waitForCheckpoint (c.target));

        Signals located;

        for (int b = 0; b < 2; ++b)
        {
            rig.block (MotionMode::Song, c.seed, c.speed, playingAt (c.target + b * blockSize));
            const auto piece = generate (rig.lorenz, c.speed, blockSize);
            located.x.insert (located.x.end(), piece.x.begin(), piece.x.end());
            located.y.insert (located.y.end(), piece.y.begin(), piece.y.end());
            located.z.insert (located.z.end(), piece.z.begin(), piece.z.end());
        }

        EXPECT_TRUE (located == expected);
    }
}

// A stopped transport already asks for the checkpoints of the current Speed, so pressing
// play far into the song moments later lands exactly.
TEST (SongMotion, checkpointsAreMadeWhileStoppedForAPlayStartElsewhere)
{
    const auto target = (std::int64_t) (95 * sampleRate) + 777;
    Rig rig;
    auto stopped = playingAt (0);
    stopped.playing = false;
    // Seed and speed must match those of the play start below, as the signal at a given position
    // depends on both.
    rig.block (MotionMode::Song, 5, 3.0f, stopped);
    ASSERT_TRUE (rig.waitForCheckpoint (target));

    rig.block (MotionMode::Song, 5, 3.0f, playingAt (target));
    auto continuous = preparedAt (rig.points[5]);
    generate (continuous, 3.0f, target);
    EXPECT_EQ (rig.lorenz.x, continuous.x);
    EXPECT_EQ (rig.lorenz.y, continuous.y);
    EXPECT_EQ (rig.lorenz.z, continuous.z);
}

TEST (SongMotion, withoutCheckpointsARealTimeJumpRestartsAndAnOfflineOneRunsThere)
{
    const auto target = (std::int64_t) (3 * sampleRate) + 123;
    Rig rig (false); // no worker: the checkpoints never come
    // Moves the generator off its start point, so that finding it there after the jump shows a
    // restart. The temporary vectors live until the end of this statement, long enough for the
    // call.
    rig.lorenz.generate (1.0f, std::vector<float> (blockSize).data(), std::vector<float> (blockSize).data(),
                         std::vector<float> (blockSize).data(), blockSize);

    rig.block (MotionMode::Song, 0, 1.0f, playingAt (target));
    EXPECT_EQ (rig.lorenz.x, 1.0f);
    EXPECT_EQ (rig.lorenz.y, -1.0f);
    EXPECT_EQ (rig.lorenz.z, 25.0f);

    auto continuous = preparedAt ({});
    generate (continuous, 1.0f, target + 5000);
    // The block before this one ended at target + 512, so starting at target + 5000 is another
    // jump. This time realtime is false, and the generator may run from the start point to the
    // target itself.
    rig.block (MotionMode::Song, 0, 1.0f, playingAt (target + 5000), blockSize, false);
    EXPECT_EQ (rig.lorenz.x, continuous.x);
    EXPECT_EQ (rig.lorenz.y, continuous.y);
    EXPECT_EQ (rig.lorenz.z, continuous.z);
}

// Past the covered three hours the motion repeats: a jump to a later period lands exactly
// on the state of the same place in the first one, from a checkpoint, in real time and offline.
TEST (SongMotion, pastTheHorizonAJumpLandsOnTheSamePlaceOfTheFirstPeriod)
{
    const auto horizon = SongCheckpointTable::horizonAt (sampleRate);
    ASSERT_EQ (horizon, (std::int64_t) (3 * 3600 * 48000));
    const auto place = (std::int64_t) (40 * sampleRate) + 321;

    // Each position is paired with its remainder after whole horizons of 518400000 samples. For
    // 10^12 that is 1929 horizons and 6400000 samples, a little over 133 s into the period.
    const struct
    {
        const char* name;
        std::int64_t position;
        std::int64_t inPeriod;
    } cases[] {
        { "the next period", horizon + place, place },
        { "the eighth period", 8 * horizon + place, place },
        { "a horizon exactly", 5 * horizon, 0 },
        { "10^12 samples", 1000000000000, 1000000000000 % horizon },
    };

    for (const auto& c : cases)
    {
        // One reference serves both passes below, because real time and offline must reach the
        // same state.
        auto continuous = preparedAt (SeedStartPoints()[9]);
        generate (continuous, 2.0f, c.inPeriod);

        for (const bool realtime : { true, false })
        {
            SCOPED_TRACE (testing::Message() << c.name << (realtime ? ", real time" : ", offline"));
            // A fresh rig for each pass, so neither can profit from checkpoints made for the
            // other.
            Rig rig;
            rig.block (MotionMode::Song, 9, 2.0f, playingAt (0));
            ASSERT_TRUE (rig.waitForCheckpoint (c.inPeriod));
            rig.block (MotionMode::Song, 9, 2.0f, playingAt (c.position), blockSize, realtime);
            EXPECT_EQ (rig.lorenz.x, continuous.x);
            EXPECT_EQ (rig.lorenz.y, continuous.y);
            EXPECT_EQ (rig.lorenz.z, continuous.z);
            // The locate ran less than one checkpoint spacing, so it did not get there by playing
            // from the start of a distant period.
            EXPECT_LT (rig.clock.lastLocateRun(), SongCheckpointTable::spacing);
        }
    }
}

// Playing through the horizon: the host block is cut at the horizon's sample, and the piece
// that starts there starts over at the start point, as the song's start does.
TEST (SongMotion, playingThroughTheHorizonStartsOverOnItsSample)
{
    const auto horizon = SongCheckpointTable::horizonAt (sampleRate);
    // With no checkpoints, the jump to horizon - 300 simply restarts the generator. That is enough
    // here: the test is about whether the following pieces carry on from one another, not about
    // the state at that place.
    Rig rig (false);
    rig.block (MotionMode::Song, 4, 1.0f, playingAt (horizon - 300), 200);
    generate (rig.lorenz, 1.0f, 200);
    const auto beforeHorizon = rig.lorenz;

    rig.clock.setTransport (playingAt (horizon - 100));
    // The block begins 100 samples before the horizon, so its 512 samples fall into a piece of 100
    // and one of 412.
    EXPECT_EQ (rig.clock.pieceLength (blockSize), 100);
    rig.clock.beginPiece (rig.lorenz, MotionMode::Song, 4, 1.0f, true, 100, rig.points, rig.checkpoints);
    EXPECT_EQ (rig.lorenz.x, beforeHorizon.x) << "up to the horizon it plays on";
    generate (rig.lorenz, 1.0f, 100);

    // The previous beginPiece moved the clock on by its 100 samples. It now stands on the horizon
    // without a new setTransport, which is why the rest of the block fits in one piece.
    EXPECT_EQ (rig.clock.pieceLength (blockSize - 100), blockSize - 100) << "the next horizon is three hours away";
    rig.clock.beginPiece (rig.lorenz, MotionMode::Song, 4, 1.0f, true, blockSize - 100, rig.points, rig.checkpoints);
    EXPECT_EQ (rig.lorenz.x, rig.points[4].x);
    EXPECT_EQ (rig.lorenz.y, rig.points[4].y);
    EXPECT_EQ (rig.lorenz.z, rig.points[4].z);

    // Stopped, or before the song, nothing is cut.
    auto stopped = playingAt (horizon - 100);
    stopped.playing = false;
    rig.clock.setTransport (stopped);
    EXPECT_EQ (rig.clock.pieceLength (blockSize), blockSize);
    rig.clock.setTransport (playingAt (-100));
    EXPECT_EQ (rig.clock.pieceLength (blockSize), blockSize);
}

// Offline, the worker computes only once a jump needs a state: a render that plays from the
// song's start, or jumps less than the longest run, leaves it idle. In real time a jump may
// come with any block, so it starts on every request.
TEST (SongMotion, offlineTheWorkerComputesOnlyForAFarJump)
{
    const auto speed = 2.0f;
    Rig offline;

    for (int b = 0; b < 4; ++b)
        offline.block (MotionMode::Song, 7, speed, playingAt (b * blockSize), blockSize, false);

    offline.block (MotionMode::Song, 7, speed, playingAt (MotionClock::maxOfflineRun / 2), blockSize, false);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_EQ (offline.checkpoints.readyPosition(), -1) << "no state computed for a render that needed none";

    const auto far = MotionClock::maxOfflineRun + 2 * SongCheckpointTable::spacing;
    offline.block (MotionMode::Song, 7, speed, playingAt (far), blockSize, false);
    EXPECT_GE (offline.checkpoints.readyPosition(), far - MotionClock::maxOfflineRun);
    EXPECT_LE (offline.clock.lastLocateRun(), MotionClock::maxOfflineRun);

    Rig realtime;
    realtime.block (MotionMode::Song, 7, speed, playingAt (0));
    EXPECT_TRUE (realtime.waitForCheckpoint (3 * SongCheckpointTable::spacing));
}

// An offline jump far from every ready checkpoint neither runs the whole way itself (hours
// of song, seconds of CPU) nor gives up: it waits for the worker and runs the rest. With no
// worker to wait for it restarts, as a real-time jump does.
TEST (SongMotion, anOfflineJumpRunsABoundedStretchWaitingForTheWorker)
{
    const auto horizon = SongCheckpointTable::horizonAt (sampleRate);
    // Beyond what an offline jump may run by itself, so the exact state can only be reached with
    // the help of a checkpoint.
    const auto place = MotionClock::maxOfflineRun + 3 * SongCheckpointTable::spacing + 1234;
    ASSERT_GT (place, MotionClock::maxOfflineRun);

    // The reference waits for its checkpoint and then jumps to the same place in the first period,
    // which spares the test from playing the whole way there.
    Rig reference;
    reference.block (MotionMode::Song, 0, 1.5f, playingAt (0));
    ASSERT_TRUE (reference.waitForCheckpoint (place));
    reference.block (MotionMode::Song, 0, 1.5f, playingAt (place));
    ASSERT_LT (reference.clock.lastLocateRun(), SongCheckpointTable::spacing);

    Rig rig;
    // The rig's first block, with no wait before it: beginPiece has to get the checkpoints under
    // way and wait for them within this one call. The target lies eight horizons after the
    // reference's place and must give the same state.
    rig.block (MotionMode::Song, 0, 1.5f, playingAt (8 * horizon + place), blockSize, false);
    EXPECT_LE (rig.clock.lastLocateRun(), MotionClock::maxOfflineRun);
    EXPECT_EQ (rig.lorenz.x, reference.lorenz.x);
    EXPECT_EQ (rig.lorenz.y, reference.lorenz.y);
    EXPECT_EQ (rig.lorenz.z, reference.lorenz.z);

    Rig alone (false);
    alone.lorenz.setPosition (5.0f, 5.0f, 5.0f);
    alone.block (MotionMode::Song, 0, 1.5f, playingAt (8 * horizon + place), blockSize, false);
    // A run of 0 together with the start point tells a restart from a locate that ran part of the
    // way.
    EXPECT_EQ (alone.clock.lastLocateRun(), 0);
    EXPECT_EQ (alone.lorenz.x, 1.0f);
    EXPECT_EQ (alone.lorenz.z, 25.0f);
}

TEST (SongMotion, playingOnAdvancesWithoutALocateEvenWhenSpeedChanges)
{
    Rig rig;
    rig.block (MotionMode::Song, 0, 1.0f, playingAt (0));
    generate (rig.lorenz, 1.0f, blockSize);
    const auto before = rig.lorenz;

    // Position 512 is where the first block ended, so this counts as playing on. The state is kept
    // although playing from 0 at speed 4 would have led elsewhere; the new speed applies from
    // here.
    rig.block (MotionMode::Song, 0, 4.0f, playingAt (blockSize));
    EXPECT_EQ (rig.lorenz.x, before.x);
    EXPECT_EQ (rig.lorenz.z, before.z);
}

TEST (SongMotion, aPreRollHoldsTheStartPointUntilTheSongBegins)
{
    Rig rig;
    rig.lorenz.setPosition (5.0f, 5.0f, 5.0f);
    // The block from -1024 lies wholly before the song and holds all 512 samples. So does the one
    // from -512, which ends exactly at 0. From -100, only 100 samples are held and the other 412
    // belong to the song.
    EXPECT_EQ (rig.block (MotionMode::Song, 0, 1.0f, playingAt (-2 * blockSize)), blockSize);
    EXPECT_EQ (rig.lorenz.x, 1.0f);
    EXPECT_EQ (rig.block (MotionMode::Song, 0, 1.0f, playingAt (-blockSize)), blockSize);
    EXPECT_EQ (rig.block (MotionMode::Song, 0, 1.0f, playingAt (-100)), 100);
    EXPECT_EQ (rig.lorenz.x, 1.0f);
}

// Positions at the ends of the range, as a host's play head may report them: the two pieces
// of a block and the block after it never overflow (an overflow made the song's end look like
// a pre-roll, and the range's start hold nothing). Far past the checkpoints a real-time
// block restarts, and before the song the generator waits at its start point.
TEST (SongMotion, positionsAtTheEndsOfTheRangeRunWithoutOverflow)
{
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();

    // Each helper sets one kind of time only, so readTransport has no better source to fall back
    // on and must convert that one.
    const auto atSamples = [] (std::int64_t samples) { juce::AudioPlayHead::PositionInfo i; i.setTimeInSamples (samples); return i; };
    const auto atSeconds = [] (double seconds) { juce::AudioPlayHead::PositionInfo i; i.setTimeInSeconds (seconds); return i; };
    const auto atQuarters = [] (double ppq, double bpm) { juce::AudioPlayHead::PositionInfo i; i.setPpqPosition (ppq); i.setBpm (bpm); return i; };

    // The limits come from 64-bit sample counts, about 9.22e18. At 48 kHz, -1.8e14 s is -8.64e18
    // samples and still fits, while 2.0e14 s is 9.6e18 and does not. A block of 512 that starts at
    // highest - 511 would end one past the highest value.
    const std::pair<const char*, juce::AudioPlayHead::PositionInfo> cases[] {
        { "highest sample", atSamples (highest) },
        { "a block before the highest", atSamples (highest - blockSize + 1) },
        { "lowest sample", atSamples (lowest) },
        { "just above the lowest", atSamples (lowest + 1) },
        { "minus the highest", atSamples (-highest) },
        { "huge seconds", atSeconds (1.0e300) },
        { "huge negative seconds", atSeconds (-1.0e300) },
        { "seconds just inside the range", atSeconds (-1.8e14) },
        { "seconds just outside the range", atSeconds (2.0e14) },
        { "huge quarter notes", atQuarters (1.0e300, 120.0) },
        { "huge negative quarter notes at a crawl", atQuarters (-1.0e18, 1.0e-3) },
        { "quarter notes at the highest", atQuarters ((double) highest, 60.0) },
    };

    for (const auto& [name, info] : cases)
    {
        SCOPED_TRACE (name);
        auto withPlay = info;
        withPlay.setIsPlaying (true);
        FakePlayHead head;
        head.info = withPlay;
        const auto transport = readTransport (&head, sampleRate);

        Rig rig (false);
        rig.lorenz.setPosition (5.0f, 5.0f, 5.0f);
        rig.clock.setTransport (transport);

        // Pieces 0 and 1 share one host block, so the clock has to advance by itself between them.
        // Piece 2 opens a new block at the position of the first.
        for (int piece = 0; piece < 3; ++piece)
        {
            if (piece == 2)
                rig.clock.setTransport (transport); // the next block, at the same position

            const auto held = rig.clock.beginPiece (rig.lorenz, MotionMode::Song, 0, 1.0f, true, blockSize, rig.points, rig.checkpoints);
            // Taken from the transport as it was read, so a time that yields no position is
            // expected to hold nothing, like one inside the song.
            const auto beforeSong = transport.hasPosition && transport.position < 0;
            EXPECT_EQ (held, beforeSong ? blockSize : 0) << "piece " << piece;

            // Piece 0 is the start of playback and each piece before the song waits, so both must
            // show the start point. For the remaining pieces only the held count is checked.
            if (piece == 0 || beforeSong)
            {
                EXPECT_EQ (rig.lorenz.x, 1.0f) << "piece " << piece;
                EXPECT_EQ (rig.lorenz.z, 25.0f) << "piece " << piece;
            }

            rig.lorenz.setPosition (5.0f, 5.0f, 5.0f); // as if the piece ran
        }
    }
}

// Restart and Free, and Song where the host gives no position.
TEST (MotionModes, whatAPlayStartDoesToTheGenerator)
{
    // Song without a position has no place to locate to, so it is expected to act as Restart does.
    const struct
    {
        MotionMode mode;
        bool hasPosition;
        bool restarts;
    } cases[] {
        { MotionMode::Free, true, false },
        { MotionMode::Restart, true, true },
        { MotionMode::Restart, false, true },
        { MotionMode::Song, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.mode);
        Rig rig (false);
        auto stopped = playingAt (1000);
        stopped.playing = false;
        stopped.hasPosition = c.hasPosition;
        auto playing = stopped;
        playing.playing = true;

        rig.lorenz.setPosition (3.0f, 4.0f, 5.0f);
        // A stopped block comes first, so that the next one is seen as the start of playback.
        rig.block (c.mode, 0, 1.0f, stopped);
        EXPECT_EQ (rig.lorenz.x, 3.0f) << "a stopped transport changes nothing";

        rig.block (c.mode, 0, 1.0f, playing);
        EXPECT_EQ (rig.lorenz.x, c.restarts ? 1.0f : 3.0f);

        rig.lorenz.setPosition (3.0f, 4.0f, 5.0f);
        // The position stays at 1000 through all these blocks. What restarts the generator is the
        // change from stopped to playing, so a second playing block leaves it alone even though
        // the position has not moved.
        rig.block (c.mode, 0, 1.0f, playing);
        EXPECT_EQ (rig.lorenz.x, 3.0f) << "only the start of playback restarts";

        // The seed changes in the middle of playback, and the generator moves to the new start
        // point in each mode listed, Free included.
        rig.block (c.mode, 7, 1.0f, playing);
        EXPECT_EQ (rig.lorenz.x, rig.points[7].x) << "a new seed is heard at once";
    }
}

TEST (MotionModes, theSecondPieceOfAHostBlockContinuesTheFirst)
{
    Rig rig;
    rig.clock.setTransport (playingAt (0));
    // One setTransport serves the whole host block, with a beginPiece for each piece. The clock
    // adds the 256 samples itself, so the second call expects position 256 and finds nothing to
    // locate.
    rig.clock.beginPiece (rig.lorenz, MotionMode::Song, 0, 1.0f, true, 256, rig.points, rig.checkpoints);
    generate (rig.lorenz, 1.0f, 256);
    const auto after = rig.lorenz;
    rig.clock.beginPiece (rig.lorenz, MotionMode::Song, 0, 1.0f, true, 256, rig.points, rig.checkpoints);
    EXPECT_EQ (rig.lorenz.x, after.x) << "the piece starts where the last ended: no locate";
}

TEST (Transport, readsWhatTheHostGivesAndMarksWhatItDoesNot)
{
    EXPECT_FALSE (readTransport (nullptr, sampleRate).hasPosition);

    FakePlayHead head;
    EXPECT_FALSE (readTransport (&head, sampleRate).playing);

    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setTimeInSeconds (2.5);
    head.info = info;
    auto t = readTransport (&head, sampleRate);
    EXPECT_TRUE (t.playing);
    ASSERT_TRUE (t.hasPosition);
    // 2.5 s at 48000 samples a second is 120000. A tempo the host leaves out is read as 0.
    EXPECT_EQ (t.position, 120000);
    EXPECT_EQ (t.bpm, 0.0);

    info.setTimeInSamples (777);
    head.info = info;
    EXPECT_EQ (readTransport (&head, sampleRate).position, 777) << "samples win over seconds";

    juce::AudioPlayHead::PositionInfo musical;
    musical.setPpqPosition (8.0);
    head.info = musical;
    EXPECT_FALSE (readTransport (&head, sampleRate).hasPosition) << "quarter notes without tempo give no time";

    musical.setBpm (120.0);
    musical.setTimeSignature (juce::AudioPlayHead::TimeSignature { 6, 8 });
    head.info = musical;
    t = readTransport (&head, sampleRate);
    // 8 quarter notes at 120 a minute last 4 s, which is 192000 samples. The 6/8 signature is
    // passed on but does not enter the conversion, as the position counts quarter notes.
    EXPECT_EQ (t.position, 192000);
    EXPECT_EQ (t.bpm, 120.0);
    EXPECT_EQ (t.numerator, 6);
    EXPECT_EQ (t.denominator, 8);

    // The quarter-note position of 8 is still set, but a NaN tempo counts as missing and infinite
    // seconds are no position either, so no usable time is left.
    musical.setBpm (std::nan (""));
    musical.setTimeInSeconds (std::numeric_limits<double>::infinity());
    head.info = musical;
    t = readTransport (&head, sampleRate);
    EXPECT_EQ (t.bpm, 0.0);
    EXPECT_FALSE (t.hasPosition);
}
} // namespace
