#include "processor/ParameterFactory.h"

#include "processor/ParameterIds.h"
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

        const auto withCurve = [&] (CurveFunction map, CurveFunction unmap)
        {
            return juce::NormalisableRange<float> (start, end, map, unmap);
        };

        switch (mapping)
        {
            case ParameterMapping::Linear:           return withCurve (quillfernLinearMapFunction, quillfernLinearUnMapFunction);
            case ParameterMapping::Quadratic:        return withCurve (quillfernQuadraticMapFunction, quillfernQuadraticUnMapFunction);
            case ParameterMapping::BipolarQuadratic: return withCurve (quillfernBipolarQuadraticMapFunction, quillfernBipolarQuadraticUnMapFunction);
            case ParameterMapping::Cubic:            return withCurve (quillfernCubicMapFunction, quillfernCubicUnMapFunction);
            case ParameterMapping::BipolarCubic:     return withCurve (quillfernBipolarCubicMapFunction, quillfernBipolarCubicUnMapFunction);
        }

        return juce::NormalisableRange<float> (start, end);
    }

    TextFunction textFunctionFor (ParameterUnit unit)
    {
        switch (unit)
        {
            case ParameterUnit::Text:           return createTextValue;
            case ParameterUnit::Decibel:        return createDecibelValue;
            case ParameterUnit::Degree:         return createDegreeValue;
            case ParameterUnit::BipolarDegree:  return createBipolarDegreeValue;
            case ParameterUnit::Hz:             return createHzValue;
            case ParameterUnit::BipolarHz:      return createBipolarHzValue;
            case ParameterUnit::Millisecond:    return createMillisecondValue;
            case ParameterUnit::Percent:        return createPercentValue;
            case ParameterUnit::BipolarPercent: return createBipolarPercentValue;
            case ParameterUnit::Speed:          return createSpeedValue;
            case ParameterUnit::Interpolation:  return createInterpolationValue;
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

void addPluginParameters (juce::AudioProcessorValueTreeState& valueTreeState, const SyncedSpeedText* syncedSpeedText)
{
    const juce::StringArray sources { "X", "Y", "Z" };
    const juce::Range<float> depthRange { -100.0f, 100.0f };

    struct Stage
    {
        const juce::String& sourceID;
        const char* sourceName;
        int defaultSource;
        const juce::String& depthID;
        const char* depthName;
        float defaultDepth;
    };

    const Stage stages[] {
        { kParameter_PitchSource, "Pitch Source", 0, kParameter_PitchDepth, "Pitch Depth", 0.0f },
        { kParameter_FilterSource, "Filter Source", 1, kParameter_FilterDepth, "Filter Depth", 0.0f },
        { kParameter_FlangerSource, "Flanger Source", 2, kParameter_FlangerDepth, "Flanger Depth", 0.0f },
        { kParameter_LevelSource, "Level Source", 1, kParameter_LevelDepth, "Level Depth", 100.0f },
        { kParameter_PanSource, "Pan Source", 0, kParameter_PanDepth, "Pan Depth", 100.0f },
    };

    std::unique_ptr<juce::AudioParameterFloat> speed;

    if (syncedSpeedText != nullptr)
    {
        // The same parameter as below with a text that can show the tempo-synced Speed.
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withLabel ("")
                              .withCategory (juce::AudioProcessorParameter::genericParameter)
                              .withStringFromValueFunction ([syncedSpeedText] (float value, int length)
                                                            { return syncedSpeedText->text (value, length); });
        speed = std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { kParameter_Speed, 0 }, "Speed",
                                                             makeRange ({ 0.1f, 10.0f }, ParameterMapping::Quadratic),
                                                             1.0f, attributes);
    }
    else
    {
        speed = createContinuousParameter (kParameter_Speed, "Speed", { 0.1f, 10.0f }, 1.0f,
                                           ParameterUnit::Hz, ParameterMapping::Quadratic);
    }

    valueTreeState.createAndAddParameter (std::move (speed));
    valueTreeState.createAndAddParameter (createContinuousParameter (kParameter_Intensity, "Intensity", { 0.0f, 100.0f }, 100.0f,
                                                                     ParameterUnit::Percent, ParameterMapping::Linear));

    for (const auto& stage : stages)
    {
        valueTreeState.createAndAddParameter (createChoiceParameter (stage.sourceID, stage.sourceName, sources, stage.defaultSource));
        valueTreeState.createAndAddParameter (createContinuousParameter (stage.depthID, stage.depthName, depthRange, stage.defaultDepth,
                                                                         ParameterUnit::BipolarPercent, ParameterMapping::Linear));
    }

    valueTreeState.createAndAddParameter (createChoiceParameter (kParameter_Motion, "Motion", { "Free", "Restart", "Song" }, 0));
    valueTreeState.createAndAddParameter (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { kParameter_Seed, 0 },
                                                                                     "Seed", 0, 999, 0));
    valueTreeState.createAndAddParameter (createChoiceParameter (kParameter_Sync, "Sync", { "Off", "On" }, 0));
    valueTreeState.createAndAddParameter (createChoiceParameter (kParameter_Rate, "Rate", tempoSync::rateNames(),
                                                                 tempoSync::defaultRate));
    valueTreeState.createAndAddParameter (createContinuousParameter (kParameter_Mix, "Mix", { 0.0f, 100.0f }, 100.0f,
                                                                     ParameterUnit::Percent, ParameterMapping::Linear));
    valueTreeState.createAndAddParameter (createContinuousParameter (kParameter_Output, "Output", { -24.0f, 12.0f }, 0.0f,
                                                                     ParameterUnit::Decibel, ParameterMapping::Linear));

    valueTreeState.state = juce::ValueTree (juce::Identifier ("Parameters"));
}
} // namespace quillfern
