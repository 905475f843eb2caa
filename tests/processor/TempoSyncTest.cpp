#include <gtest/gtest.h>

#include "processor/TempoSync.h"

namespace
{
using namespace quillfern;

TEST (TempoSync, rateChoicesAndTheirLengthsInQuarterNotes)
{
    const auto names = tempoSync::rateNames();
    ASSERT_EQ (names.size(), 21);

    const struct { const char* name; int numerator, denominator; double quarters; } cases[] {
        { "4 bars dotted", 4, 4, 24.0 },
        { "4 bars", 4, 4, 16.0 },
        { "2 bars", 3, 4, 6.0 },
        { "1 bar", 6, 8, 3.0 },
        { "1 bar", 0, 0, 4.0 }, // no time signature: 4/4
        { "1 bar triplet", 4, 4, 8.0 / 3.0 },
        { "1/2", 7, 8, 2.0 },
        { "1/4", 4, 4, 1.0 },
        { "1/4 dotted", 4, 4, 1.5 },
        { "1/8 triplet", 4, 4, 1.0 / 3.0 },
        { "1/16", 4, 4, 0.25 },
        { "1/16 triplet", 4, 4, 1.0 / 6.0 },
    };

    for (const auto& c : cases)
    {
        const auto index = names.indexOf (c.name);
        ASSERT_GE (index, 0) << c.name;
        EXPECT_DOUBLE_EQ (tempoSync::rateInQuarterNotes (index, c.numerator, c.denominator), c.quarters) << c.name;
    }

    EXPECT_EQ (names[tempoSync::defaultRate], "1/4");
}

TEST (TempoSync, oneTimeUnitPerNoteValueWithinTheEnginesRange)
{
    const auto names = tempoSync::rateNames();
    const struct { double bpm; const char* rate; float speed; int bound; } cases[] {
        { 120.0, "1/4", 2.0f, 0 },
        { 90.0, "1/4", 1.5f, 0 },
        { 120.0, "1 bar", 0.5f, 0 },
        { 120.0, "1/8", 4.0f, 0 },
        { 300.0, "1/16", 10.0f, 1 },     // 20 units a second: held at the maximum
        { 20.0, "4 bars dotted", 0.1f, -1 },
        { 6.0, "1/4", 0.1f, 0 },         // exactly the minimum
    };

    for (const auto& c : cases)
    {
        const auto synced = tempoSync::syncedSpeed (c.bpm, names.indexOf (c.rate), 4, 4);
        EXPECT_FLOAT_EQ (synced.speed, c.speed) << c.bpm << " " << c.rate;
        EXPECT_EQ (synced.bound, c.bound) << c.bpm << " " << c.rate;
    }
}

TEST (TempoSync, speedFollowsTempoOnlyWithSyncOnAndATempoAndItsTextSaysSo)
{
    SyncedSpeedText text;
    Transport transport;
    transport.bpm = 120.0;

    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, false, tempoSync::defaultRate, transport, text), 3.0f);
    EXPECT_EQ (text.text (3.0f, 100), "3.00 Hz");

    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, true, tempoSync::defaultRate, transport, text), 2.0f);
    EXPECT_EQ (text.text (3.0f, 100), "2.00 Hz synced");
    EXPECT_EQ (text.text (0.5f, 3), "2.00 Hz synced") << "the synced value whatever the position asked about";

    transport.bpm = 900.0;
    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, true, tempoSync::defaultRate, transport, text), 10.0f);
    EXPECT_EQ (text.text (3.0f, 100), "10.0 Hz synced (max)");

    transport.bpm = 0.0; // the host gives no tempo
    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, true, tempoSync::defaultRate, transport, text), 3.0f);
    EXPECT_EQ (text.text (3.0f, 100), "3.00 Hz");
}
} // namespace
