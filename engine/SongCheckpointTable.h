#pragma once

#include "engine/LorenzAttractor.h"
#include "engine/SeedStartPoints.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace quillfern
{
/** The generator's state every `spacing` samples along a song, for one Speed, one rho, one
    seed and the prepared sample rate, so that a locate costs one look-up and a run of less than
    `spacing` steps.

    A worker thread (SongCheckpoints, beside the processor) computes the states; the audio
    thread only asks for them. The worker also allocates the states when it computes the
    first of them (127 KB at 48 kHz), so an instance that never plays Song never holds them;
    until then every state counts as not ready.

    The audio thread publishes what it wants (Speed, seed) in one atomic word tagged with a
    generation, and rho in a second word with the same tag; the worker writes the states in song order, each tagged with the generation
    it belongs to, so the audio thread can use the first states of a long song while later
    ones are still being computed. A request that changes mid-way abandons the old one.
    Nothing here locks or allocates on the audio thread.
*/
class SongCheckpointTable
{
public:
    static constexpr std::int64_t spacing = 65536;
    static constexpr double coveredSeconds = 3.0 * 3600.0;

    /** The covered length of song in samples at a sample rate: Song's motion repeats with
        this period, so every position has its state within it.
    */
    static std::int64_t horizonAt (double sampleRate) noexcept;

    explicit SongCheckpointTable (const SeedStartPoints& startPoints);

    /** While neither the worker nor a block runs: takes the generator's constants and step
        for the sample rate and sizes the table for the covered length of song. Releases
        the states; the next compute allocates them at the new size.
    */
    void prepare (const LorenzAttractor& prepared, double sampleRate);

    /** Audio thread: the Speed, rho and seed whose states a locate will want. Cheap when
        nothing changed. In real time the worker takes it up at once, since a jump may come
        with any block; offline it waits for demand(), so that a render that never jumps
        far costs the worker nothing.
    */
    void request (float speed, float rho, int seed, bool realtime) noexcept;

    /** Audio thread: hands the last request to the worker if it has not had it yet. */
    void demand() noexcept;

    /** Audio thread: the latest state at or before a song position for the last request.
        In real time only the state of the position's own slot counts, so the run from it
        stays shorter than `spacing`; when that state is not ready yet this returns false.
        Offline, the nearest ready state below is taken, down to the start point.
    */
    bool find (std::int64_t position, bool realtime, StartPoint& state, std::int64_t& statePosition) const noexcept;

    /** Any thread: whether every state of the last request has been computed. */
    bool isComplete() const noexcept;

    /** Any thread: the song position of the latest state computed for the last request,
        -1 when none is.
    */
    std::int64_t readyPosition() const noexcept;

    /** Any thread: whether a worker is there to compute the requested states. */
    bool hasWorker() const noexcept { return workerPresent.load(); }

    /** Worker: the request to compute; 0 before the first. */
    std::uint64_t pendingRequest() const noexcept { return requested.load(); }

    /** Worker: computes every state of a request in song order and marks it complete;
        returns false, leaving it incomplete, as soon as shouldStop says so or the request
        changes (also when its rho is not published yet: the worker then asks again). Allocates the states first if the table has none.
    */
    bool compute (std::uint64_t word, const std::function<bool()>& shouldStop);

protected:
    /** The worker's owner, while no block runs: whether the worker will serve requests. */
    void setWorkerPresent (bool present) noexcept { workerPresent.store (present); }

private:
    struct Entry
    {
        std::atomic<std::uint32_t> generation { 0 };
        std::atomic<float> x { 0.0f }, y { 0.0f }, z { 0.0f };
    };

    static bool read (const Entry& entry, std::uint32_t generation, StartPoint& state) noexcept;

    static std::uint64_t pack (float speed, int seed, std::uint32_t generation) noexcept;

    const SeedStartPoints& startPoints;
    LorenzAttractor prototype;
    std::unique_ptr<Entry[]> entries; // the worker's; the audio thread reads them through states
    std::atomic<const Entry*> states { nullptr };
    int numEntries = 0;

    std::atomic<std::uint64_t> requested { 0 };
    std::atomic<std::uint64_t> requestedRho { 0 }; // rho's bits in the high half, the request's generation in the low
    std::atomic<std::uint32_t> completed { 0 };
    std::atomic<std::uint64_t> progress { 0 }; // the generation in the high half, the states computed for it in the low
    std::atomic<bool> workerPresent { false };

    // The audio thread's own copy of what it last requested.
    std::uint32_t generation = 0;
    std::uint32_t requestedSpeedBits = 0;
    std::uint32_t requestedRhoBits = 0;
    int requestedSeed = -1;
    std::uint64_t wanted = 0, published = 0; // the last request's word, and the last one handed to the worker
    std::uint64_t wantedRho = 0;
};
} // namespace quillfern
