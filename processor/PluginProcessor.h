#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/EffectChain.h"
#include "engine/MotionClock.h"
#include "engine/SeedStartPoints.h"
#include "processor/HeldGestures.h"
#include "processor/ParameterTable.h"
#include "processor/SongCheckpoints.h"
#include "engine/TrailHistory.h"
#include "preferences/PreferenceManager.h"
#include "presets/ABCompare.h"
#include "presets/PresetManager.h"
#include "processor/TempoSync.h"

#include <array>
#include <atomic>

class QuillfernTemplateAudioProcessor : public juce::AudioProcessor,
                                        private juce::AudioProcessorValueTreeState::Listener,
                                        private juce::ChangeListener
{
public:
    QuillfernTemplateAudioProcessor();
    ~QuillfernTemplateAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    quillfern::TrailHistory trail;
    quillfern::SyncedSpeedText syncedSpeedText; // before the tree: Speed's text function reads it
    juce::AudioProcessorValueTreeState valueTreeState;
    quillfern::PresetManager presetManager;
    quillfern::ABCompare abCompare { valueTreeState, presetManager };
    quillfern::PreferenceManager preferenceManager;

    /** Whether the host's transport rolled in the last block. */
    std::atomic<bool> hostIsPlaying { false };

    /** The editor's and the preset bar's gestures, each held open a while after its action
        while the host plays. */
    quillfern::HeldGestures heldGestures { hostIsPlaying };

    /** Where the modulation held each stage at the end of the last block, in the order
        pitch, filter, flanger, level, pan: source x depth x Intensity, -1 to 1. Written by
        the audio thread, read by the editor's timer.
    */
    std::array<std::atomic<float>, 5> liveAmounts {};

    /** Song's checkpoints, for a renderer that shows how far they are. */
    const quillfern::SongCheckpointTable& songCheckpointTable() const noexcept { return songCheckpoints; }

private:
    void processPiece (float* left, float* right, int numSamples, int numInputs, int numOutputs, bool restartAtNote) noexcept;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void startCheckpointsIfSong();
    void valuesReplaced();
    void resendParameterValuesToHost() noexcept;

    quillfern::EffectChain chain;
    quillfern::SeedStartPoints seedStartPoints;
    quillfern::SongCheckpoints songCheckpoints { seedStartPoints };
    quillfern::MotionClock motionClock;

    // The parameter tree's atomic values in table order, looked up by identifier once at
    // construction: a look-up compares strings in a map, which costs more than a short block's audio.
    std::array<std::atomic<float>*, quillfern::numParameters> parameterValues {};

    // Set by a program change and a state restore (valuesReplaced), cleared by the next audio
    // block, which hands every parameter's value to the host once more (resendParameterValuesToHost).
    std::atomic<bool> parameterValuesForHostPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillfernTemplateAudioProcessor)
};
