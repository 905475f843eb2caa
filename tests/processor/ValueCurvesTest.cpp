/*
 * Tests the functions that map a position from 0 to 1 onto a value range, and those that turn a
 * value back into a position. A table of single points feeds one parameterised test and includes
 * inputs outside the range and NaN. Separate tests then sweep whole ranges to show that each unmap
 * undoes its map and that the bipolar curves are symmetric. All the curves take start, end and
 * input in that order, which lets the tables hold them as plain function pointers.
 */
#include <gtest/gtest.h>

#include "processor/ValueCurves.h"

#include <cmath>
#include <limits>

using namespace quillfern;

namespace
{
using Curve = float (*) (float, float, float);

struct CurveCase
{
    const char* name;
    Curve curve;
    // For a map, input is a position and expected a value between start and end; for an unmap it
    // is the other way round.
    float start, end, input, expected;
};

// The expected results are finite, so a curve that lets NaN through fails the comparison. Maps
// must turn NaN into the end of the range, unmaps into position 0.
const float nan = std::numeric_limits<float>::quiet_NaN();

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CurveCase; otherwise a failing case is printed as raw bytes.
void PrintTo (const CurveCase& c, std::ostream* os)
{
    *os << c.name << " (" << c.input << ")";
}

// Needs no state of its own; it only ties the parameter type to the test below.
class CurveValues : public testing::TestWithParam<CurveCase>
{};

TEST_P (CurveValues, giveTheListedResult)
{
    const auto& c = GetParam();
    // The tolerance grows with the expected value: 0.001 at 100, but 0.00001 for anything up to 1.
    // Without the lower bound of 1 it would shrink to nothing where 0 is expected.
    EXPECT_NEAR (c.curve (c.start, c.end, c.input), c.expected, 1.0e-5f * std::max (1.0f, std::abs (c.expected)))
        << c.name << " at " << c.input;
}

// Quadratic: 0.25 gives 0.1 + 0.0625 * 9.9 = 0.71875. Squaring drops the sign, so -0.5 gives the
// same as 0.5, and -1 gives the end, not the start. 1.5 would go past the end and is held at 10.
// The linear map does hold a negative position at the start. The bipolar curves work outwards from
// the centre: 0.25 lies halfway to the start, so -0.5 becomes -0.25 when squared with its sign
// kept, giving -25, and -0.125 when cubed, giving -12.5.
INSTANTIATE_TEST_SUITE_P (Curves, CurveValues, testing::Values (
                                                   // Speed: quadratic on 0.1 .. 10
                                                   CurveCase { "quadratic map", quillfernQuadraticMapFunction, 0.1f, 10.0f, 0.0f, 0.1f }, CurveCase { "quadratic map", quillfernQuadraticMapFunction, 0.1f, 10.0f, 1.0f, 10.0f }, CurveCase { "quadratic map", quillfernQuadraticMapFunction, 0.1f, 10.0f, 0.5f, 2.5749998f }, CurveCase { "quadratic map", quillfernQuadraticMapFunction, 0.1f, 10.0f, 0.25f, 0.71875f }, CurveCase { "quadratic map below 0", quillfernQuadraticMapFunction, 0.1f, 10.0f, -0.5f, 0.1f + 0.25f * 9.9f }, CurveCase { "quadratic map beyond 1", quillfernQuadraticMapFunction, 0.1f, 10.0f, 1.5f, 10.0f }, CurveCase { "quadratic map at -1", quillfernQuadraticMapFunction, 0.1f, 10.0f, -1.0f, 10.0f }, CurveCase { "quadratic unmap", quillfernQuadraticUnMapFunction, 0.1f, 10.0f, 1.0f, 0.3015113f },
                                                   // Depth: linear on -100 .. 100
                                                   CurveCase { "linear map", quillfernLinearMapFunction, -100.0f, 100.0f, 0.5f, 0.0f }, CurveCase { "linear map", quillfernLinearMapFunction, -100.0f, 100.0f, 0.25f, -50.0f }, CurveCase { "linear map below 0", quillfernLinearMapFunction, -100.0f, 100.0f, -2.0f, -100.0f }, CurveCase { "linear map NaN", quillfernLinearMapFunction, -100.0f, 100.0f, nan, 100.0f }, CurveCase { "linear unmap above", quillfernLinearUnMapFunction, -100.0f, 100.0f, 150.0f, 1.0f }, CurveCase { "linear unmap below", quillfernLinearUnMapFunction, -100.0f, 100.0f, -150.0f, 0.0f },
                                                   // Bipolar quadratic
                                                   CurveCase { "bipolar quadratic map", quillfernBipolarQuadraticMapFunction, -100.0f, 100.0f, 0.25f, -25.0f }, CurveCase { "bipolar quadratic map", quillfernBipolarQuadraticMapFunction, -100.0f, 100.0f, 0.75f, 25.0f }, CurveCase { "bipolar quadratic map", quillfernBipolarQuadraticMapFunction, -100.0f, 100.0f, 0.5f, 0.0f }, CurveCase { "bipolar quadratic map", quillfernBipolarQuadraticMapFunction, -100.0f, 100.0f, 0.0f, -100.0f }, CurveCase { "bipolar quadratic map", quillfernBipolarQuadraticMapFunction, -100.0f, 100.0f, 1.0f, 100.0f }, CurveCase { "bipolar quadratic unmap", quillfernBipolarQuadraticUnMapFunction, -100.0f, 100.0f, -25.0f, 0.25f },
                                                   // Bipolar cubic
                                                   CurveCase { "bipolar cubic map", quillfernBipolarCubicMapFunction, -100.0f, 100.0f, 0.25f, -12.5f }, CurveCase { "bipolar cubic map", quillfernBipolarCubicMapFunction, -100.0f, 100.0f, 0.75f, 12.5f }, CurveCase { "bipolar cubic unmap", quillfernBipolarCubicUnMapFunction, -100.0f, 100.0f, 12.5f, 0.75f },
                                                   // Cubic
                                                   CurveCase { "cubic map", quillfernCubicMapFunction, 0.0f, 100.0f, 0.5f, 12.5f }, CurveCase { "cubic map NaN", quillfernCubicMapFunction, 0.0f, 100.0f, nan, 100.0f }, CurveCase { "cubic unmap", quillfernCubicUnMapFunction, 0.0f, 100.0f, 12.5f, 0.5f },
                                                   // Values that are not numbers unmap to the start
                                                   CurveCase { "linear unmap NaN", quillfernLinearUnMapFunction, -100.0f, 100.0f, nan, 0.0f }, CurveCase { "quadratic unmap NaN", quillfernQuadraticUnMapFunction, 0.1f, 10.0f, nan, 0.0f }, CurveCase { "cubic unmap NaN", quillfernCubicUnMapFunction, 0.0f, 100.0f, nan, 0.0f }, CurveCase { "bipolar quadratic unmap NaN", quillfernBipolarQuadraticUnMapFunction, -100.0f, 100.0f, nan, 0.0f }, CurveCase { "bipolar cubic unmap NaN", quillfernBipolarCubicUnMapFunction, -100.0f, 100.0f, nan, 0.0f }));

TEST (Curves, speedMidPositionIsTheFloatResultExactly)
{
    // Exact equality, unlike the tolerant case in the table above: rearranging the formula could
    // change the last bit, and with it a displayed value that lies this close to a rounding
    // border.
    EXPECT_EQ (quillfernQuadraticMapFunction (0.1f, 10.0f, 0.5f), 0.1f + 0.25f * 9.9f);
}

TEST (Curves, unmapInvertsMapAcrossTheRange)
{
    const struct
    {
        // Each row must pair a map with its own inverse and use one range for both.
        Curve map, unmap;
        float start, end;
    } pairs[] {
        { quillfernLinearMapFunction, quillfernLinearUnMapFunction, -100.0f, 100.0f },
        { quillfernQuadraticMapFunction, quillfernQuadraticUnMapFunction, 0.1f, 10.0f },
        { quillfernCubicMapFunction, quillfernCubicUnMapFunction, 0.0f, 100.0f },
        { quillfernBipolarQuadraticMapFunction, quillfernBipolarQuadraticUnMapFunction, -100.0f, 100.0f },
        { quillfernBipolarCubicMapFunction, quillfernBipolarCubicUnMapFunction, -100.0f, 100.0f },
    };

    for (const auto& pair : pairs)
        for (int i = 0; i <= 100; ++i)
        {
            // Dividing a whole counter avoids the error that adding 0.01 repeatedly would build
            // up, and it reaches 0, 0.5 and 1 exactly.
            const auto position = (float) i / 100.0f;
            const auto value = pair.map (pair.start, pair.end, position);
            // Looser than the table's tolerance because the unmap takes a root, which can magnify
            // rounding errors where the curve is flat: near the start, or near the centre for the
            // bipolar curves.
            EXPECT_NEAR (pair.unmap (pair.start, pair.end, value), position, 2.0e-4f) << "position " << position;
        }
}

TEST (Curves, bipolarCurvesArePointSymmetricAboutTheCentre)
{
    // Half the range is enough, since each step tests v together with 1 - v. At 50 both are 0.5,
    // so the centre has to map to 0.
    for (int i = 0; i <= 50; ++i)
    {
        const auto v = (float) i / 100.0f;
        // With v = 0.25 this compares -25 with the negated 25 at 0.75. Negation mirrors the values
        // only because the range itself is centred on 0.
        EXPECT_NEAR (quillfernBipolarQuadraticMapFunction (-100.0f, 100.0f, v),
                     -quillfernBipolarQuadraticMapFunction (-100.0f, 100.0f, 1.0f - v), 1.0e-4f);
        EXPECT_NEAR (quillfernBipolarCubicMapFunction (-100.0f, 100.0f, v),
                     -quillfernBipolarCubicMapFunction (-100.0f, 100.0f, 1.0f - v), 1.0e-4f);
    }
}
} // namespace
