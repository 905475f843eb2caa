#include <gtest/gtest.h>

#include "processor/ValueTexts.h"

#include <limits>

using namespace quillfern;

namespace
{
using TextFunction = juce::String (*) (float, int);

struct TextCase
{
    TextFunction function;
    float value;
    const char* expected;
};

void PrintTo (const TextCase& c, std::ostream* os)
{
    *os << c.value << " -> \"" << c.expected << "\"";
}

class ValueTexts : public testing::TestWithParam<TextCase>
{};

TEST_P (ValueTexts, readAsListedForAnyLengthLimit)
{
    const auto& c = GetParam();

    for (const auto limit : { 100, 0, 3, 1 })
        EXPECT_EQ (c.function (c.value, limit), juce::String (c.expected)) << "value " << c.value << ", limit " << limit;
}

INSTANTIATE_TEST_SUITE_P (Texts, ValueTexts, testing::Values (TextCase { createHzValue, 0.1f, "0.10 Hz" }, TextCase { createHzValue, 1.0f, "1.00 Hz" }, TextCase { createHzValue, 2.5749998f, "2.57 Hz" }, TextCase { createHzValue, 9.999f, "10.00 Hz" }, TextCase { createHzValue, 10.0f, "10.0 Hz" }, TextCase { createHzValue, 999.9f, "999.9 Hz" }, TextCase { createHzValue, 999.96f, "1000.0 Hz" }, TextCase { createHzValue, 1000.0f, "1.00 kHz" }, TextCase { createHzValue, 12345.0f, "12.35 kHz" }, TextCase { createHzValue, -5.0f, "-5.00 Hz" }, TextCase { createPercentValue, 100.0f, "100.0 %" }, TextCase { createPercentValue, 0.0f, "0.0 %" }, TextCase { createPercentValue, 12.25f, "12.2 %" }, TextCase { createBipolarPercentValue, 50.0f, "+50.0 %" }, TextCase { createBipolarPercentValue, -100.0f, "-100.0 %" }, TextCase { createBipolarPercentValue, 0.0f, "0.0 %" }, TextCase { createBipolarPercentValue, -0.04f, "-0.0 %" }, TextCase { createBipolarPercentValue, 0.25f, "+0.2 %" }, TextCase { createMillisecondValue, 12.34f, "12.3 ms" }, TextCase { createMillisecondValue, 49.96f, "50.0 ms" }, TextCase { createMillisecondValue, 50.0f, "50 ms" }, TextCase { createMillisecondValue, 99.96f, "100 ms" }, TextCase { createMillisecondValue, 123.46f, "123 ms" }, TextCase { createBipolarDegreeValue, 12.345f, "+12.3 deg" }, TextCase { createBipolarDegreeValue, 0.96f, "+0.9 deg" }, TextCase { createBipolarDegreeValue, -45.0f, "-45.0 deg" }, TextCase { createBipolarDegreeValue, 0.0f, "0.0 deg" }, TextCase { createDegreeValue, -45.0f, "45.0 deg" }, TextCase { createDecibelValue, -6.0f, "-6.0 dB" }, TextCase { createDecibelValue, 3.0f, "+3.0 dB" }, TextCase { createDecibelValue, 0.0f, "0.0 dB" }, TextCase { createSpeedValue, -1.5f, "1.50 rev" }, TextCase { createSpeedValue, 2.0f, "2.00 fwd" }, TextCase { createSpeedValue, 0.0f, "stop" }, TextCase { createSpeedValue, std::numeric_limits<float>::quiet_NaN(), "stop" }, TextCase { createBipolarHzValue, -2.5f, "-2.50 Hz" }, TextCase { createBipolarHzValue, 2.5f, "+2.50 Hz" }, TextCase { createTextValue, 2.7f, "2" }, TextCase { createTextValue, -2.7f, "-2" }, TextCase { createInterpolationValue, 0.0f, "Lo-Fi" }, TextCase { createInterpolationValue, 1.0f, "Vintage" }, TextCase { createInterpolationValue, 2.0f, "Modern" }, TextCase { createInterpolationValue, 1.5f, "" }));
} // namespace
