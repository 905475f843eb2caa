#pragma once

#include "engine/LorenzAttractor.h"
#include "engine/SeedStartPoints.h"
#include "engine/SongCheckpointTable.h"

#include <cstdint>

namespace quillfern
{
enum class MotionMode
{
    Free,    // runs on whatever the transport does
    Restart, // back to the start point whenever the transport starts playing
    Song     // the state at a song position is the state reached by running to it from 0
};

/** What the host's play head says (readTransport) about one host block; fields it does not give are marked missing. */
struct Transport
{
    bool playing = false;
    bool hasPosition = false;
    std::int64_t position = 0; // song position of the block's first sample, in samples
    double bpm = 0.0;          // 0 without tempo
    int numerator = 4, denominator = 4;
};

/** Keeps the generator in time with the transport: restarts it, or moves it to the state
    of the song position, before each piece of audio the generator runs for.

    Song: while the transport plays on, the generator simply advances; a block that does
    not start where the last one ended (a locate, a loop, a start elsewhere) is a jump,
    and the state is re-derived from the nearest checkpoint. Until the checkpoints of the
    current Speed and seed are ready a jump restarts at the start point, as Restart does;
    offline (non-real-time) rendering runs to the position instead, from the nearest
    checkpoint at most maxOfflineRun samples back (waiting for the worker to compute it).
    The motion repeats with the checkpoints' horizon: at every whole multiple of it the
    generator is back at its start point, so the state anywhere is the state at the
    position's remainder. Without a position from the host Song behaves as Restart. Before
    position 0 (a pre-roll) the generator waits at its start point. While stopped, every
    mode runs free.
*/
class MotionClock
{
public:
    /** Message thread, while no block runs. */
    void prepare (int seed, double sampleRate) noexcept;

    /** Once per host block, before its first piece: the transport as given. */
    void setTransport (const Transport& transport) noexcept;

    /** Before the generator runs numSamples samples at the given Speed: moves it as the mode
        asks and returns how many leading samples it must hold at its position (the part
        of a pre-roll before the song's start) instead of advancing.
    */
    int beginPiece (LorenzAttractor& lorenz, MotionMode mode, int seed, float speed, bool realtime,
                    int numSamples, const SeedStartPoints& startPoints, SongCheckpointTable& checkpoints) noexcept;

    /** Before beginPiece(): how many of the next numSamples samples the piece may take, so
        that no piece runs across a return to the start point at the horizon.
    */
    int pieceLength (int numSamples) const noexcept;

    const Transport& transport() const noexcept { return hostTransport; }

    /** How many samples the last locate ran the generator for. */
    std::int64_t lastLocateRun() const noexcept { return locateRun; }

    /** The longest run an offline locate makes on the calling thread: about 0.15 s of CPU
        at 48 kHz.
    */
    static constexpr std::int64_t maxOfflineRun = SongCheckpointTable::spacing * 512;

    /** The rate given to prepare(), which song positions in seconds are converted at. */
    double preparedSampleRate() const noexcept { return sampleRate; }

private:
    void locate (LorenzAttractor& lorenz, std::int64_t position, float speed, bool realtime,
                 StartPoint start, SongCheckpointTable& checkpoints) noexcept;

    Transport hostTransport;
    double sampleRate = 44100.0;
    std::int64_t horizon = SongCheckpointTable::horizonAt (44100.0);
    std::int64_t locateRun = 0;
    std::int64_t offsetInBlock = 0;
    bool wasPlaying = false;
    bool followingSong = false; // the generator's state is the song's at expectedPosition
    std::int64_t expectedPosition = 0;
    int lastSeed = 0;
    static constexpr int scratchLength = 512;
    float scratch[3][scratchLength] {};
};
} // namespace quillfern
