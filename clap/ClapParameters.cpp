#include "clap/ClapParameters.h"

#include <cmath>
#include <cstring>

namespace quillfern::clapParameters
{
juce::RangedAudioParameter* find (juce::AudioProcessor& processor, clap_id id) noexcept
{
    const auto& parameters = processor.getParameters();

    if (id >= (clap_id) parameters.size())
        return nullptr;

    return dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) id]);
}

// Stepped as the VST3 counts steps: every parameter with fewer steps than JUCE's default.
bool isStepped (const juce::RangedAudioParameter& parameter) noexcept
{
    const auto steps = parameter.getNumSteps();
    return steps > 1 && steps < juce::AudioProcessor::getDefaultNumParameterSteps();
}

namespace
{
double lastStep (const juce::RangedAudioParameter& parameter) noexcept
{
    return (double) (parameter.getNumSteps() - 1);
}
} // namespace

double toClap (const juce::RangedAudioParameter& parameter, float normalised) noexcept
{
    return isStepped (parameter) ? std::round ((double) normalised * lastStep (parameter)) : (double) normalised;
}

float toNormalised (const juce::RangedAudioParameter& parameter, double clapValue) noexcept
{
    if (! std::isfinite (clapValue))
        return parameter.getValue();

    const auto normalised = isStepped (parameter) ? std::round (clapValue) / lastStep (parameter) : clapValue;
    return (float) juce::jlimit (0.0, 1.0, normalised);
}

namespace
{
void copyText (const juce::String& source, char* destination, std::uint32_t capacity) noexcept
{
    if (capacity == 0)
        return;

    // Cut at a whole UTF-8 character.
    source.copyToUTF8 (destination, capacity);
}
} // namespace

void fillInfo (const juce::RangedAudioParameter& parameter, int index, clap_param_info_t& info) noexcept
{
    info = {};
    info.id = idOf (index);
    info.flags = CLAP_PARAM_IS_AUTOMATABLE;
    info.cookie = nullptr;

    if (isStepped (parameter))
    {
        info.flags |= CLAP_PARAM_IS_STEPPED;
        info.min_value = 0.0;
        info.max_value = lastStep (parameter);
    }
    else
    {
        info.min_value = 0.0;
        info.max_value = 1.0;
    }

    info.default_value = toClap (parameter, parameter.getDefaultValue());
    copyText (parameter.getName (CLAP_NAME_SIZE), info.name, CLAP_NAME_SIZE);
    info.module[0] = '\0';
}

bool valueToText (const juce::RangedAudioParameter& parameter, double clapValue, char* text, std::uint32_t capacity)
{
    if (text == nullptr || capacity == 0)
        return false;

    copyText (parameter.getText (toNormalised (parameter, clapValue), 128), text, capacity);
    return true;
}

bool textToValue (const juce::RangedAudioParameter& parameter, const char* text, double& clapValue)
{
    if (text == nullptr)
        return false;

    const auto normalised = parameter.getValueForText (juce::String::fromUTF8 (text));

    if (! std::isfinite (normalised))
        return false;

    clapValue = toClap (parameter, juce::jlimit (0.0f, 1.0f, normalised));
    return true;
}
} // namespace quillfern::clapParameters
