/*
 * Tests how a note value and the host's tempo become a speed, and how the text of Speed reports
 * the result. The arithmetic is checked in two steps: a choice becomes a length in quarter notes,
 * then tempo and length become a speed held within limits. effectiveSpeed returns the speed in
 * force and records the outcome in a SyncedSpeedText, so the text describes the latest call. The
 * last test follows the same path through a whole processor, block by block.
 */
#include <gtest/gtest.h>

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "processor/TempoSync.h"
#include "processor/ValueTextParser.h"
#include "support/TestPlayHead.h"

namespace
{
using namespace quillfern;

TEST (TempoSync, rateChoicesAndTheirLengthsInQuarterNotes)
{
    const auto names = tempoSync::rateNames();
    ASSERT_EQ (names.size(), 21);

    const struct
    {
        const char* name;
        // The time signature counts only for rates given in bars: two bars of 3/4 are 6 quarters
        // and one bar of 6/8 is 6 * 4 / 8 = 3, while 1/2 stays 2 quarters even in 7/8. Dotted
        // multiplies by 1.5 and triplet by 2/3.
        int numerator, denominator;
        double quarters;
    } cases[] {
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
        // indexOf gives -1 for an unknown name, so a misspelt case stops here instead of passing a
        // bad index on.
        ASSERT_GE (index, 0) << c.name;
        EXPECT_DOUBLE_EQ (tempoSync::rateInQuarterNotes (index, c.numerator, c.denominator), c.quarters) << c.name;
    }

    EXPECT_EQ (names[tempoSync::defaultRate], "1/4");
}

TEST (TempoSync, oneTimeUnitPerNoteValueWithinTheEnginesRange)
{
    const auto names = tempoSync::rateNames();
    const struct
    {
        double bpm;
        const char* rate;
        // Beats per second divided by the length in quarters: 120 bpm with "1 bar" is 2 / 4 = 0.5.
        float speed;
        // 1 when the speed was held at the maximum, -1 when held at the minimum, otherwise 0. A
        // result that lands exactly on a limit was not held: 6 bpm with "1/4" is 0.1 and gives 0.
        int bound;
    } cases[] {
        { 120.0, "1/4", 2.0f, 0 },
        { 90.0, "1/4", 1.5f, 0 },
        { 120.0, "1 bar", 0.5f, 0 },
        { 120.0, "1/8", 4.0f, 0 },
        { 300.0, "1/16", 10.0f, 1 }, // 20 units a second: held at the maximum
        { 20.0, "4 bars dotted", 0.1f, -1 },
        { 6.0, "1/4", 0.1f, 0 }, // exactly the minimum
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

    // A tempo is present, but with sync off the set speed of 3 passes through unchanged.
    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, false, tempoSync::defaultRate, transport, text), 3.0f);
    EXPECT_EQ (text.text (3.0f, 100), "3.00 Hz");

    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, true, tempoSync::defaultRate, transport, text), 2.0f);
    EXPECT_EQ (text.text (3.0f, 100), "2.00 Hz synced");
    EXPECT_EQ (text.text (0.5f, 3), "2.00 Hz synced") << "the synced value whatever the position asked about";

    // 900 / 60 is 15 units a second, above the limit, so the speed is held at 10 and the text adds
    // the reason.
    transport.bpm = 900.0;
    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, true, tempoSync::defaultRate, transport, text), 10.0f);
    EXPECT_EQ (text.text (3.0f, 100), "10.0 Hz synced (max)");

    EXPECT_EQ (text.drivenSpeed(), 10.0f);

    transport.bpm = 0.0; // the host gives no tempo: Speed plays as set, and its text says why
    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, true, tempoSync::defaultRate, transport, text), 3.0f);
    EXPECT_EQ (text.text (3.0f, 100), "3.00 Hz (no host tempo)");
    EXPECT_EQ (text.text (0.5f, 100), "0.50 Hz (no host tempo)");
    // A negative driven speed means that no tempo is in control, so it can't be confused with a
    // real speed, which is at least 0.1.
    EXPECT_LT (text.drivenSpeed(), 0.0f);

    EXPECT_EQ (tempoSync::effectiveSpeed (3.0f, false, tempoSync::defaultRate, transport, text), 3.0f);
    EXPECT_EQ (text.text (3.0f, 100), "3.00 Hz") << "Sync off drops the note";
}
// Through the plug-in's own Speed parameter, as a host without tempo (the standalone) runs
// it: Sync On says there is no tempo, the value stays editable by text, and a tempo syncs.
TEST (TempoSync, speedParameterTextFollowsTheBlocksTempo)
{
    QuillfernTemplateAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& speed = *processor.valueTreeState.getParameter (kParameter_Speed);
    // The setter takes a position from 0 to 1, so the 3 Hz are converted first.
    speed.setValueNotifyingHost (speed.convertTo0to1 (3.0f));
    processor.valueTreeState.getParameter (kParameter_Sync)->setValueNotifyingHost (1.0f);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Run after each change of the play head, before the text is read, because the tempo reaches
    // the text through processing.
    const auto block = [&] {
        buffer.clear();
        processor.processBlock (buffer, midi);
    };

    block(); // no play head at all
    EXPECT_EQ (speed.getCurrentValueAsText(), "3.00 Hz (no host tempo)");

    const struct
    {
        const char* typed;
        float plain;
    } typedTexts[] {
        { "3.00 Hz (no host tempo)", 3.0f },
        { "4 Hz", 4.0f },
        { "0.5", 0.5f },
    };

    for (const auto& t : typedTexts)
    {
        // Zero is none of the expected values, so a parser that reports success without writing a
        // result still fails.
        float plain = 0.0f;
        EXPECT_TRUE (parseValueText (speed, t.typed, plain)) << t.typed;
        EXPECT_FLOAT_EQ (plain, t.plain) << t.typed;
    }

    test::TestPlayHead playHead;
    playHead.bpm = 120.0;
    processor.setPlayHead (&playHead);
    block();
    EXPECT_EQ (speed.getCurrentValueAsText(), "2.00 Hz synced");
    EXPECT_FLOAT_EQ (processor.syncedSpeedText.drivenSpeed(), 2.0f);

    playHead.bpm = 0.0;
    block();
    // The set value comes back, which shows that syncing to 2 Hz never overwrote the parameter's
    // own 3 Hz.
    EXPECT_EQ (speed.getCurrentValueAsText(), "3.00 Hz (no host tempo)");
    // The play head is declared after the processor and so destroyed before it; detaching it
    // leaves the processor no dangling pointer.
    processor.setPlayHead (nullptr);
}
} // namespace
