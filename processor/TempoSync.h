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
        synced one, which the text then shows; with Sync on and no tempo the text says so.
    */
float effectiveSpeed (float speedParameter, bool sync, int rateIndex, const Transport& transport,
                      SyncedSpeedText& text) noexcept;
} // namespace tempoSync

/** What Speed's text shows while Sync is on. The audio thread publishes each block's
    effective Speed; the text function and the editor read it on whatever thread asks.
*/
class SyncedSpeedText
{
public:
    /** Audio thread: the block's synced Speed; publishNoTempo() when Sync is on but the host
        gives no tempo, clear() when Sync is off.
    */
    void publish (tempoSync::SyncedSpeed synced) noexcept;
    void publishNoTempo() noexcept;
    void clear() noexcept;

    /** Speed's text for a plain value: the value's own text unless Sync is on. While Sync
        drives Speed every value reads as the synced one, since that is what plays.
    */
    juce::String text (float plainValue, int maximumLength) const;

    /** The synced Speed in use, or a negative value while Sync does not drive Speed. */
    float drivenSpeed() const noexcept { return speed.load(); }

private:
    // speed >= 0: synced. Otherwise noTempo tells Sync on without a tempo from Sync off.
    std::atomic<float> speed { -1.0f };
    std::atomic<int> bound { 0 };
    std::atomic<bool> noTempo { false };
};
} // namespace quillfern
