// The audio thread's cost of a jump in Song motion: one checkpoint look-up and the run
// from it, at 48 kHz, for song positions of one and two hours, the worst position (a
// sample before the next checkpoint) and 10^12 samples (past the three hours, where the
// motion repeats). The longest run an offline jump makes itself bounds an offline block.
// A block of ordinary generation is the reference.
#include <benchmark/benchmark.h>

#include "engine/LorenzAttractor.h"
#include "engine/MotionClock.h"
#include "engine/SeedStartPoints.h"
#include "processor/SongCheckpoints.h"

#include <chrono>
#include <thread>

namespace
{
using namespace quillfern;

constexpr double sampleRate = 48000.0;
constexpr float speed = 1.0f;

struct SongRig
{
    SongRig()
    {
        lorenz.prepare (sampleRate);
        clock.prepare (0, sampleRate);
        checkpoints.prepare (lorenz, sampleRate);
        checkpoints.start();
        jumpTo (0);

        while (! checkpoints.isComplete()) // every checkpoint of the covered song
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    void jumpTo (std::int64_t position, bool realtime = true)
    {
        Transport transport;
        transport.playing = true;
        transport.hasPosition = true;
        transport.position = position;
        clock.setTransport (transport);
        clock.beginPiece (lorenz, MotionMode::Song, 0, speed, realtime, 512, points, checkpoints);
    }

    SeedStartPoints points;
    SongCheckpoints checkpoints { points };
    LorenzAttractor lorenz;
    MotionClock clock;
};

SongRig& rig()
{
    static SongRig shared;
    return shared;
}

// Range: the target in seconds; a second argument of 1 moves it to the sample before the next checkpoint.
void songJump (benchmark::State& state)
{
    auto& r = rig();
    auto target = state.range (0) < 0 ? -state.range (0) : (std::int64_t) ((double) state.range (0) * sampleRate);

    if (state.range (1) != 0)
        target = (target / SongCheckpoints::spacing + 1) * SongCheckpoints::spacing - 1;

    StartPoint checkpoint;
    std::int64_t at = 0;

    if (! r.checkpoints.find (target % SongCheckpointTable::horizonAt (sampleRate), true, checkpoint, at))
    {
        state.SkipWithError ("no checkpoint for the target");
        return;
    }

    for (auto _ : state)
    {
        // Each iteration is a jump: alternate between the target and the song's start.
        r.jumpTo (0);
        r.jumpTo (target);
        benchmark::DoNotOptimize (r.lorenz.x);
    }

    state.counters["steps"] = (double) r.clock.lastLocateRun();
}

// An offline jump with no checkpoint nearer than the longest run it makes itself.
void offlineJumpLongestRun (benchmark::State& state)
{
    SeedStartPoints points;
    SongCheckpointTable checkpoints { points }; // no worker: only the start point
    LorenzAttractor lorenz;
    MotionClock clock;
    lorenz.prepare (sampleRate);
    clock.prepare (0, sampleRate);
    checkpoints.prepare (lorenz, sampleRate);
    Transport transport;
    transport.playing = true;
    transport.hasPosition = true;

    for (auto _ : state)
    {
        for (const auto position : { std::int64_t { 0 }, MotionClock::maxOfflineRun })
        {
            transport.position = position;
            clock.setTransport (transport);
            clock.beginPiece (lorenz, MotionMode::Song, 0, speed, false, 512, points, checkpoints);
        }

        benchmark::DoNotOptimize (lorenz.x);
    }

    state.counters["steps"] = (double) clock.lastLocateRun();
}

void generateBlock (benchmark::State& state)
{
    LorenzAttractor lorenz;
    lorenz.prepare (sampleRate);
    lorenz.setPosition (1.0f, -1.0f, 25.0f);
    float x[512], y[512], z[512];

    for (auto _ : state)
    {
        lorenz.generate (speed, x, y, z, 512);
        benchmark::DoNotOptimize (x);
    }
}

// A negative first argument is a position in samples.
BENCHMARK (songJump)->Args ({ 3600, 0 })->Args ({ 7200, 0 })->Args ({ 7200, 1 })->Args ({ -1000000000000, 0 })->Unit (benchmark::kMicrosecond);
BENCHMARK (offlineJumpLongestRun)->Unit (benchmark::kMillisecond);
BENCHMARK (generateBlock)->Unit (benchmark::kMicrosecond);
} // namespace
