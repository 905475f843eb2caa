#include "engine/MotionClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace quillfern
{
namespace
{
// Hosts may report any position, up to the ends of the range; the sum then stays at the
// end (where no song plays anyway) instead of overflowing.
std::int64_t addClamped (std::int64_t position, std::int64_t samples) noexcept
{
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();

    if (samples > 0 && position > highest - samples)
        return highest;

    if (samples < 0 && position < lowest - samples)
        return lowest;

    return position + samples;
}
} // namespace

void MotionClock::prepare (int seed, double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    horizon = SongCheckpointTable::horizonAt (newSampleRate);
    lastSeed = seed;
    followingSong = false;
    offsetInBlock = 0;
}

void MotionClock::setTransport (const Transport& transport) noexcept
{
    hostTransport = transport;
    offsetInBlock = 0;
}

int MotionClock::pieceLength (int numSamples) const noexcept
{
    const auto& t = hostTransport;
    const auto position = addClamped (t.position, offsetInBlock);

    if (! t.playing || ! t.hasPosition || position < 0)
        return numSamples;

    const auto untilHorizon = horizon - position % horizon;
    return untilHorizon < numSamples ? (int) untilHorizon : numSamples;
}

int MotionClock::beginPiece (LorenzAttractor& lorenz, MotionMode mode, int seed, float speed, bool realtime,
                             int numSamples, const SeedStartPoints& startPoints, SongCheckpointTable& checkpoints) noexcept
{
    const auto& t = hostTransport;
    const auto position = addClamped (t.position, offsetInBlock);
    const auto startsPlaying = t.playing && ! wasPlaying && offsetInBlock == 0;
    const auto seedChanged = seed != lastSeed;
    wasPlaying = t.playing;
    offsetInBlock += numSamples;
    lastSeed = seed;

    // The start point is looked up only by the pieces that go back to it.
    const auto restart = [&] {
        const auto start = startPoints[seed];
        lorenz.setPosition (start.x, start.y, start.z);
    };

    // Asked for even while stopped, so a play start moments after a change of Speed is exact.
    if (mode == MotionMode::Song)
        checkpoints.request (speed, lorenz.rho, seed, realtime);

    if (mode != MotionMode::Song || ! t.playing || ! t.hasPosition)
    {
        followingSong = false;

        // A new seed is heard at once; Restart (and Song without a position) also start over with the transport.
        if (seedChanged || (startsPlaying && mode != MotionMode::Free))
            restart();

        return 0;
    }

    auto held = 0;

    if (position < 0)
    {
        restart();
        held = position < -(std::int64_t) numSamples ? numSamples : (int) -position;
    }
    else if (! followingSong || seedChanged || position != expectedPosition || position % horizon == 0)
    {
        locate (lorenz, position % horizon, speed, realtime, startPoints[seed], checkpoints);
    }

    followingSong = true;
    expectedPosition = addClamped (position, numSamples);
    return held;
}

void MotionClock::locate (LorenzAttractor& lorenz, std::int64_t position, float speed, bool realtime,
                          StartPoint start, SongCheckpointTable& checkpoints) noexcept
{
    StartPoint state;
    std::int64_t statePosition = 0;
    locateRun = 0;

    const auto restart = [&] { lorenz.setPosition (start.x, start.y, start.z); };

    if (position == 0 || ! checkpoints.find (position, realtime, state, statePosition))
    {
        restart();
        return;
    }

    // Offline the jump stays exact without a long run here: it waits, using no processor
    // time, until the worker has a state near enough. Without a worker it restarts, as a
    // real-time jump without checkpoints does.
    if (! realtime)
    {
        if (position - statePosition > maxOfflineRun)
            checkpoints.demand();

        while (position - statePosition > maxOfflineRun && checkpoints.hasWorker())
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            checkpoints.find (position, realtime, state, statePosition);
        }

        if (position - statePosition > maxOfflineRun)
        {
            restart();
            return;
        }
    }

    lorenz.setPosition (state.x, state.y, state.z);
    locateRun = position - statePosition;
    constexpr auto chunk = (std::int64_t) scratchLength;

    for (auto remaining = position - statePosition; remaining > 0; remaining -= chunk)
        lorenz.generate (speed, scratch[0], scratch[1], scratch[2], (int) std::min (chunk, remaining));
}
} // namespace quillfern
