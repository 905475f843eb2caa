#pragma once

#include <juce_core/juce_core.h>

#include "engine/MotionClock.h"

#include <atomic>

namespace quillfern
{
/** Speed locked to the host's tempo: one unit of the generator's time lasts one note value. */
namespace tempoSync
{
    constexpr float minimumSpeed = 0.1f;
    constexpr float maximumSpeed = 10.0f;
    constexpr int defaultRate = 13; // "1/4"

    /** The Rate choices, longest first: each note value dotted, straight and as a triplet. */
    juce::StringArray rateNames();

    /** The length of a Rate choice in quarter notes; a bar lasts the given time signature
        (4/4 when the host gives none or a nonsensical one).
    */
    double rateInQuarterNotes (int rateIndex, int numerator, int denominator) noexcept;

    struct SyncedSpeed
    {
        float speed = 1.0f;
        int bound = 0; // -1 when held up at the minimum, +1 when held down at the maximum
    };

    /** The Speed that makes one time unit last the Rate's note value at the tempo, kept
        to what the engine supports.
    */
    SyncedSpeed syncedSpeed (double bpm, int rateIndex, int numerator, int denominator) noexcept;
} // namespace tempoSync

class SyncedSpeedText;

namespace tempoSync
{
    /** The block's Speed: the parameter's, or with Sync on and a tempo from the host the
        synced one, which the text then shows.
    */
    float effectiveSpeed (float speedParameter, bool sync, int rateIndex, const Transport& transport,
                          SyncedSpeedText& text) noexcept;
} // namespace tempoSync

/** What Speed's text shows while Sync drives it. The audio thread publishes each block's
    effective Speed; the text function reads it on whatever thread asks for the text.
*/
class SyncedSpeedText
{
public:
    /** Audio thread: the block's synced Speed, or clear() when Sync does not apply. */
    void publish (tempoSync::SyncedSpeed synced) noexcept;
    void clear() noexcept;

    /** Speed's text for a plain value: the value's own text unless Sync drives Speed. */
    juce::String text (float plainValue, int maximumLength) const;

private:
    std::atomic<float> speed { -1.0f };
    std::atomic<int> bound { 0 };
};
} // namespace quillfern
