#include "engine/TrailHistory.h"

namespace quillfern
{
static_assert ((kTrailLength & (kTrailLength - 1)) == 0, "the ring index wraps by masking");

TrailHistory::TrailHistory() noexcept
{
    for (int i = 0; i < kTrailLength; ++i)
    {
        pointsX[(std::size_t) i].store (0.5f, std::memory_order_relaxed);
        pointsY[(std::size_t) i].store (0.0f, std::memory_order_relaxed);
        pointsZ[(std::size_t) i].store (0.5f, std::memory_order_relaxed);
    }
}

void TrailHistory::push (float x, float y, float z) noexcept
{
    // Only the audio thread writes the position, so a relaxed load of it is its own last store.
    const auto slot = (std::size_t) writePosition.load (std::memory_order_relaxed);
    pointsX[slot].store (x, std::memory_order_relaxed);
    pointsY[slot].store (y, std::memory_order_relaxed);
    pointsZ[slot].store (z, std::memory_order_relaxed);

    // Release: a reader that sees the new position also sees the point stored before it.
    writePosition.store ((int) ((slot + 1) & (std::size_t) (kTrailLength - 1)), std::memory_order_release);
}

void TrailHistory::copyTo (float* x, float* y, float* z) const noexcept
{
    const auto oldest = (std::size_t) writePosition.load (std::memory_order_acquire);

    for (std::size_t i = 0; i < (std::size_t) kTrailLength; ++i)
    {
        const auto slot = (oldest + i) & (std::size_t) (kTrailLength - 1);
        x[i] = pointsX[slot].load (std::memory_order_relaxed);
        y[i] = pointsY[slot].load (std::memory_order_relaxed);
        z[i] = pointsZ[slot].load (std::memory_order_relaxed);
    }
}
} // namespace quillfern
