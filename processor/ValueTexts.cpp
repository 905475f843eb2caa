#include "processor/ValueTexts.h"

#include <cmath>

namespace quillfern
{
namespace
{
juce::String fixed (float value, int digits)
{
    return juce::String (static_cast<double> (value), digits);
}

juce::String magnitude (float value, int digits)
{
    return fixed (std::abs (value), digits);
}

// The sign comes from the unrounded value, so -0.04 reads "-0.0".
juce::String signedText (float value, int digits, const char* suffix)
{
    const auto text = magnitude (value, digits) + suffix;

    if (value < 0.0f)
        return "-" + text;

    if (value > 0.0f)
        return "+" + text;

    return text;
}
} // namespace

juce::String createTextValue (float value, int)
{
    return juce::String (static_cast<int> (value));
}

juce::String createDecibelValue (float value, int)
{
    return signedText (value, 1, " dB");
}

juce::String createDegreeValue (float value, int)
{
    return magnitude (value, 1) + " deg";
}

juce::String createBipolarDegreeValue (float value, int)
{
    // Rounded to two digits, then the second digit cut off.
    const auto text = magnitude (value, 2).dropLastCharacters (1);

    if (value > 0.0f)
        return "+" + text + " deg";

    if (value < 0.0f)
        return "-" + text + " deg";

    return "0.0 deg";
}

juce::String createHzValue (float value, int)
{
    if (value >= 1000.0f)
        return fixed (value * 0.001f, 2) + " kHz";

    const auto digits = (value < 10.0f || std::isnan (value)) ? 2 : 1;
    return fixed (value, digits) + " Hz";
}

juce::String createBipolarHzValue (float value, int)
{
    return signedText (value, 2, " Hz");
}

juce::String createMillisecondValue (float value, int)
{
    auto text = fixed (value, 1);

    if (value >= 50.0f)
        text = text.dropLastCharacters (2);

    return text + " ms";
}

juce::String createPercentValue (float value, int)
{
    return fixed (value, 1) + " %";
}

juce::String createBipolarPercentValue (float value, int)
{
    return signedText (value, 1, " %");
}

juce::String createSpeedValue (float value, int)
{
    if (value < 0.0f)
        return magnitude (value, 2) + " rev";

    if (value > 0.0f)
        return magnitude (value, 2) + " fwd";

    return "stop";
}

juce::String createInterpolationValue (float value, int)
{
    if (value == 0.0f)
        return "Lo-Fi";

    if (value == 1.0f)
        return "Vintage";

    if (value == 2.0f)
        return "Modern";

    return {};
}
} // namespace quillfern
