#include <gtest/gtest.h>

#include "engine/FilterStage.h"
#include "engine/Lanes.h"
#include "engine/ModulationRouting.h"
#include "engine/PanStage.h"
#include "support/FloatBits.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
using namespace quillfern;

using quillfern::test::bitsOf;

/** Inputs around every choice the formulas make, the ends of their ranges and values no
    stage should see but may (NaN, infinities, subnormals), then random ones.
*/
std::vector<float> laneInputs()
{
    std::vector<float> values { 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 1.0e-30f, -1.0e-30f, 1.5f, -1.5f,
                                std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN(), 20000.0f, 48000.0f, 1.0e30f };
    std::mt19937 random { 11 };
    std::uniform_real_distribution<float> wide { -2.0f, 2.0f };

    while (values.size() % 4 != 0 || values.size() < 400)
        values.push_back (wide (random));

    return values;
}

/** Runs a formula over the inputs once per lane type (a rotation of them for each further
    argument) and expects every four-lane result, bit for bit, where float puts it.
*/
template <typename Lanes, typename Formula>
void expectLanesMatchFloat (const char* name, Formula formula)
{
    const auto in = laneInputs();
    const auto n = in.size();
    const auto at = [&] (size_t i, size_t shift) { return in[(i + shift * 7) % n]; };

    for (size_t i = 0; i + 4 <= n; i += 4)
    {
        float a[4], b[4], c[4], out[4];

        for (size_t k = 0; k < 4; ++k)
        {
            a[k] = at (i + k, 0);
            b[k] = at (i + k, 1);
            c[k] = at (i + k, 2);
        }

        lanes::store (out, formula (lanes::load<Lanes> (a), lanes::load<Lanes> (b), lanes::load<Lanes> (c)));

        for (size_t k = 0; k < 4; ++k)
            ASSERT_EQ (bitsOf (out[k]), bitsOf (formula (a[k], b[k], c[k])))
                << name << " at " << a[k] << ", " << b[k] << ", " << c[k];
    }
}

template <typename Lanes>
void expectEveryFormulaMatchesFloat()
{
    namespace f = routing::formula;
    expectLanesMatchFloat<Lanes> ("minimum", [] (auto a, auto b, auto) { return lanes::minimumOf (a, b); });
    expectLanesMatchFloat<Lanes> ("maximum", [] (auto a, auto b, auto) { return lanes::maximumOf (a, b); });
    expectLanesMatchFloat<Lanes> ("low-pass cutoff", [] (auto a, auto, auto) { return lowPassCutoff (a); });
    expectLanesMatchFloat<Lanes> ("high-pass cutoff", [] (auto a, auto, auto) { return highPassCutoff (a); });
    expectLanesMatchFloat<Lanes> ("coefficient", [] (auto a, auto b, auto) { return OnePoleFilter::coefficient (a * decltype (a) (20000.0f), b * b); });
    expectLanesMatchFloat<Lanes> ("pitch delay time", [] (auto s, auto d, auto in) { return f::pitchDelayTime (s, d, in); });
    expectLanesMatchFloat<Lanes> ("flanger delay time", [] (auto s, auto d, auto in) { return f::flangerDelayTime (s, d, in); });
    expectLanesMatchFloat<Lanes> ("level gain", [] (auto s, auto d, auto in) { return f::levelGain (s, d, in); });
    expectLanesMatchFloat<Lanes> ("pan, left", [] (auto l, auto r, auto position) { applyPan (l, r, position); return l; });
    expectLanesMatchFloat<Lanes> ("pan, right", [] (auto l, auto r, auto position) { applyPan (l, r, position); return r; });
}

TEST (Lanes, FourLanesGiveTheBitsOfFourSingleSamples)
{
    expectEveryFormulaMatchesFloat<lanes::Float4>();
}

TEST (Lanes, ThePortableFallbackGivesTheBitsOfFourSingleSamples)
{
    expectEveryFormulaMatchesFloat<lanes::Portable4>();
}

TEST (Lanes, BlocksOfAnyLengthRunEverySampleOnce)
{
    for (int count : { 0, 1, 3, 4, 5, 8, 63, 64, 65 })
    {
        std::vector<int> visits ((size_t) count, 0);
        lanes::forEachLane (count, [&] (int i, auto tag) {
            using Lanes = typename decltype (tag)::Type;
            const auto width = std::is_same_v<Lanes, float> ? 1 : 4;

            for (int k = i; k < i + width; ++k)
                ++visits[(size_t) k];
        });

        for (int i = 0; i < count; ++i)
            EXPECT_EQ (visits[(size_t) i], 1) << "sample " << i << " of " << count;
    }
}
} // namespace
