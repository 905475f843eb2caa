#include "ParameterSettings.h"

#include "processor/ValueTextParser.h"

#include <cmath>
#include <cstdlib>

namespace quillfern
{
namespace
{
bool parsePlainValue (const juce::String& text, float& result)
{
    const auto utf8 = text.toStdString();

    if (utf8.empty())
        return false;

    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return false;

    result = (float) value;
    return true;
}

juce::String checkAndApply (juce::RangedAudioParameter& parameter, const ParameterSetting& setting)
{
    const auto& range = parameter.getNormalisableRange();
    const auto where = setting.parameterID + "=" + setting.valueText;
    float value = 0.0f;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        const auto index = choice->choices.indexOf (setting.valueText, true);

        if (index >= 0)
            value = (float) index;
        else if (! parsePlainValue (setting.valueText, value) || value != std::floor (value))
            return "not a choice of " + setting.parameterID + " (" + choice->choices.joinIntoString (", ")
                + " or 0-" + juce::String (choice->choices.size() - 1) + "): " + where;
    }
    else if (! parseValueText (parameter, setting.valueText, value)) // as the editor's typed entry reads it
    {
        return "not a number: " + where;
    }

    if (value < range.start || value > range.end)
        return "value out of range " + juce::String (range.start) + " to " + juce::String (range.end) + ": " + where;

    // The parameter would round a value between its steps without a word.
    if (range.interval > 0.0f)
    {
        const auto steps = (value - range.start) / range.interval;

        if (steps != std::round (steps))
            return (range.interval == 1.0f ? juce::String ("not a whole number")
                                           : "not a step of " + juce::String (range.interval) + " from " + juce::String (range.start))
                + ": " + where;
    }

    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
    return {};
}
// " Hz", " %", " dB": the word after the number in the parameter's value text; "" for
// choices and plain numbers.
juce::String unitOf (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return {};

    const auto text = parameter.getText (parameter.getDefaultValue(), 100).trim();
    const auto space = text.lastIndexOfChar (' ');

    if (space < 0)
        return {};

    return " " + text.substring (space + 1);
}
} // namespace

juce::String applyParameterSettings (juce::AudioProcessorValueTreeState& valueTreeState,
                                     const std::vector<ParameterSetting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* parameter = valueTreeState.getParameter (setting.parameterID);

        if (parameter == nullptr)
            return "unknown parameter \"" + setting.parameterID + "\" (see --list-parameters)";

        const auto error = checkAndApply (*parameter, setting);

        if (error.isNotEmpty())
            return error;
    }

    return {};
}

juce::String describeParameters (juce::AudioProcessor& processor)
{
    juce::String text;

    for (auto* base : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (base);

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto defaultValue = range.convertFrom0to1 (parameter->getDefaultValue());

        const auto unit = unitOf (*parameter);

        text << parameter->getParameterID().paddedRight (' ', 15)
             << juce::String (range.start) << " to " << juce::String (range.end) << unit
             << ", default " << juce::String (defaultValue) << unit;

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
            text << " (" << choice->choices.joinIntoString (", ") << ")";

        text << "\n";
    }

    return text;
}
} // namespace quillfern
