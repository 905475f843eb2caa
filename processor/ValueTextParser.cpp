#include "processor/ValueTextParser.h"

#include <cmath>

namespace quillfern
{
namespace
{
bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// A note in brackets after the unit, "1.00 Hz (no host tempo)", tells the state, not the unit.
juce::String withoutNote (const juce::String& rest)
{
    if (! rest.endsWithChar (')') || ! rest.containsChar ('('))
        return rest;

    return rest.upToLastOccurrenceOf ("(", false, false).trim();
}

// Splits "  -2.5e1 Hz" into the number and what follows it, without a note in brackets.
// False when no digit leads.
bool splitNumber (const juce::String& text, double& number, juce::String& rest)
{
    auto s = text.trim().replaceCharacter (',', '.');
    int i = 0;
    const auto length = s.length();

    if (i < length && (s[i] == '+' || s[i] == '-'))
        ++i;

    auto digits = 0;

    while (i < length && isDigit (s[i]))
        ++i, ++digits;

    if (i < length && s[i] == '.')
        ++i;

    while (i < length && isDigit (s[i]))
        ++i, ++digits;

    if (digits == 0)
        return false;

    // An exponent only when digits follow it, so "5 e" stays a unit error, not 5.
    if (i < length && (s[i] == 'e' || s[i] == 'E'))
    {
        auto j = i + 1;

        if (j < length && (s[j] == '+' || s[j] == '-'))
            ++j;

        if (j < length && isDigit (s[j]))
        {
            while (j < length && isDigit (s[j]))
                ++j;

            i = j;
        }
    }

    number = s.substring (0, i).getDoubleValue();
    rest = withoutNote (s.substring (i).trim());
    return std::isfinite (number);
}

// The unit the parameter's value texts end with, "" for none (kHz counts as Hz); false when
// the texts end in different words ("0.50 rev", "0.50 fwd"), which no typed unit can stand for.
bool unitOf (const juce::RangedAudioParameter& parameter, juce::String& unit)
{
    double number = 0.0;
    juce::StringArray units;

    for (const auto normalised : { parameter.getDefaultValue(), 0.0f, 1.0f })
    {
        juce::String shown;

        if (splitNumber (parameter.getText (normalised, 0), number, shown))
            units.addIfNotAlreadyThere (shown.equalsIgnoreCase ("kHz") ? juce::String ("Hz") : shown);
    }

    unit = units.isEmpty() ? juce::String() : units[0];
    return units.size() <= 1;
}

// The factor a typed unit stands for, or 0 when it does not fit the parameter's unit.
double unitFactor (const juce::String& typed, const juce::String& unit)
{
    if (typed.isEmpty() || typed.equalsIgnoreCase (unit))
        return 1.0;

    if (unit == "Hz" && typed.equalsIgnoreCase ("kHz"))
        return 1000.0;

    if (unit == "ms" && typed.equalsIgnoreCase ("s"))
        return 1000.0;

    return 0.0;
}
} // namespace

bool parseValueText (const juce::RangedAudioParameter& parameter, const juce::String& text, float& plainValue)
{
    double number = 0.0;
    juce::String rest;

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        for (int i = 0; i < choice->choices.size(); ++i)
        {
            if (choice->choices[i].equalsIgnoreCase (text.trim()))
            {
                plainValue = (float) i;
                return true;
            }
        }

        if (! splitNumber (text, number, rest) || rest.isNotEmpty() || number != std::floor (number))
            return false;

        plainValue = (float) number;
        return true;
    }

    if (! splitNumber (text, number, rest))
        return false;

    juce::String unit;
    const auto factor = unitOf (parameter, unit) ? unitFactor (rest, unit) : (rest.isEmpty() ? 1.0 : 0.0);

    if (factor == 0.0)
        return false;

    const auto value = number * factor;

    if (! std::isfinite ((float) value))
        return false;

    plainValue = (float) value;
    return true;
}
} // namespace quillfern
