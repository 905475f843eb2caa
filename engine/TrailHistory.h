#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// Points of history the editor draws; kept at namespace scope so every user of the
// processor header sees it unqualified.
inline constexpr int kTrailLength = 8192;

namespace quillfern
{
/** The decimated history of the three modulation signals that the editor draws.

    A ring of kTrailLength points with an atomically published write position: the
    audio thread's push costs three element stores and one position store whatever
    the length, and the message thread copies the whole history without a lock.
    Every slot starts at the rest point (0.5, 0.0, 0.5), which readers treat as
    "not yet written". A copy taken while a push is under way may show the newest
    point in the oldest slot; that is accepted, as for any lock-free snapshot.
*/
class TrailHistory
{
public:
    TrailHistory() noexcept;

    /** Audio thread: appends one point, values already mapped to 0..1. */
    void push (float x, float y, float z) noexcept;

    /** Message thread: writes kTrailLength values into each array, oldest first,
        newest last; slots never written hold the rest point.
    */
    void copyTo (float* x, float* y, float* z) const noexcept;

private:
    std::array<std::atomic<float>, kTrailLength> pointsX, pointsY, pointsZ;
    std::atomic<int> writePosition { 0 }; // the slot the next push fills, which is also the oldest point
};
} // namespace quillfern
