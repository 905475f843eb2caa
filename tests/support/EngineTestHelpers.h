#pragma once

#include "processor/PluginProcessor.h"
#include "support/TestSignals.h"

#include <memory>

namespace quillfern::test
{
inline juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.outputBuses.add (out);
    return layout;
}

inline std::unique_ptr<QuillfernTemplateAudioProcessor> makePrepared (double sampleRate, int blockSize,
                                                                      const juce::AudioChannelSet& in = juce::AudioChannelSet::stereo(),
                                                                      const juce::AudioChannelSet& out = juce::AudioChannelSet::stereo())
{
    auto processor = std::make_unique<QuillfernTemplateAudioProcessor>();
    processor->setBusesLayout (makeLayout (in, out));
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** Sets a parameter from its plain value, as a host's generic editor would. */
inline void setPlain (QuillfernTemplateAudioProcessor& processor, const juce::String& parameterID, float plain)
{
    auto* parameter = processor.valueTreeState.getParameter (parameterID);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** The plain value the engine reads for a parameter. */
inline float plainValue (const QuillfernTemplateAudioProcessor& processor, const juce::String& parameterID)
{
    return processor.valueTreeState.getRawParameterValue (parameterID)->load();
}

using quillfern::test::makeNoise;

inline bool isRestPoint (float x, float y, float z)
{
    return x == 0.5f && y == 0.0f && z == 0.5f;
}
} // namespace quillfern::test
