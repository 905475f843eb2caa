#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "engine/AttractorCharacter.h"
#include "engine/EffectChain.h"
#include "engine/LorenzAttractor.h"
#include "engine/SeedStartPoints.h"
#include "processor/ParameterIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace quillfern;
using namespace quillfern::test;

constexpr double rate = 48000.0;
constexpr int blockLength = 512;

struct Trace
{
    std::vector<float> x, y, z;
};

// Runs a prepared generator for numSamples at a Speed, in blocks, and keeps every signal.
Trace run (LorenzAttractor& lorenz, float speed, int numSamples)
{
    Trace t;
    t.x.resize ((size_t) numSamples);
    t.y.resize ((size_t) numSamples);
    t.z.resize ((size_t) numSamples);

    for (int done = 0; done < numSamples; done += blockLength)
    {
        const auto n = std::min (blockLength, numSamples - done);
        lorenz.generate (speed, t.x.data() + done, t.y.data() + done, t.z.data() + done, n);
    }

    return t;
}

bool sameBits (const SignalScale& a, const SignalScale& b)
{
    return std::memcmp (&a, &b, sizeof (SignalScale)) == 0;
}

TEST (Character, theDefaultIsTheClassicAttractorExactlyAndTheEndsSettleAndRunWild)
{
    EXPECT_EQ (character::rhoFor (0.5f), 28.0f);
    EXPECT_TRUE (sameBits (character::signalScaleFor (28.0f), SignalScale {}));

    const SignalScale classic;
    EXPECT_EQ (classic.x, 0.05f);
    EXPECT_EQ (classic.y, 0.036f);
    EXPECT_EQ (classic.z, 0.04f);
    EXPECT_EQ (classic.zCentre, 23.5f);

    const struct
    {
        float character, lowest, highest;
    } cases[] {
        { 0.0f, 11.19f, 11.21f },  // below 13.9: spirals straight onto a resting point
        { 0.25f, 17.6f, 17.8f },   // a chaotic transient that settles
        { 0.43f, 24.6f, 25.0f },   // about where the resting points lose their pull
        { 0.75f, 44.2f, 44.4f },   // larger wings
        { 1.0f, 69.99f, 70.01f },  // the wild end
        { -1.0f, 11.19f, 11.21f }, // outside 0..1: held to the ends
        { 2.0f, 69.99f, 70.01f },
    };

    for (const auto& c : cases)
    {
        const auto rho = character::rhoFor (c.character);
        EXPECT_GE (rho, c.lowest) << c.character;
        EXPECT_LE (rho, c.highest) << c.character;
    }

    auto previous = 0.0f;

    for (int step = 0; step <= 100; ++step)
    {
        const auto rho = character::rhoFor ((float) step / 100.0f);
        EXPECT_GT (rho, previous) << "rho rises with Character, at " << step << " %";
        previous = rho;
    }
}

// A generator given the default rho writes, sample for sample, what an untouched one writes.
TEST (Character, atTheDefaultTheGeneratorIsUntouched)
{
    LorenzAttractor untouched, given;
    untouched.prepare (rate);
    given.prepare (rate);
    given.setRho (character::rhoFor (0.5f));
    EXPECT_EQ (given.rho, untouched.rho);
    EXPECT_TRUE (sameBits (given.scale, untouched.scale));

    const auto a = run (untouched, 3.0f, 20000);
    const auto b = run (given, 3.0f, 20000);
    EXPECT_EQ (a.x, b.x);
    EXPECT_EQ (a.y, b.y);
    EXPECT_EQ (a.z, b.z);
}

struct Extent
{
    float lowest = 1.0f, highest = -1.0f;
    int held = 0; // samples at -1 or 1 exactly

    void add (float v)
    {
        lowest = std::min (lowest, v);
        highest = std::max (highest, v);
        held += (v == 1.0f || v == -1.0f) ? 1 : 0;
    }
};

// The sources keep their range: at every Character the motion from several seeds stays
// within -1..1, fills most of it and is rarely held at its ends, so a depth means the same
// amount; at the settling end it comes to rest inside the range.
TEST (Character, theSourcesKeepTheirRangeAtEveryCharacter)
{
    const SeedStartPoints points;
    const int seeds[] { 0, 17, 500, 999 };
    const int seconds = 60;

    for (const auto c : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        SCOPED_TRACE (testing::Message() << "Character " << c);
        std::array<Extent, 3> extents;
        const auto settles = character::rhoFor (c) < 24.0f;
        auto total = 0;

        for (const auto seed : seeds)
        {
            LorenzAttractor lorenz;
            lorenz.prepare (rate);
            lorenz.setRho (character::rhoFor (c));
            lorenz.setPosition (points[seed].x, points[seed].y, points[seed].z);
            const auto t = run (lorenz, 1.0f, seconds * (int) rate);
            total += (int) t.x.size();

            for (size_t i = 0; i < t.x.size(); ++i)
            {
                extents[0].add (t.x[i]);
                extents[1].add (t.y[i]);
                extents[2].add (t.z[i]);
            }

            if (settles)
            {
                // The last second has come to rest on a point inside the range.
                const auto last = t.x.size() - (size_t) rate;
                const std::vector<float>* signals[] { &t.x, &t.y, &t.z };

                for (const auto* s : signals)
                {
                    const auto [low, high] = std::minmax_element (s->begin() + (long) last, s->end());
                    EXPECT_LT (*high - *low, 0.01f) << "seed " << seed;
                    EXPECT_LT (std::abs (*high), 0.9f) << "seed " << seed;
                }
            }
        }

        const char* names[] { "X", "Y", "Z" };

        for (int k = 0; k < 3; ++k)
        {
            const auto& e = extents[(size_t) k];
            EXPECT_GE (e.lowest, -1.0f) << names[k];
            EXPECT_LE (e.highest, 1.0f) << names[k];
            EXPECT_GT (e.highest - e.lowest, settles ? 0.8f : 1.5f) << names[k];
            EXPECT_LT (std::abs (e.highest + e.lowest), settles ? 0.8f : 0.3f) << names[k] << " centred";
            EXPECT_LT ((double) e.held / total, settles ? 0.005 : 0.0005) << names[k];
        }
    }
}

// A new Character bends the motion and glides the scale: the signals move on without a
// step, and the glide ends exactly on the new rho's scale.
TEST (Character, aChangeOfCharacterGlidesTheSignalsWithoutAStep)
{
    const struct
    {
        float from, to;
    } cases[] { { 0.5f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.5f }, { 0.2f, 0.9f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.from << " to " << c.to);
        LorenzAttractor lorenz;
        lorenz.prepare (rate);
        lorenz.setRho (character::rhoFor (c.from));
        const auto speed = 0.1f; // slow motion: whatever moves quickly comes from the scale
        const auto before = run (lorenz, speed, 48000);

        // The same change with the scale taken at once, for the step the glide avoids.
        auto unglided = lorenz;
        unglided.setRho (character::rhoFor (c.to));
        unglided.snapScale();
        const auto first = run (unglided, speed, 1);
        EXPECT_GT (std::max ({ std::abs (first.x[0] - before.x.back()), std::abs (first.y[0] - before.y.back()),
                               std::abs (first.z[0] - before.z.back()) }),
                   0.01f);

        lorenz.setRho (character::rhoFor (c.to));
        const auto after = run (lorenz, speed, 4800);
        EXPECT_FALSE (sameBits (lorenz.scale, character::signalScaleFor (character::rhoFor (c.from))));
        EXPECT_TRUE (sameBits (lorenz.scale, character::signalScaleFor (character::rhoFor (c.to)))) << "after the glide";

        const auto largestStep = [] (float last, const std::vector<float>& s) {
            auto largest = std::abs (s[0] - last);

            for (size_t i = 1; i < s.size(); ++i)
                largest = std::max (largest, std::abs (s[i] - s[i - 1]));

            return largest;
        };

        // No faster than crossing the whole range (2) in 25 ms, half the glide.
        const auto bound = 2.0f / (0.025f * (float) rate);
        EXPECT_LT (largestStep (before.x.back(), after.x), bound);
        EXPECT_LT (largestStep (before.y.back(), after.y), bound);
        EXPECT_LT (largestStep (before.z.back(), after.z), bound);
    }
}

// Through the processor: Character is read and heard, and 50 % renders exactly as a
// processor whose Character was never touched.
TEST (Character, theProcessorReadsCharacterAndItsDefaultRendersAsBefore)
{
    const auto render = [] (std::initializer_list<float> characters) {
        auto processor = makePrepared (48000.0, 512);
        setPlain (*processor, kParameter_Speed, 4.0f);
        setPlain (*processor, kParameter_PitchDepth, 80.0f);
        setPlain (*processor, kParameter_FilterDepth, -60.0f);
        processor->reset();
        juce::MidiBuffer midi;
        std::vector<float> output;
        auto block = 0;

        for (const auto character : characters)
        {
            if (character >= 0.0f)
                setPlain (*processor, kParameter_Character, character);

            for (int i = 0; i < 20; ++i, ++block)
            {
                auto buffer = makeNoise (2, 512, block);
                processor->processBlock (buffer, midi);
                output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
                output.insert (output.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 512);
            }
        }

        return output;
    };

    const auto untouched = render ({ -1.0f });
    EXPECT_EQ (render ({ 50.0f }), untouched);
    EXPECT_NE (render ({ 100.0f }), untouched);
    EXPECT_NE (render ({ 0.0f }), untouched);
    EXPECT_NE (render ({ 100.0f }), render ({ 0.0f }));
}
} // namespace
