// The audio thread's cost of a jump in Song motion: one checkpoint look-up and the run
// from it, at 48 kHz, for song positions of one and two hours, and the worst position (a
// sample before the next checkpoint). A block of ordinary generation is the reference.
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

    void jumpTo (std::int64_t position)
    {
        Transport transport;
        transport.playing = true;
        transport.hasPosition = true;
        transport.position = position;
        clock.setTransport (transport);
        clock.beginPiece (lorenz, MotionMode::Song, 0, speed, true, 512, points, checkpoints);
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
    auto target = (std::int64_t) ((double) state.range (0) * sampleRate);

    if (state.range (1) != 0)
        target = (target / SongCheckpoints::spacing + 1) * SongCheckpoints::spacing - 1;

    StartPoint checkpoint;
    std::int64_t at = 0;

    if (! r.checkpoints.find (target, true, checkpoint, at))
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

    state.counters["steps"] = (double) (target - at);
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

BENCHMARK (songJump)->Args ({ 3600, 0 })->Args ({ 7200, 0 })->Args ({ 7200, 1 })->Unit (benchmark::kMicrosecond);
BENCHMARK (generateBlock)->Unit (benchmark::kMicrosecond);
} // namespace
