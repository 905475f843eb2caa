#include "engine/SongCheckpointTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillfern
{
namespace
{
// A generation comes back after about four million changes of Speed or seed (half a
// day of Speed automated at block rate); a stale state would then also have to have
// survived every run since to be taken.
constexpr std::uint32_t generationMask = (1u << 22) - 1;
constexpr int chunk = 4096;

std::uint32_t bitsOf (float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

float floatOf (std::uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

std::int64_t SongCheckpointTable::horizonAt (double sampleRate) noexcept
{
    return std::max<std::int64_t> (1, (std::int64_t) (coveredSeconds * sampleRate));
}

SongCheckpointTable::SongCheckpointTable (const SeedStartPoints& points)
    : startPoints (points)
{
}

std::uint64_t SongCheckpointTable::pack (float speed, int seed, std::uint32_t requestGeneration) noexcept
{
    return ((std::uint64_t) bitsOf (speed) << 32) | ((std::uint64_t) (std::uint32_t) seed << 22) | requestGeneration;
}

void SongCheckpointTable::prepare (const LorenzAttractor& prepared, double sampleRate)
{
    prototype = prepared;
    numEntries = (int) (horizonAt (sampleRate) / spacing) + 1;
    states.store (nullptr);
    entries.reset();
    requested.store (0);
    completed.store (0);
    progress.store (0);
    requestedSeed = -1; // the next request gets a new generation
    wanted = 0;
    published = 0;
}

void SongCheckpointTable::request (float speed, float rho, int seed, bool realtime) noexcept
{
    const auto speedBits = bitsOf (speed);
    const auto rhoBits = bitsOf (rho);

    if (speedBits != requestedSpeedBits || rhoBits != requestedRhoBits || seed != requestedSeed)
    {
        generation = (generation + 1) & generationMask;
        generation = generation == 0 ? 1 : generation; // 0 marks a state as not written
        requestedSpeedBits = speedBits;
        requestedRhoBits = rhoBits;
        requestedSeed = seed;
        wanted = pack (speed, seed, generation);
        wantedRho = ((std::uint64_t) rhoBits << 32) | generation;
    }

    if (realtime)
        demand();
}

void SongCheckpointTable::demand() noexcept
{
    if (wanted != published)
    {
        published = wanted;
        requestedRho.store (wantedRho); // before the word: a worker that sees the word finds its rho
        requested.store (wanted);
    }
}

bool SongCheckpointTable::read (const Entry& entry, std::uint32_t wantedGeneration, StartPoint& state) noexcept
{
    // A sequence lock per state: the tag read before and after the values must both be ours.
    const auto before = entry.generation.load (std::memory_order_acquire);
    const StartPoint candidate { entry.x.load (std::memory_order_relaxed),
                                 entry.y.load (std::memory_order_relaxed),
                                 entry.z.load (std::memory_order_relaxed) };
    std::atomic_thread_fence (std::memory_order_acquire);
    const auto after = entry.generation.load (std::memory_order_relaxed);

    if (before != wantedGeneration || after != wantedGeneration)
        return false;

    state = candidate;
    return true;
}

bool SongCheckpointTable::find (std::int64_t position, bool realtime, StartPoint& state, std::int64_t& statePosition) const noexcept
{
    if (numEntries == 0 || requestedSeed < 0 || position < 0)
        return false;

    const auto* written = states.load (std::memory_order_acquire);
    auto index = (int) std::min<std::int64_t> (position / spacing, numEntries - 1);

    if (realtime)
    {
        if (written == nullptr || position / spacing >= numEntries || ! read (written[index], generation, state))
            return false;

        statePosition = index * spacing;
        return true;
    }

    for (; index > 0 && written != nullptr; --index)
    {
        if (read (written[index], generation, state))
        {
            statePosition = index * spacing;
            return true;
        }
    }

    state = startPoints[requestedSeed];
    statePosition = 0;
    return true;
}

bool SongCheckpointTable::isComplete() const noexcept
{
    const auto word = requested.load();
    return word != 0 && completed.load() == (std::uint32_t) (word & generationMask);
}

std::int64_t SongCheckpointTable::readyPosition() const noexcept
{
    const auto tag = (std::uint32_t) (requested.load() & generationMask);
    const auto word = progress.load();

    if (tag == 0 || (std::uint32_t) (word >> 32) != tag || (std::uint32_t) word == 0)
        return -1;

    return ((std::int64_t) (std::uint32_t) word - 1) * spacing;
}

bool SongCheckpointTable::compute (std::uint64_t word, const std::function<bool()>& shouldStop)
{
    const auto speed = floatOf ((std::uint32_t) (word >> 32));
    const auto seed = (int) ((word >> 22) & 1023);
    const auto tag = (std::uint32_t) (word & generationMask);
    const auto rhoWord = requestedRho.load();

    if ((std::uint32_t) rhoWord != tag)
        return false;

    if (entries == nullptr)
    {
        entries = std::make_unique<Entry[]> ((size_t) numEntries);
        states.store (entries.get(), std::memory_order_release);
    }

    // The same generate() as the audio thread, so every state is bit for bit what
    // playing through would have reached.
    auto lorenz = prototype;
    lorenz.rho = floatOf ((std::uint32_t) (rhoWord >> 32));
    const auto start = startPoints[seed];
    lorenz.setPosition (start.x, start.y, start.z);
    std::vector<float> scratch ((size_t) chunk * 3);

    for (int index = 0; index < numEntries; ++index)
    {
        if (index > 0)
        {
            for (std::int64_t done = 0; done < spacing; done += chunk)
            {
                if (shouldStop() || requested.load (std::memory_order_relaxed) != word)
                    return false;

                lorenz.generate (speed, scratch.data(), scratch.data() + chunk, scratch.data() + 2 * chunk,
                                 (int) std::min<std::int64_t> (chunk, spacing - done));
            }
        }

        auto& entry = entries[(size_t) index];
        entry.generation.store (0, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        entry.x.store (lorenz.x, std::memory_order_relaxed);
        entry.y.store (lorenz.y, std::memory_order_relaxed);
        entry.z.store (lorenz.z, std::memory_order_relaxed);
        entry.generation.store (tag, std::memory_order_release);
        progress.store (((std::uint64_t) tag << 32) | (std::uint32_t) (index + 1));
    }

    completed.store (tag);
    return true;
}
} // namespace quillfern
