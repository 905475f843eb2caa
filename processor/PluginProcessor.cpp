#include "processor/PluginProcessor.h"

#include "processor/ParameterFactory.h"
#include "processor/ProductConstants.h"
#include "gui/PluginEditor.h"

#include <algorithm>

namespace
{
void copySamples (float* destination, const float* source, int numSamples)
{
    std::copy (source, source + numSamples, destination);
}
} // namespace

QuillfernTemplateAudioProcessor::QuillfernTemplateAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr),
      presetManager (valueTreeState)
{
    quillfern::addPluginParameters (valueTreeState);
}

QuillfernTemplateAudioProcessor::~QuillfernTemplateAudioProcessor()
{
    releaseBlockBuffers();
}

const juce::String QuillfernTemplateAudioProcessor::getName() const
{
    return quillfern::kProductName;
}

void QuillfernTemplateAudioProcessor::releaseBlockBuffers()
{
    for (auto* block : { &dryLeft, &dryRight, &wetLeft, &wetRight,
                         &smoothedIntensity, &smoothedPitchDepth, &smoothedFilterDepth,
                         &smoothedFlangerDepth, &smoothedLevelDepth, &smoothedPanDepth,
                         &modulationX, &modulationY, &modulationZ })
        block->free();
}

void QuillfernTemplateAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    releaseBlockBuffers();

    const auto blockLength = (size_t) std::max (0, maximumExpectedSamplesPerBlock);

    for (auto* block : { &dryLeft, &dryRight, &wetLeft, &wetRight,
                         &smoothedIntensity, &smoothedPitchDepth, &smoothedFilterDepth,
                         &smoothedFlangerDepth, &smoothedLevelDepth, &smoothedPanDepth,
                         &modulationX, &modulationY, &modulationZ })
        block->malloc (blockLength);

    // 5 ms of samples; the float constant is slightly below 0.005, which gives 220 at 44.1 kHz.
    trailInterval = (std::int64_t) (sampleRate * (double) 0.005f);
}

void QuillfernTemplateAudioProcessor::releaseResources()
{
}

void QuillfernTemplateAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    for (auto channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    if (buffer.getNumChannels() == 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    // The input is copied before anything is written, so in-place host buffers behave like separate ones.
    copySamples (dryLeft.get(), left, numSamples);

    if (numInputs >= 2 && right != nullptr)
        copySamples (dryRight.get(), right, numSamples);
    else if (numOutputs >= 2)
        copySamples (dryRight.get(), dryLeft.get(), numSamples);

    processEngine (numSamples, numInputs, numOutputs);

    copySamples (left, wetLeft.get(), numSamples);

    if (numOutputs >= 2 && right != nullptr)
        copySamples (right, wetRight.get(), numSamples);
}

void QuillfernTemplateAudioProcessor::processEngine (int numSamples, int, int numOutputs)
{
    copySamples (wetLeft.get(), dryLeft.get(), numSamples);

    if (numOutputs >= 2)
        copySamples (wetRight.get(), dryRight.get(), numSamples);
}

double QuillfernTemplateAudioProcessor::getTailLengthSeconds() const { return 300.0; }
bool QuillfernTemplateAudioProcessor::acceptsMidi() const { return false; }
bool QuillfernTemplateAudioProcessor::producesMidi() const { return false; }
bool QuillfernTemplateAudioProcessor::isMidiEffect() const { return false; }

void QuillfernTemplateAudioProcessor::reset()
{
}

juce::AudioProcessorEditor* QuillfernTemplateAudioProcessor::createEditor()
{
    return new QuillfernTemplateAudioProcessorEditor (*this);
}

bool QuillfernTemplateAudioProcessor::hasEditor() const { return true; }
int QuillfernTemplateAudioProcessor::getNumPrograms() { return 1; }
int QuillfernTemplateAudioProcessor::getCurrentProgram() { return 0; }
void QuillfernTemplateAudioProcessor::setCurrentProgram (int) {}

// VST3 validators reject a program without a name.
const juce::String QuillfernTemplateAudioProcessor::getProgramName (int) { return "Default"; }

void QuillfernTemplateAudioProcessor::changeProgramName (int, const juce::String&) {}

bool QuillfernTemplateAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    return (input == mono && output == mono)
        || (input == mono && output == stereo)
        || (input == stereo && output == stereo);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillfernTemplateAudioProcessor();
}
