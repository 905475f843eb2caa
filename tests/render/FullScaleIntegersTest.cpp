#include "FullScaleIntegers.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
float fromBits (juce::uint32 bits)
{
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

// Keeps the integers a writer is given: what JUCE's writers turn floats into before they
// narrow them to the file's bits.
class IntegerCapture : public juce::AudioFormatWriter
{
public:
    IntegerCapture() : juce::AudioFormatWriter (nullptr, "capture", 48000.0, 1, 32) {}

    bool write (const int** samples, int numSamples) override
    {
        integers.insert (integers.end(), samples[0], samples[0] + numSamples);
        return true;
    }

    std::vector<int> integers;
};
} // namespace

// The renderer turns floats into integers itself, four at a time; each must come out as
// JUCE's writers turn it, so the file is the same as theirs:
// full scale and beyond, NaNs with their payloads, infinities, denormals, and a group of
// four that mixes them, at every offset and in the leftover samples.
TEST (FullScaleIntegers, convertEveryValueAsTheAudioWritersDo)
{
    std::vector<float> samples { 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f,
                                 std::nextafter (1.0f, 0.0f), std::nextafter (1.0f, 2.0f),
                                 std::nextafter (-1.0f, 0.0f), std::nextafter (-1.0f, -2.0f),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), fromBits (0xffc00000), fromBits (0x7fc00007),
                                 fromBits (0x7f800001), fromBits (0xffbfffff), fromBits (0x00000001), fromBits (0x807fffff),
                                 1.0f / 2147483647.0f, 0.5f / 2147483647.0f, 1.5f / 2147483647.0f, 2.5f / 2147483647.0f };
    juce::Random random (12);

    for (int i = 0; i < 200000; ++i)
        samples.push_back (i % 2 == 0 ? fromBits ((juce::uint32) random.nextInt())
                                      : (random.nextFloat() * 2.4f - 1.2f));

    samples.push_back (0.25f); // not a whole number of groups

    for (int offset = 0; offset < 4; ++offset)
    {
        SCOPED_TRACE (offset);
        const auto numSamples = (int) samples.size() - offset;
        const float* source = samples.data() + offset;
        std::vector<int> converted ((size_t) numSamples);
        quillfern::convertToFullScaleIntegers (source, converted.data(), numSamples);

        IntegerCapture expected;
        ASSERT_TRUE (expected.writeFromFloatArrays (&source, 1, numSamples));
        ASSERT_EQ (expected.integers.size(), converted.size());

        for (size_t i = 0; i < converted.size(); ++i)
            ASSERT_EQ (converted[i], expected.integers[i]) << "sample " << i << ": " << source[i];
    }
}
