/*
 * Tests parseValueText, which reads typed text as a plain value for a given parameter or refuses
 * it. The return value tells whether the text was accepted, and the value comes back through a
 * reference argument. Shown texts from across each unit's range are first parsed and shown again;
 * hand-written inputs then try units, rescaling, malformed numbers and choices.
 */
#include <gtest/gtest.h>

#include "processor/ParameterFactory.h"
#include "processor/ValueTextParser.h"

using namespace quillfern;

namespace
{
// Builds a linear parameter with the start of the range as its default. Only unit and range matter
// to these tests, so ID and name are fixed.
std::unique_ptr<juce::RangedAudioParameter> parameterIn (ParameterUnit unit, juce::Range<float> range)
{
    return createContinuousParameter ("P", "P", range, range.getStart(), unit, ParameterMapping::Linear);
}

// Whatever a value text shows, typed back, gives a value that shows the same text: a user
// can copy what they see.
TEST (ValueTextParser, EveryShownTextReadsBackToTheSameText)
{
    const struct
    {
        ParameterUnit unit;
        juce::Range<float> range;
        const char* what;
    } units[] = {
        { ParameterUnit::Hz, { 0.1f, 20000.0f }, "Hz and kHz" },
        { ParameterUnit::BipolarHz, { -50.0f, 50.0f }, "signed Hz" },
        { ParameterUnit::Percent, { 0.0f, 100.0f }, "percent" },
        { ParameterUnit::BipolarPercent, { -100.0f, 100.0f }, "signed percent" },
        { ParameterUnit::Decibel, { -24.0f, 12.0f }, "dB" },
        { ParameterUnit::Millisecond, { 0.0f, 500.0f }, "ms" },
        { ParameterUnit::Degree, { 0.0f, 360.0f }, "deg" },
        { ParameterUnit::BipolarDegree, { -180.0f, 180.0f }, "signed deg" },
        { ParameterUnit::Text, { 0.0f, 16.0f }, "bare number" },
    };

    for (const auto& u : units)
    {
        const auto parameter = parameterIn (u.unit, u.range);

        // Steps of 1/64 are exact in a float, and the 65 positions include both ends of the range.
        for (int i = 0; i <= 64; ++i)
        {
            const auto normalised = (float) i / 64.0f;
            const auto shown = parameter->getText (normalised, 0);
            SCOPED_TRACE (juce::String (u.what) + ": " + shown);

            float plain = -12345.0f;
            ASSERT_TRUE (parseValueText (*parameter, shown, plain));
            // Compares texts, not values, because showing a value rounds it: position 1/64 of 0 to
            // 100 percent is 1.5625, shows "1.6 %" and reads back as 1.6.
            EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (plain), 0), shown);
        }
    }
}

TEST (ValueTextParser, UnitsMayBeLeftOutRescaledOrWrittenInAnyCase)
{
    const auto hz = parameterIn (ParameterUnit::Hz, { 20.0f, 20000.0f });
    const auto ms = parameterIn (ParameterUnit::Millisecond, { 0.0f, 2000.0f });
    const auto db = parameterIn (ParameterUnit::Decibel, { -24.0f, 12.0f });

    const struct
    {
        // Refers to the parameters owned by the pointers above, which have to outlive the table.
        const juce::RangedAudioParameter& parameter;
        const char* typed;
        bool accepted;
        // In the parameter's own unit, so "1.5 kHz" becomes 1500 and "1.2 s" becomes 1200 ms.
        // "3e4" gives 30000 although the range ends at 20000: the parser does not limit a value.
        // An exponent needs digits on both sides, so "e5" and "1e" are refused, as is a unit of
        // another kind.
        float expected;
    } cases[] = {
        { *hz, "440", true, 440.0f },
        { *hz, "440hz", true, 440.0f },
        { *hz, "1.5 kHz", true, 1500.0f },
        { *hz, "1,5 KHZ", true, 1500.0f },
        { *hz, "3e4", true, 30000.0f },
        { *hz, "440 ms", false, 0.0f },
        { *ms, "1.2 s", true, 1200.0f },
        { *ms, "250ms", true, 250.0f },
        { *ms, "250 Hz", false, 0.0f },
        { *db, "-6 dB", true, -6.0f },
        { *db, "+3db", true, 3.0f },
        { *db, "-6 %", false, 0.0f },
        { *db, "-", false, 0.0f },
        { *db, "e5", false, 0.0f },
        { *db, "1e", false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // Lies outside every range used here, so a refused text that still writes a result is
        // noticed.
        float plain = -12345.0f;
        EXPECT_EQ (parseValueText (c.parameter, c.typed, plain), c.accepted);
        EXPECT_FLOAT_EQ (plain, c.accepted ? c.expected : -12345.0f) << "left alone when refused";
    }
}

TEST (ValueTextParser, ChoicesByNameOrIndexAndTextsWithoutOneUnitOnlyBare)
{
    const auto choice = createChoiceParameter ("C", "C", { "X", "Y", "Z" }, 1);
    const struct
    {
        const char* typed;
        bool accepted;
        // The index of the choice. Names match in any case and with spaces around them; a number
        // must be a whole index, so "1.5" is refused.
        float expected;
    } choiceCases[] = { { "Z", true, 2.0f }, { " y ", true, 1.0f }, { "0", true, 0.0f }, { "1.5", false, 0.0f }, { "W", false, 0.0f } };

    for (const auto& c : choiceCases)
    {
        float plain = -1.0f;
        EXPECT_EQ (parseValueText (*choice, c.typed, plain), c.accepted) << c.typed;

        // For a refused text only the return value is checked here.
        if (c.accepted)
        {
            EXPECT_EQ (plain, c.expected) << c.typed;
        }
    }

    // "0.50 rev" and "0.50 fwd" share no unit, and the word carries the sign: only a bare
    // signed number is taken.
    const auto speed = parameterIn (ParameterUnit::Speed, { -2.0f, 2.0f });
    float plain = 0.0f;
    EXPECT_TRUE (parseValueText (*speed, "-0.5", plain));
    // The sign has to survive parsing, since on this range it tells the two directions apart.
    EXPECT_FLOAT_EQ (plain, -0.5f);
    EXPECT_FALSE (parseValueText (*speed, "0.50 rev", plain));
    EXPECT_FALSE (parseValueText (*speed, "0.50 fwd", plain));
}
} // namespace
