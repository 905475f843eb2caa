#include "processor/TempoSync.h"

#include "processor/ValueTexts.h"

namespace quillfern
{
namespace tempoSync
{
namespace
{
struct NoteValue
{
    const char* name;
    double quarterNotes; // bars count as -bars, resolved with the time signature
};

constexpr NoteValue noteValues[] {
    { "4 bars", -4.0 },
    { "2 bars", -2.0 },
    { "1 bar", -1.0 },
    { "1/2", 2.0 },
    { "1/4", 1.0 },
    { "1/8", 0.5 },
    { "1/16", 0.25 },
};

// Each note value appears in this order of forms.
constexpr struct
{
    const char* suffix;
    double factor;
} forms[] {
    { " dotted", 1.5 },
    { "", 1.0 },
    { " triplet", 2.0 / 3.0 },
};

constexpr int numForms = (int) std::size (forms);
constexpr int numRates = (int) std::size (noteValues) * numForms;
} // namespace

juce::StringArray rateNames()
{
    juce::StringArray names;

    for (const auto& value : noteValues)
        for (const auto& form : forms)
            names.add (juce::String (value.name) + form.suffix);

    return names;
}

double rateInQuarterNotes (int rateIndex, int numerator, int denominator) noexcept
{
    const auto index = juce::jlimit (0, numRates - 1, rateIndex);
    const auto& value = noteValues[index / numForms];
    const auto factor = forms[index % numForms].factor;

    if (value.quarterNotes > 0.0)
        return value.quarterNotes * factor;

    const auto validSignature = numerator > 0 && denominator > 0;
    const auto barInQuarters = validSignature ? 4.0 * (double) numerator / (double) denominator : 4.0;
    return -value.quarterNotes * barInQuarters * factor;
}

SyncedSpeed syncedSpeed (double bpm, int rateIndex, int numerator, int denominator) noexcept
{
    const auto secondsPerUnit = rateInQuarterNotes (rateIndex, numerator, denominator) * 60.0 / bpm;
    const auto speed = (float) (1.0 / secondsPerUnit);

    if (! (speed >= minimumSpeed)) // a tempo near 0 or not a number
        return { minimumSpeed, -1 };

    if (speed > maximumSpeed)
        return { maximumSpeed, 1 };

    return { speed, 0 };
}
} // namespace tempoSync

float tempoSync::effectiveSpeed (float speedParameter, bool sync, int rateIndex, const Transport& transport,
                                 SyncedSpeedText& text) noexcept
{
    if (! sync)
    {
        text.clear();
        return speedParameter;
    }

    if (transport.bpm <= 0.0)
    {
        text.publishNoTempo();
        return speedParameter;
    }

    const auto synced = syncedSpeed (transport.bpm, rateIndex, transport.numerator, transport.denominator);
    text.publish (synced);
    return synced.speed;
}

void SyncedSpeedText::publish (tempoSync::SyncedSpeed synced) noexcept
{
    // Once per block on the audio thread: release stores, not full fences. The text's reader
    // that sees the new speed sees its bound too.
    bound.store (synced.bound, std::memory_order_relaxed);
    noTempo.store (false, std::memory_order_relaxed);
    speed.store (synced.speed, std::memory_order_release);
}

void SyncedSpeedText::publishNoTempo() noexcept
{
    noTempo.store (true, std::memory_order_relaxed);
    speed.store (-1.0f, std::memory_order_release);
}

void SyncedSpeedText::clear() noexcept
{
    noTempo.store (false, std::memory_order_relaxed);
    speed.store (-1.0f, std::memory_order_release);
}

juce::String SyncedSpeedText::text (float plainValue, int maximumLength) const
{
    const auto synced = speed.load();

    if (synced < 0.0f)
    {
        // The value plays as set; the note tells why Sync On changes nothing.
        const auto plain = createHzValue (plainValue, maximumLength);
        return noTempo.load() ? plain + " (no host tempo)" : plain;
    }

    const auto limit = bound.load();
    const auto suffix = limit > 0 ? " synced (max)" : limit < 0 ? " synced (min)"
                                                                : " synced";
    return createHzValue (synced, maximumLength) + suffix;
}
} // namespace quillfern
