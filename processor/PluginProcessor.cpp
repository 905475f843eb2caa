// The processor's audio path and set-up; getStateInformation and setStateInformation
// live in PluginState.cpp.
#include "processor/PluginProcessor.h"

#include "engine/FilterStage.h"
#include "engine/FlangerStage.h"
#include "engine/LevelStage.h"
#include "engine/ModulationRouting.h"
#include "engine/PanStage.h"
#include "engine/SupportedSampleRate.h"
#include "processor/ParameterFactory.h"
#include "processor/ParameterIds.h"
#include "processor/PlayHeadTransport.h"
#include "processor/ProductConstants.h"
#include "gui/PluginEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
void copySamples (float* destination, const float* source, int numSamples)
{
    std::copy (source, source + numSamples, destination);
}

/** Copies with every infinity and NaN replaced by silence; finite samples pass unchanged.
    One comparison per sample, which the compiler turns into vector code.
*/
void copyFiniteSamples (float* destination, const float* source, int numSamples) noexcept
{
    constexpr auto largest = std::numeric_limits<float>::max();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto sample = source[i];
        destination[i] = std::abs (sample) <= largest ? sample : 0.0f; // false for NaN
    }
}
} // namespace

QuillfernTemplateAudioProcessor::QuillfernTemplateAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      valueTreeState (*this, nullptr),
      presetManager (valueTreeState)
{
    quillfern::addPluginParameters (valueTreeState, &syncedSpeedText);

    const auto find = [this] (const juce::String& parameterID)
    {
        auto* value = valueTreeState.getRawParameterValue (parameterID);
        jassert (value != nullptr);
        return value;
    };

    auto& values = parameterValues;
    values.speed = find (quillfern::kParameter_Speed);
    values.intensity = find (quillfern::kParameter_Intensity);
    values.pitchSource = find (quillfern::kParameter_PitchSource);
    values.pitchDepth = find (quillfern::kParameter_PitchDepth);
    values.filterSource = find (quillfern::kParameter_FilterSource);
    values.filterDepth = find (quillfern::kParameter_FilterDepth);
    values.flangerSource = find (quillfern::kParameter_FlangerSource);
    values.flangerDepth = find (quillfern::kParameter_FlangerDepth);
    values.levelSource = find (quillfern::kParameter_LevelSource);
    values.levelDepth = find (quillfern::kParameter_LevelDepth);
    values.panSource = find (quillfern::kParameter_PanSource);
    values.panDepth = find (quillfern::kParameter_PanDepth);
    values.motion = find (quillfern::kParameter_Motion);
    values.seed = find (quillfern::kParameter_Seed);
    values.sync = find (quillfern::kParameter_Sync);
    values.rate = find (quillfern::kParameter_Rate);
    values.mix = find (quillfern::kParameter_Mix);
    values.output = find (quillfern::kParameter_Output);

    valueTreeState.addParameterListener (quillfern::kParameter_Motion, this);
    presetManager.addChangeListener (this);
}

QuillfernTemplateAudioProcessor::~QuillfernTemplateAudioProcessor()
{
    presetManager.removeChangeListener (this);
    valueTreeState.removeParameterListener (quillfern::kParameter_Motion, this);
    releaseBlockBuffers();
}

const juce::String QuillfernTemplateAudioProcessor::getName() const
{
    return quillfern::kProductName;
}

std::array<juce::HeapBlock<float>*, 15> QuillfernTemplateAudioProcessor::blockBuffers() noexcept
{
    return { &dryLeft, &dryRight, &wetLeft, &wetRight, &delayedLeft, &delayedRight,
             &smoothedIntensity, &smoothedPitchDepth, &smoothedFilterDepth,
             &smoothedFlangerDepth, &smoothedLevelDepth, &smoothedPanDepth,
             &modulationX, &modulationY, &modulationZ };
}

std::array<quillfern::ParameterSmoother*, 6> QuillfernTemplateAudioProcessor::smoothers() noexcept
{
    return { &intensitySmoother, &pitchDepthSmoother, &filterDepthSmoother,
             &flangerDepthSmoother, &levelDepthSmoother, &panDepthSmoother };
}

void QuillfernTemplateAudioProcessor::releaseBlockBuffers()
{
    for (auto* block : blockBuffers())
        block->free();
}

void QuillfernTemplateAudioProcessor::prepareToPlay (double hostSampleRate, int maximumExpectedSamplesPerBlock)
{
    releaseBlockBuffers();

    // A block length of 0 or below still gets one sample, so that a block the host sends
    // anyway is processed in pieces that advance.
    blockLength = std::max (1, maximumExpectedSamplesPerBlock);

    for (auto* block : blockBuffers())
        block->malloc ((size_t) blockLength);

    // NaN, zero, negative and absurd rates run as the nearest supported rate; real ones as they are.
    const auto sampleRate = quillfern::sampleRates::supported (hostSampleRate);

    // 5 ms of samples; the float constant is slightly below 0.005, which gives 220 at 44.1 kHz.
    trailInterval = (std::int64_t) (sampleRate * (double) 0.005f);

    lorenz.prepare (sampleRate);

    const auto seed = (int) parameterValues.seed->load();

    if (seed != 0)
    {
        const auto start = seedStartPoints[seed];
        lorenz.setPosition (start.x, start.y, start.z);
    }

    motionClock.prepare (seed, sampleRate);
    songCheckpoints.prepare (lorenz, sampleRate);
    startCheckpointsIfSong();

    pitchDelay.prepare (sampleRate);
    flangerDelay.prepare (sampleRate);
    lowPass.prepare (sampleRate);
    highPass.prepare (sampleRate);

    for (auto* smoother : smoothers())
        smoother->prepare (sampleRate);

    mixOutput.prepare (sampleRate);
}

void QuillfernTemplateAudioProcessor::releaseResources()
{
}

void QuillfernTemplateAudioProcessor::startCheckpointsIfSong()
{
    if ((int) parameterValues.motion->load() == (int) quillfern::MotionMode::Song)
        songCheckpoints.start();
}

// Hosts may automate Motion from the audio thread, which must not start a thread; such a
// switch to Song gets its worker at the next prepareToPlay or state restore.
void QuillfernTemplateAudioProcessor::parameterChanged (const juce::String&, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        startCheckpointsIfSong();
}

// JUCE's VST3 wrapper keeps the values a program change makes off its message thread
// (hosts select programs from threads of their own) and sends them to the host with the
// next audio block. What the host sets in between, an edit or a restored state, does not
// replace them (the wrapper takes it as the host's own news), so that block would hand
// the program's values back to the host, which then sets them again: the edit is lost,
// and a session reopens with its program instead of the edits. Telling the wrapper each
// current value here, before it sends what it kept, makes the latest values the ones the
// host gets.
void QuillfernTemplateAudioProcessor::resendParameterValuesToHost() noexcept
{
    // A plain load first: most blocks have no news, and need no locked exchange.
    if (! parameterValuesForHostPending.load (std::memory_order_relaxed) || ! parameterValuesForHostPending.exchange (false))
        return;

    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

// The current preset changed (loaded, saved or restored; delivered on the message thread):
// hosts that show the program in a menu of their own follow it. The VST3 wrapper tells the
// host only when the program differs from the one it last reported.
void QuillfernTemplateAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

// A bypassed block is still the wrapper's moment to send the host what it kept.
void QuillfernTemplateAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    resendParameterValuesToHost();
    juce::AudioProcessor::processBlockBypassed (buffer, midiMessages);
}

void QuillfernTemplateAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    resendParameterValuesToHost();
    motionClock.setTransport (quillfern::readTransport (getPlayHead(), motionClock.preparedSampleRate())); // once per host block

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    // A host may hand over fewer channels than the layout has.
    for (auto channel = numInputs; channel < std::min (numOutputs, numChannels); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numChannels == 0)
        return;

    // Called before any prepareToPlay: no block buffers to work in.
    if (blockLength == 0)
    {
        buffer.clear();
        return;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // A block longer than announced runs in pieces that fit the block buffers, and a block
    // across Song's horizon in two. With the parameters unchanged, the pieces render exactly
    // what blocks of that length would. An empty block still makes one pass, which completes
    // a pending smoother snap.
    auto start = 0;

    do
    {
        const auto length = motionClock.pieceLength (std::min (numSamples - start, blockLength));
        processPiece (left + start, right != nullptr ? right + start : nullptr, length, numInputs, numOutputs);
        start += length;
    }
    while (start < numSamples);
}

void QuillfernTemplateAudioProcessor::processPiece (float* left, float* right, int numSamples, int numInputs, int numOutputs) noexcept
{
    // The input is copied before anything is written, so in-place host buffers behave like
    // separate ones. An infinite or NaN input sample counts as silence: it would otherwise
    // stay in the filter's state and silence every later sample.
    copyFiniteSamples (dryLeft.get(), left, numSamples);

    if (numInputs >= 2 && right != nullptr)
        copyFiniteSamples (dryRight.get(), right, numSamples);
    else if (numOutputs >= 2)
        copySamples (dryRight.get(), dryLeft.get(), numSamples);

    processEngine (numSamples, numOutputs);

    // Finite input near the float limit can still overflow inside the stages. No such
    // sample reaches the host; the delay rings replace theirs within their length, and
    // a filter state that overflowed is cleared here.
    copyFiniteSamples (left, wetLeft.get(), numSamples);

    if (numOutputs >= 2 && right != nullptr)
        copyFiniteSamples (right, wetRight.get(), numSamples);

    lowPass.clearIfNotFinite();
    highPass.clearIfNotFinite();
}

void QuillfernTemplateAudioProcessor::processEngine (int numSamples, int numOutputs)
{
    namespace routing = quillfern::routing;

    // Each value read once per block, in this order.
    const auto read = [] (const std::atomic<float>* value) { return value->load(); };
    const auto& p = parameterValues;

    const auto speedParameter = read (p.speed);
    const auto intensity = read (p.intensity) * 0.01f;
    const auto pitchSource = (int) read (p.pitchSource);
    const auto pitchDepth = read (p.pitchDepth) * 0.01f;
    const auto filterSource = (int) read (p.filterSource);
    const auto filterDepth = read (p.filterDepth) * 0.01f;
    const auto flangerSource = (int) read (p.flangerSource);
    const auto flangerDepth = read (p.flangerDepth) * 0.01f;
    const auto levelSource = (int) read (p.levelSource);
    const auto levelDepth = read (p.levelDepth) * 0.01f;
    const auto panSource = (int) read (p.panSource);
    const auto panDepth = read (p.panDepth) * 0.01f;
    const auto motion = (quillfern::MotionMode) juce::jlimit (0, 2, (int) read (p.motion));
    const auto seed = (int) read (p.seed);
    const auto speed = quillfern::tempoSync::effectiveSpeed (speedParameter, read (p.sync) >= 0.5f, (int) read (p.rate),
                                                             motionClock.transport(), syncedSpeedText);
    const auto mix = read (p.mix) / 100.0f; // exactly 1 and 0 at the ends
    const auto outputDecibels = read (p.output);

    if (! (outputDecibels == outputGainDecibels)) // a pow per block costs more than a short block's audio
    {
        outputGainDecibels = outputDecibels;
        outputGain = (float) std::pow (10.0, (double) outputDecibels / 20.0);
    }

    // Runs even for an empty block, so a pending snap completes.
    quillfern::processSmoothers (smoothers(), { intensity, pitchDepth, filterDepth, flangerDepth, levelDepth, panDepth },
                                 { smoothedIntensity.get(), smoothedPitchDepth.get(), smoothedFilterDepth.get(),
                                   smoothedFlangerDepth.get(), smoothedLevelDepth.get(), smoothedPanDepth.get() },
                                 numSamples);

    if (numSamples == 0)
    {
        mixOutput.process (dryLeft.get(), dryRight.get(), wetLeft.get(), wetRight.get(), mix, outputGain, 0);
        return;
    }

    // Restart or locate as Motion asks; a pre-roll holds the start point until the song begins.
    const auto held = motionClock.beginPiece (lorenz, motion, seed, speed, ! isNonRealtime(), numSamples,
                                              seedStartPoints, songCheckpoints);
    auto* signalX = modulationX.get();
    auto* signalY = modulationY.get();
    auto* signalZ = modulationZ.get();
    lorenz.hold (signalX, signalY, signalZ, held);

    // Each amount replaces its smoothed depth in place: from here on these buffers hold the
    // pitch delay time, filter position, flanger delay time, gain and pan position per sample.
    const auto* intensities = smoothedIntensity.get();
    auto* pitchTimes = smoothedPitchDepth.get();
    auto* filterPositions = smoothedFilterDepth.get();
    auto* flangerTimes = smoothedFlangerDepth.get();
    auto* gains = smoothedLevelDepth.get();
    auto* panPositions = smoothedPanDepth.get();
    const auto stereo = numOutputs >= 2;

    // The stages have no feedback between them, so running each over a stretch of samples in
    // turn gives the same samples as running the chain sample by sample, and keeps every
    // stage's state in registers. With one output only the left path runs.
    auto* left = wetLeft.get();
    auto* right = stereo ? wetRight.get() : nullptr;
    auto* flangedLeft = delayedLeft.get();
    auto* flangedRight = stereo ? delayedRight.get() : nullptr;
    const auto* inRight = stereo ? dryRight.get() : nullptr;

    // The stretches are chunks, and the generator runs one chunk ahead: each chunk's filter
    // shares its loop with the generator's next chunk, so the two serial recurrences overlap.
    constexpr auto chunkLength = quillfern::lanes::chunkLength;
    auto generated = held; // the signals are written up to here

    if (const auto firstEnd = std::min (numSamples, chunkLength); firstEnd > generated)
    {
        lorenz.generate (speed, signalX + generated, signalY + generated, signalZ + generated, firstEnd - generated);
        generated = firstEnd;
    }

    const auto at = [] (auto* samples, int offset) { return samples != nullptr ? samples + offset : nullptr; };

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = std::min (chunkLength, numSamples - start);
        const routing::Signals signals { signalX + start, signalY + start, signalZ + start };

        routing::pitchDelayTimes (pitchTimes + start, pitchSource, signals, intensities + start, count);
        routing::depthsToAmounts (filterPositions + start, filterSource, signals, intensities + start, count, routing::filterPosition);
        routing::flangerDelayTimes (flangerTimes + start, flangerSource, signals, intensities + start, count);
        routing::levelGains (gains + start, levelSource, signals, intensities + start, count);

        if (stereo)
            routing::depthsToAmounts (panPositions + start, panSource, signals, intensities + start, count, routing::panPosition);

        pitchDelay.process (dryLeft.get() + start, at (inRight, start), left + start, at (right, start), pitchTimes + start, count);

        const auto toGenerate = std::max (0, std::min (numSamples, start + count + chunkLength) - generated);
        quillfern::processFilterStageWhileGenerating (lowPass, highPass, left + start, at (right, start), filterPositions + start, count,
                                                      lorenz, speed, signalX + generated, signalY + generated, signalZ + generated, toGenerate);
        generated += toGenerate;

        quillfern::processFlangerStage (flangerDelay, left + start, at (right, start), flangedLeft + start, at (flangedRight, start),
                                        flangerTimes + start, count);
        quillfern::applyLevel (left + start, at (right, start), flangedLeft + start, at (flangedRight, start), gains + start, count);

        if (stereo)
            quillfern::applyPan (left + start, right + start, panPositions + start, count);
    }

    pushTrailPoints (speed, numSamples);
    mixOutput.process (dryLeft.get(), inRight, left, right, mix, outputGain, numSamples);
}

void QuillfernTemplateAudioProcessor::pushTrailPoints (float speed, int numSamples) noexcept
{
    // Decimated to about 0.005 time units of the attractor per point, whatever the Speed:
    // a point where the counter is 0, the counter counting samples and starting again from
    // 0 once it reaches the threshold.
    const auto threshold = (float) trailInterval * (1.0f / speed);
    const auto push = [this] (int j)
    {
        trail.push ((modulationX[j] + 1.0f) * 0.5f, (modulationY[j] + 1.0f) * 0.5f, (modulationZ[j] + 1.0f) * 0.5f);
    };

    // Counts up to 2^24 convert to float exactly, so there the counter starts again at the
    // first whole count at or above the threshold, and the points' samples follow from it.
    if (threshold <= 16777216.0f)
    {
        if (! (threshold == trailThreshold)) // the period changes with the Speed only
        {
            trailThreshold = threshold;
            trailPeriod = threshold <= 1.0f ? std::int64_t { 1 } : (std::int64_t) std::ceil (threshold);
        }

        const auto period = trailPeriod;
        auto counter = trailCounter;

        for (int j = 0; j < numSamples;)
        {
            if (counter == 0)
                push (j);

            const auto untilRestart = counter + 1 >= period ? std::int64_t { 1 } : period - counter;

            if (untilRestart > numSamples - j)
            {
                counter += numSamples - j;
                break;
            }

            j += (int) untilRestart;
            counter = 0;
        }

        trailCounter = counter;
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        if (trailCounter == 0)
            push (j);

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
    for (auto* smoother : smoothers())
        smoother->reset();

    mixOutput.reset();

    // The stages fall silent as after prepareToPlay; the generator and the trail run on.
    pitchDelay.clear();
    flangerDelay.clear();
    lowPass.clear();
    highPass.clear();
}

juce::AudioProcessorEditor* QuillfernTemplateAudioProcessor::createEditor()
{
    return new QuillfernTemplateAudioProcessorEditor (*this);
}

bool QuillfernTemplateAudioProcessor::hasEditor() const { return true; }
// The factory bank is built in, so hosts see the same programs at every index on every
// machine; without it there is one program, which still needs a name for VST3 validators.
int QuillfernTemplateAudioProcessor::getNumPrograms()
{
    return juce::jmax (1, presetManager.factoryBank.size());
}

// A preset from elsewhere reports the first program. Restoring a session therefore never
// selects a program: the VST3 wrapper passes this index back and loads only a different one.
int QuillfernTemplateAudioProcessor::getCurrentProgram()
{
    return juce::jmax (0, presetManager.getCurrentFactoryIndex());
}

// Hosts call this from threads of their own too (VST3's program change, LV2's preset restore).
void QuillfernTemplateAudioProcessor::setCurrentProgram (int index)
{
    if (! presetManager.loadFactoryPreset (index))
        return;

    parameterValuesForHostPending = true;

    startCheckpointsIfSong();
}

const juce::String QuillfernTemplateAudioProcessor::getProgramName (int index)
{
    if (presetManager.factoryBank.size() == 0)
        return index == 0 ? "Default" : juce::String();

    return presetManager.factoryBank.getName (index);
}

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
