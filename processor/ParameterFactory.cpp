#include "processor/ParameterFactory.h"

#include "processor/TempoSync.h"
#include "processor/ValueCurves.h"
#include "processor/ValueTexts.h"

namespace quillfern
{
namespace
{
using CurveFunction = float (*) (float, float, float);
using TextFunction = juce::String (*) (float, int);

juce::NormalisableRange<float> makeRange (juce::Range<float> range, ParameterMapping mapping)
{
    const auto start = range.getStart();
    const auto end = range.getEnd();

    const auto withCurve = [&] (CurveFunction map, CurveFunction unmap) {
        return juce::NormalisableRange<float> (start, end, map, unmap);
    };

    switch (mapping)
    {
        case ParameterMapping::Linear: return withCurve (quillfernLinearMapFunction, quillfernLinearUnMapFunction);
        case ParameterMapping::Quadratic: return withCurve (quillfernQuadraticMapFunction, quillfernQuadraticUnMapFunction);
        case ParameterMapping::BipolarQuadratic: return withCurve (quillfernBipolarQuadraticMapFunction, quillfernBipolarQuadraticUnMapFunction);
        case ParameterMapping::Cubic: return withCurve (quillfernCubicMapFunction, quillfernCubicUnMapFunction);
        case ParameterMapping::BipolarCubic: return withCurve (quillfernBipolarCubicMapFunction, quillfernBipolarCubicUnMapFunction);
    }

    return juce::NormalisableRange<float> (start, end);
}

TextFunction textFunctionFor (ParameterUnit unit)
{
    switch (unit)
    {
        case ParameterUnit::Text: return createTextValue;
        case ParameterUnit::Decibel: return createDecibelValue;
        case ParameterUnit::Degree: return createDegreeValue;
        case ParameterUnit::BipolarDegree: return createBipolarDegreeValue;
        case ParameterUnit::Hz: return createHzValue;
        case ParameterUnit::BipolarHz: return createBipolarHzValue;
        case ParameterUnit::Millisecond: return createMillisecondValue;
        case ParameterUnit::Percent: return createPercentValue;
        case ParameterUnit::BipolarPercent: return createBipolarPercentValue;
        case ParameterUnit::Speed: return createSpeedValue;
        case ParameterUnit::Interpolation: return createInterpolationValue;
    }

    return nullptr;
}
} // namespace

std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter (juce::String parameterID,
                                                                      juce::String name,
                                                                      juce::Range<float> range,
                                                                      float defaultValue,
                                                                      ParameterUnit unit,
                                                                      ParameterMapping mapping)
{
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ("")
                          .withCategory (juce::AudioProcessorParameter::genericParameter);

    if (auto* textFunction = textFunctionFor (unit))
        attributes = attributes.withStringFromValueFunction (textFunction);

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { parameterID, 0 },
                                                        name,
                                                        makeRange (range, mapping),
                                                        defaultValue,
                                                        attributes);
}

std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter (juce::String parameterID,
                                                                   juce::String name,
                                                                   juce::StringArray choices,
                                                                   int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { parameterID, 0 },
                                                         name,
                                                         choices,
                                                         defaultIndex);
}

juce::StringArray choiceNames (ParameterChoices choices)
{
    switch (choices)
    {
        case ParameterChoices::None: return {};
        case ParameterChoices::Sources: return { "X", "Y", "Z" };
        case ParameterChoices::Motion: return { "Free", "Restart", "Song" };
        case ParameterChoices::OffOn: return { "Off", "On" };
        case ParameterChoices::Rate: return tempoSync::rateNames();
    }

    return {};
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterDescription& description)
{
    const auto& d = description;

    switch (d.kind)
    {
        case ParameterKind::Continuous:
            return createContinuousParameter (d.id, d.name, { d.minimum, d.maximum }, d.defaultValue, d.unit, d.mapping);
        case ParameterKind::Choice:
            return createChoiceParameter (d.id, d.name, choiceNames (d.choices), (int) d.defaultValue);
        case ParameterKind::Integer:
            return std::make_unique<juce::AudioParameterInt> (juce::ParameterID { d.id, 0 }, d.name,
                                                              (int) d.minimum, (int) d.maximum, (int) d.defaultValue);
    }

    return nullptr;
}

void addPluginParameters (juce::AudioProcessorValueTreeState& valueTreeState, const SyncedSpeedText* syncedSpeedText)
{
    static_assert (parameterTable[parameterIndex ("Rate")].defaultValue == (float) tempoSync::defaultRate);
    constexpr auto speedIndex = parameterIndex ("Speed");

    for (int i = 0; i < numParameters; ++i)
    {
        const auto& description = parameterTable[i];

        if (i == speedIndex && syncedSpeedText != nullptr)
        {
            // The same parameter with a text that can show the tempo-synced Speed.
            auto attributes = juce::AudioParameterFloatAttributes()
                                  .withLabel ("")
                                  .withCategory (juce::AudioProcessorParameter::genericParameter)
                                  .withStringFromValueFunction ([syncedSpeedText] (float value, int length) { return syncedSpeedText->text (value, length); });
            valueTreeState.createAndAddParameter (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { description.id, 0 }, description.name,
                makeRange ({ description.minimum, description.maximum }, description.mapping), description.defaultValue, attributes));
            continue;
        }

        valueTreeState.createAndAddParameter (createParameter (description));
    }

    valueTreeState.state = juce::ValueTree (juce::Identifier ("Parameters"));
}
} // namespace quillfern
