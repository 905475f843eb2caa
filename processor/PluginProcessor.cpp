#include "processor/PluginProcessor.h"

#include "engine/FilterStage.h"
#include "engine/LevelStage.h"
#include "engine/ModulationRouting.h"
#include "engine/PanStage.h"
#include "processor/ParameterFactory.h"
#include "processor/ParameterIds.h"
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

    lorenz.prepare (sampleRate);
    pitchDelay.prepare (sampleRate);
    flangerDelay.prepare (sampleRate);
    lowPass.prepare (sampleRate);
    highPass.prepare (sampleRate);

    for (auto* smoother : { &intensitySmoother, &pitchDepthSmoother, &filterDepthSmoother,
                            &flangerDepthSmoother, &levelDepthSmoother, &panDepthSmoother })
        smoother->prepare (sampleRate);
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
    namespace routing = quillfern::routing;

    const auto read = [this] (const juce::String& parameterID)
    {
        return valueTreeState.getRawParameterValue (parameterID)->load();
    };

    const auto speed = read (quillfern::kParameter_Speed);
    const auto intensity = read (quillfern::kParameter_Intensity) * 0.01f;
    const auto pitchSource = (int) read (quillfern::kParameter_PitchSource);
    const auto pitchDepth = read (quillfern::kParameter_PitchDepth) * 0.01f;
    const auto filterSource = (int) read (quillfern::kParameter_FilterSource);
    const auto filterDepth = read (quillfern::kParameter_FilterDepth) * 0.01f;
    const auto flangerSource = (int) read (quillfern::kParameter_FlangerSource);
    const auto flangerDepth = read (quillfern::kParameter_FlangerDepth) * 0.01f;
    const auto levelSource = (int) read (quillfern::kParameter_LevelSource);
    const auto levelDepth = read (quillfern::kParameter_LevelDepth) * 0.01f;
    const auto panSource = (int) read (quillfern::kParameter_PanSource);
    const auto panDepth = read (quillfern::kParameter_PanDepth) * 0.01f;

    // Runs even for an empty block, so a pending snap completes.
    intensitySmoother.process (intensity, smoothedIntensity.get(), numSamples);
    pitchDepthSmoother.process (pitchDepth, smoothedPitchDepth.get(), numSamples);
    filterDepthSmoother.process (filterDepth, smoothedFilterDepth.get(), numSamples);
    flangerDepthSmoother.process (flangerDepth, smoothedFlangerDepth.get(), numSamples);
    levelDepthSmoother.process (levelDepth, smoothedLevelDepth.get(), numSamples);
    panDepthSmoother.process (panDepth, smoothedPanDepth.get(), numSamples);

    if (numSamples == 0)
        return;

    lorenz.generate (speed, modulationX.get(), modulationY.get(), modulationZ.get(), numSamples);
    pushTrailPoints (speed, numSamples);

    const auto stereo = numOutputs >= 2;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = modulationX[i];
        const auto y = modulationY[i];
        const auto z = modulationZ[i];
        const auto level = smoothedIntensity[i];

        const auto pitchTime = routing::pitchDelayTime (routing::selectSource (pitchSource, x, y, z), smoothedPitchDepth[i], level);
        const auto position = routing::filterPosition (routing::selectSource (filterSource, x, y, z), smoothedFilterDepth[i], level);
        const auto flangerTime = routing::flangerDelayTime (routing::selectSource (flangerSource, x, y, z), smoothedFlangerDepth[i], level);
        const auto gain = routing::levelGain (routing::selectSource (levelSource, x, y, z), smoothedLevelDepth[i], level);

        // The mono path feeds the right channel its left input: its ring and filter state
        // are never read, and this keeps them finite.
        const auto inRight = stereo ? dryRight[i] : dryLeft[i];

        const auto pitched = pitchDelay.process (dryLeft[i], inRight, pitchTime);
        const auto filtered = quillfern::processFilterStage (lowPass, highPass, pitched, position);
        const auto delayed = flangerDelay.process (filtered.left, filtered.right, flangerTime);
        const auto sums = quillfern::StereoSample { filtered.left + delayed.left, filtered.right + delayed.right };

        if (stereo)
        {
            const auto panned = quillfern::applyPan (quillfern::applyLevel (sums, gain),
                                                     routing::panPosition (routing::selectSource (panSource, x, y, z), smoothedPanDepth[i], level));
            wetLeft[i] = panned.left;
            wetRight[i] = panned.right;
        }
        else
        {
            wetLeft[i] = quillfern::applyLevel (sums.left, gain);
        }
    }
}

void QuillfernTemplateAudioProcessor::pushTrailPoints (float speed, int numSamples) noexcept
{
    // Decimated to about 0.005 time units of the attractor per point, whatever the Speed.
    const auto threshold = (float) trailInterval * (1.0f / speed);

    for (int j = 0; j < numSamples; ++j)
    {
        if (trailCounter == 0)
            trail.push ((modulationX[j] + 1.0f) * 0.5f, (modulationY[j] + 1.0f) * 0.5f, (modulationZ[j] + 1.0f) * 0.5f);

        ++trailCounter;

        if ((float) trailCounter >= threshold)
            trailCounter = 0;
    }
}

double QuillfernTemplateAudioProcessor::getTailLengthSeconds() const { return 300.0; }
bool QuillfernTemplateAudioProcessor::acceptsMidi() const { return false; }
bool QuillfernTemplateAudioProcessor::producesMidi() const { return false; }
bool QuillfernTemplateAudioProcessor::isMidiEffect() const { return false; }

void QuillfernTemplateAudioProcessor::reset()
{
    for (auto* smoother : { &intensitySmoother, &pitchDepthSmoother, &filterDepthSmoother,
                            &flangerDepthSmoother, &levelDepthSmoother, &panDepthSmoother })
        smoother->reset();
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
