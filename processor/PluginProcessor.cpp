// The processor's audio path and set-up; getStateInformation and setStateInformation
// live in PluginState.cpp.
#include "processor/PluginProcessor.h"

#include "engine/Lanes.h"
#include "engine/SupportedSampleRate.h"
#include "processor/DenormalsOff.h"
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
using ParameterValues = std::array<std::atomic<float>*, quillfern::numParameters>;

// A parameter's value by its ID, found in the table when this compiles.
template <int index>
float load (const ParameterValues& values) noexcept
{
    static_assert (index >= 0, "an ID the parameter table does not hold");
    return values[(size_t) index]->load();
}

using quillfern::parameterIndex;

void copySamples (float* destination, const float* source, int numSamples)
{
    std::copy (source, source + numSamples, destination);
}

/** Copies with every infinity and NaN replaced by silence; finite samples pass unchanged.
    One comparison per sample, Wide's width of samples at a time.
*/
template <typename Wide>
void copyFinite (float* destination, const float* source, int numSamples) noexcept
{
    namespace lanes = quillfern::lanes;

    lanes::forEachLane<Wide> (numSamples, [=] (int i, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        const auto sample = lanes::load<Lanes> (source + i);
        const auto finite = lanes::absoluteOf (sample) <= Lanes (std::numeric_limits<float>::max()); // false for NaN
        lanes::store (destination + i, lanes::select (finite, sample, Lanes (0.0f)));
    });
}

/** Both channels' finite copies in one call (the right one only with rightDestination not
    null): a short block's copies cost more in calls than in samples.
*/
template <typename Wide>
void copyFinitePair (float* leftDestination, const float* leftSource, float* rightDestination, const float* rightSource,
                     int numSamples) noexcept
{
    copyFinite<Wide> (leftDestination, leftSource, numSamples);

    if (rightDestination != nullptr)
        copyFinite<Wide> (rightDestination, rightSource, numSamples);
}

#if QUILLFERN_LANES_AVX
QUILLFERN_AVX_COPY void copyFinitePairAvx (float* leftDestination, const float* leftSource, float* rightDestination,
                                           const float* rightSource, int numSamples) noexcept
{
    copyFinitePair<quillfern::lanes::Avx8> (leftDestination, leftSource, rightDestination, rightSource, numSamples);
}
#endif

void copyFiniteSamples (float* leftDestination, const float* leftSource, float* rightDestination, const float* rightSource,
                        int numSamples) noexcept
{
#if QUILLFERN_LANES_AVX
    if (quillfern::lanes::processorHasAvx)
    {
        copyFinitePairAvx (leftDestination, leftSource, rightDestination, rightSource, numSamples);
        return;
    }
#endif

    copyFinitePair<quillfern::lanes::Float4> (leftDestination, leftSource, rightDestination, rightSource, numSamples);
}

/** The offset of the next note-on (velocity above 0, any channel) at or after from, or
    numSamples for none; event moves on past the events it looked at. Reads the raw bytes
    in place: making a MidiMessage of a long system-exclusive event would allocate. Events
    before the block's start count as at its first sample, those past its end are left out.
*/
int nextNoteOn (juce::MidiBufferIterator& event, juce::MidiBufferIterator end, int from, int numSamples) noexcept
{
    for (; event != end; ++event)
    {
        const auto metadata = *event;
        const auto offset = std::max (0, metadata.samplePosition);

        if (offset >= numSamples)
            break;

        const auto* bytes = metadata.data;
        const auto isNoteOn = metadata.numBytes >= 3 && (bytes[0] & 0xf0) == 0x90 && bytes[2] != 0;

        if (offset >= from && isNoteOn)
            return offset;
    }

    return numSamples;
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

    for (int i = 0; i < quillfern::numParameters; ++i)
    {
        parameterValues[(size_t) i] = valueTreeState.getRawParameterValue (quillfern::parameterTable[i].id);
        jassert (parameterValues[(size_t) i] != nullptr);
    }

    valueTreeState.addParameterListener (quillfern::kParameter_Motion, this);
    presetManager.addChangeListener (this);
}

QuillfernTemplateAudioProcessor::~QuillfernTemplateAudioProcessor()
{
    heldGestures.endAll(); // while the host still listens
    presetManager.removeChangeListener (this);
    valueTreeState.removeParameterListener (quillfern::kParameter_Motion, this);
}

const juce::String QuillfernTemplateAudioProcessor::getName() const
{
    return quillfern::kProductName;
}

void QuillfernTemplateAudioProcessor::prepareToPlay (double hostSampleRate, int maximumExpectedSamplesPerBlock)
{
    // NaN, zero, negative and absurd rates run as the nearest supported rate; real ones as they are.
    const auto sampleRate = quillfern::sampleRates::supported (hostSampleRate);
    chain.prepare (sampleRate, maximumExpectedSamplesPerBlock);

    const auto seed = (int) load<parameterIndex ("Seed")> (parameterValues);

    if (seed != 0)
    {
        const auto start = seedStartPoints[seed];
        chain.attractor().setPosition (start.x, start.y, start.z);
    }

    motionClock.prepare (seed, sampleRate);
    songCheckpoints.prepare (chain.attractor(), sampleRate);
    startCheckpointsIfSong();
}

void QuillfernTemplateAudioProcessor::releaseResources()
{
}

// The only place the checkpoint worker starts: while Motion is Song, from a thread that is
// not the audio thread (after prepareToPlay, a program change or a state restore, and a
// change of Motion on the message thread).
void QuillfernTemplateAudioProcessor::startCheckpointsIfSong()
{
    if ((int) load<parameterIndex ("Motion")> (parameterValues) == (int) quillfern::MotionMode::Song)
        songCheckpoints.start();
}

// Hosts may automate Motion from the audio thread, which must not start a thread; such a
// switch to Song gets its worker at the next prepareToPlay, program change or state restore.
void QuillfernTemplateAudioProcessor::parameterChanged (const juce::String&, float)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        startCheckpointsIfSong();
}

// A program change or a state restore replaced the values: the host is told them with the
// next block, and Song gets its worker.
void QuillfernTemplateAudioProcessor::valuesReplaced()
{
    parameterValuesForHostPending = true;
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
    midiMessages.clear();
}

void QuillfernTemplateAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    const quillfern::DenormalsOff denormalsOff;
    resendParameterValuesToHost();
    const auto transport = quillfern::readTransport (getPlayHead(), motionClock.preparedSampleRate()); // once per host block
    motionClock.setTransport (transport);
    hostIsPlaying.store (transport.playing, std::memory_order_relaxed);

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto numInputs = getTotalNumInputChannels();
    const auto numOutputs = getTotalNumOutputChannels();

    // A host may hand over fewer channels than the layout has.
    for (auto channel = numInputs; channel < std::min (numOutputs, numChannels); ++channel)
        buffer.clear (channel, 0, numSamples);

    // The notes are only read: an audio effect sends no MIDI on, and LV2's wrapper would
    // pass on whatever the buffer still holds.
    if (numChannels == 0)
    {
        midiMessages.clear();
        return;
    }

    // Called before any prepareToPlay: no block buffers to work in.
    const auto blockLength = chain.maximumBlockLength();

    if (blockLength == 0)
    {
        buffer.clear();
        midiMessages.clear();
        return;
    }

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // A block longer than announced runs in pieces that fit the block buffers, and a block
    // across Song's horizon in two. With the parameters unchanged, the pieces render exactly
    // what blocks of that length would. An empty block still makes one pass, which completes
    // a pending smoother snap. With Note Restart a piece also ends before each note-on, so
    // the next one starts from the seed's start point at the note's sample.
    auto start = 0;
    auto event = midiMessages.cbegin();
    const auto events = midiMessages.cend();
    const auto noteRestart = load<parameterIndex ("NoteRestart")> (parameterValues) >= 0.5f;
    auto nextRestart = noteRestart ? nextNoteOn (event, events, 0, numSamples) : numSamples;

    do
    {
        const auto restart = start == nextRestart && start < numSamples;

        if (restart)
            nextRestart = nextNoteOn (event, events, start + 1, numSamples);

        const auto length = motionClock.pieceLength (std::min (nextRestart - start, blockLength));
        processPiece (left + start, right != nullptr ? right + start : nullptr, length, numInputs, numOutputs, restart);
        start += length;
    } while (start < numSamples);

    midiMessages.clear();
}

void QuillfernTemplateAudioProcessor::processPiece (float* left, float* right, int numSamples, int numInputs, int numOutputs,
                                                    bool restartAtNote) noexcept
{
    // The input is copied before anything is written, so in-place host buffers behave like
    // separate ones. An infinite or NaN input sample counts as silence: it would otherwise
    // stay in the filter's state and silence every later sample.
    const auto stereoInput = numInputs >= 2 && right != nullptr;
    copyFiniteSamples (chain.inputLeft(), left, stereoInput ? chain.inputRight() : nullptr, right, numSamples);

    if (! stereoInput && numOutputs >= 2)
        copySamples (chain.inputRight(), chain.inputLeft(), numSamples);

    // Each value read once per block, in this order.
    const auto& v = parameterValues;
    quillfern::EffectChain::Parameters parameters;
    const auto speed = load<parameterIndex ("Speed")> (v);
    parameters.intensity = load<parameterIndex ("Intensity")> (v) * 0.01f;
    parameters.pitch = { (int) load<parameterIndex ("PitchSource")> (v), load<parameterIndex ("PitchDepth")> (v) * 0.01f };
    parameters.filter = { (int) load<parameterIndex ("FilterSource")> (v), load<parameterIndex ("FilterDepth")> (v) * 0.01f };
    parameters.flanger = { (int) load<parameterIndex ("FlangerSource")> (v), load<parameterIndex ("FlangerDepth")> (v) * 0.01f };
    parameters.level = { (int) load<parameterIndex ("LevelSource")> (v), load<parameterIndex ("LevelDepth")> (v) * 0.01f };
    parameters.pan = { (int) load<parameterIndex ("PanSource")> (v), load<parameterIndex ("PanDepth")> (v) * 0.01f };
    const auto motion = (quillfern::MotionMode) juce::jlimit (0, 2, (int) load<parameterIndex ("Motion")> (v));
    const auto seed = (int) load<parameterIndex ("Seed")> (v);
    const auto synced = load<parameterIndex ("Sync")> (v) >= 0.5f;
    const auto rate = (int) load<parameterIndex ("Rate")> (v);
    parameters.speed = quillfern::tempoSync::effectiveSpeed (speed, synced, rate, motionClock.transport(), syncedSpeedText);
    parameters.mixOutput = { load<parameterIndex ("Mix")> (v) / 100.0f, load<parameterIndex ("Output")> (v) }; // the mix exactly 1 and 0 at the ends
    parameters.follow = load<parameterIndex ("Follow")> (v) / 100.0f;
    parameters.character = load<parameterIndex ("Character")> (v) / 100.0f; // 50 % is exactly 0.5

    static_assert (quillfern::numSmoothedParameters() == quillfern::EffectChain::numSmoothedValues,
                   "each parameter the table smooths is one of the chain's smoothed values");

    // The block's rho before Motion places the generator, so a locate runs with it.
    chain.setCharacter (parameters.character);

    // Restart or locate as Motion asks; a pre-roll holds the start point until the song begins.
    const auto held = numSamples == 0 ? 0
                                      : motionClock.beginPiece (chain.attractor(), motion, seed, parameters.speed, ! isNonRealtime(),
                                                                numSamples, seedStartPoints, songCheckpoints);

    // After Motion has placed the generator, so a note at a locate's sample still restarts it;
    // Song then runs on from there until the transport jumps.
    if (restartAtNote)
    {
        const auto startPoint = seedStartPoints[seed];
        chain.attractor().setPosition (startPoint.x, startPoint.y, startPoint.z);
    }

    chain.process (parameters, numSamples, held, numOutputs >= 2, trail);

    if (numSamples > 0)
    {
        const auto& live = chain.liveAmounts();
        const float amounts[] { live.pitch, live.filter, live.flanger, live.level, live.pan };

        for (size_t i = 0; i < liveAmounts.size(); ++i)
            liveAmounts[i].store (amounts[i], std::memory_order_relaxed);
    }

    // Finite input near the float limit can still overflow inside the stages. No such
    // sample reaches the host; the delay rings replace theirs within their length, and
    // a filter state that overflowed is cleared here.
    const auto stereoOutput = numOutputs >= 2 && right != nullptr;
    copyFiniteSamples (left, chain.outputLeft(), stereoOutput ? right : nullptr, chain.outputRight(), numSamples);

    chain.clearOverflowedState();
}

double QuillfernTemplateAudioProcessor::getTailLengthSeconds() const { return 300.0; }
bool QuillfernTemplateAudioProcessor::acceptsMidi() const { return true; } // note-ons for Note Restart
bool QuillfernTemplateAudioProcessor::producesMidi() const { return false; }
bool QuillfernTemplateAudioProcessor::isMidiEffect() const { return false; }

// The stages fall silent as after prepareToPlay; the generator and the trail run on.
void QuillfernTemplateAudioProcessor::reset()
{
    chain.reset();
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
    if (presetManager.loadFactoryPreset (index))
        valuesReplaced();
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

quillfern::HeldGestures* quillfern::heldGesturesOf (juce::AudioProcessor& processor)
{
    auto* ours = dynamic_cast<QuillfernTemplateAudioProcessor*> (&processor);
    return ours != nullptr ? &ours->heldGestures : nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuillfernTemplateAudioProcessor();
}
