// The built VST3 module driven as a busy host drives it: one thread runs audio blocks
// through IAudioProcessor::process (playing, Note Restart and Follow on, note-ons), while
// the host's own thread restores states, chooses programs and sets parameters, and the
// plug-in's message thread (the wrapper's own, since no editor hands it a run loop)
// delivers what both leave it. Built with ThreadSanitizer, any race between them fails the
// run; in every build the plug-in must still process when it ends.
//
// ORVEL_STRESS_SECONDS sets how long the threads run (3 s unless set).

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "support/Vst3SdkHost.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Steinberg;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int numChannels = 2;

std::chrono::milliseconds stressDuration()
{
    const auto* text = std::getenv ("ORVEL_STRESS_SECONDS");
    const auto seconds = text != nullptr ? std::atof (text) : 3.0;
    return std::chrono::milliseconds ((long long) (1000.0 * (seconds > 0.0 ? seconds : 3.0)));
}

// Restarts arrive on the plug-in's message thread; the host reads the values again on its
// own thread, as hosts defer what a plug-in's thread asks of them.
class ComponentHandler : public Vst::IComponentHandler
{
public:
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        ++restarts;
        pendingFlags.fetch_or (flags);
        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    ORVEL_TEST_UNCOUNTED_REFERENCES

    std::atomic<int> restarts { 0 };
    std::atomic<int32> pendingFlags { 0 };
};

// One point at the start of the block for each parameter, as automation that holds a value.
class ParameterChanges : public Vst::IParameterChanges
{
public:
    class Queue final : public Vst::IParamValueQueue
    {
    public:
        Queue (Vst::ParamID idIn, Vst::ParamValue valueIn) : id (idIn), value (valueIn) {}

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return 1; }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& v) override
        {
            if (index != 0)
                return kResultFalse;

            sampleOffset = 0;
            v = value;
            return kResultOk;
        }

        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

        tresult PLUGIN_API queryInterface (const TUID, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }

        ORVEL_TEST_UNCOUNTED_REFERENCES

    private:
        Vst::ParamID id;
        Vst::ParamValue value;
    };

    void add (Vst::ParamID id, Vst::ParamValue value) { queues.emplace_back (id, value); }

    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < getParameterCount() ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }

    ORVEL_TEST_UNCOUNTED_REFERENCES

private:
    std::vector<Queue> queues;
};

IPluginFactory* pluginFactory()
{
    static auto* factory = quillfern::test::loadVst3Factory (ORVEL_VST3_BINARY);
    return factory;
}

juce::String titleOf (const Vst::ParameterInfo& info)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));
}

class ThreadsStress : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* factory = pluginFactory();
        ASSERT_NE (factory, nullptr) << "the built VST3 module did not load";

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            factory->getClassInfo (i, &info);

            if (std::string (info.category) == kVstAudioEffectClass)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }

        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->initialize (&host), kResultOk);

        TUID controllerId;
        ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
        factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
        ASSERT_NE (controller, nullptr);
        ASSERT_EQ (controller->initialize (&host), kResultOk);

        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        controller->setComponentHandler (&handler);

        component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
        ASSERT_NE (processor, nullptr);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);

            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programId = info.id;
                programSteps = info.stepCount;
            }
            else
            {
                idsByName[titleOf (info)] = info.id;
            }
        }

        ASSERT_GT (programSteps, 5) << "no program list";
        ASSERT_EQ (idsByName.count ("Note Restart"), 1u);
        ASSERT_EQ (idsByName.count ("Follow"), 1u);

        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        ASSERT_EQ (processor->setBusArrangements (&stereo, 1, &stereo, 1), kResultTrue);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
        ASSERT_EQ (component->setActive (true), kResultOk);
        processor->setProcessing (true);
    }

    void TearDown() override
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }

        if (controller != nullptr)
            controller->setComponentHandler (nullptr);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            componentPoint->release();
            controllerPoint->release();
        }

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    void setOnController (const char* name, double value) { controller->setParamNormalized (idsByName.at (name), value); }

    // A state of each of a few programs, with Note Restart and Follow on in every one.
    std::vector<std::unique_ptr<Steinberg::MemoryStream>> programStates()
    {
        std::vector<std::unique_ptr<Steinberg::MemoryStream>> states;

        for (const int program : { 1, 4, 7, 9 })
        {
            controller->setParamNormalized (programId, (double) program / programSteps);
            setOnController ("Note Restart", 1.0);
            setOnController ("Follow", 0.25 * (double) (states.size() + 1));
            auto state = std::make_unique<Steinberg::MemoryStream>();

            if (component->getState (state.get()) == kResultOk)
                states.push_back (std::move (state));
        }

        return states;
    }

    // One block of a playing transport: a sine in, a note-on every so often, Note Restart
    // and Follow held on by automation. Returns the output's peak; NaN when not processed.
    float runBlock (int blockIndex)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                input[(size_t) ch][(size_t) i] = 0.5f * (float) std::sin (0.05 * (double) (blockIndex * blockSize + i) + ch);

        float* inputs[numChannels] { input[0].data(), input[1].data() };
        float* outputs[numChannels] { output[0].data(), output[1].data() };
        Vst::AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = outBus.numChannels = numChannels;
        inBus.channelBuffers32 = inputs;
        outBus.channelBuffers32 = outputs;

        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
            | Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = sampleRate;
        context.projectTimeSamples = (Vst::TSamples) blockIndex * blockSize;
        context.tempo = 120.0;
        context.projectTimeMusic = (double) context.projectTimeSamples / sampleRate * 2.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;

        events.events.clear();

        if (blockIndex % 8 == 3)
        {
            Vst::Event e {};
            e.type = Vst::Event::kNoteOnEvent;
            e.sampleOffset = blockSize / 3;
            e.noteOn.pitch = 60;
            e.noteOn.velocity = 0.8f;
            e.noteOn.noteId = -1;
            events.events.push_back (e);
        }

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputEvents = &events;
        data.inputParameterChanges = blockIndex % 4 == 0 ? &automation : nullptr;
        data.processContext = &context;

        if (processor->process (data) != kResultOk)
            return std::numeric_limits<float>::quiet_NaN();

        auto peak = 0.0f;

        for (const auto& channel : output)
            for (const auto sample : channel)
                peak = std::isfinite (sample) ? std::max (peak, std::abs (sample)) : std::numeric_limits<float>::quiet_NaN();

        return peak;
    }

    quillfern::test::SdkHostApplication host { u"Orvel threads stress host" };
    ComponentHandler handler;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::ParamID programId = 0;
    int32 programSteps = 0;
    std::map<juce::String, Vst::ParamID> idsByName;

    std::array<std::vector<float>, numChannels> input { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::array<std::vector<float>, numChannels> output { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    quillfern::test::SdkEventList events;
    ParameterChanges automation;
};

TEST_F (ThreadsStress, audioGoesOnWhileTheHostRestoresStatesChoosesProgramsAndSetsParameters)
{
    auto states = programStates();
    ASSERT_EQ (states.size(), 4u);
    automation.add (idsByName.at ("Note Restart"), 1.0);
    automation.add (idsByName.at ("Follow"), 0.8);

    std::vector<Vst::ParamID> editable;

    for (const auto* name : { "Speed", "Intensity", "Flanger Depth", "Pan Source", "Motion", "Mix", "Seed", "Output" })
        editable.push_back (idsByName.at (name));

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, badBlocks { 0 };

    std::thread audio ([&] {
        for (int block = 0; ! stop.load(); ++block)
        {
            if (! std::isfinite (runBlock (block)))
                ++badBlocks;

            ++blocks;
            std::this_thread::yield();
        }
    });

    // The host's thread: whatever a session load, a preset menu and automation in the
    // host's editor ask, one after another and as fast as the plug-in answers.
    std::mt19937 random (7);
    int rounds = 0, rereads = 0;
    const auto end = std::chrono::steady_clock::now() + stressDuration();

    while (std::chrono::steady_clock::now() < end)
    {
        auto& state = *states[(size_t) rounds % states.size()];
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ (component->setState (&state), kResultOk);
        state.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&state);

        controller->setParamNormalized (programId, (double) (random() % (uint32) (programSteps + 1)) / programSteps);
        setOnController ("Note Restart", 1.0);
        setOnController ("Follow", 0.6);

        for (int i = 0; i < 4; ++i)
            controller->setParamNormalized (editable[random() % editable.size()], std::uniform_real_distribution (0.0, 1.0) (random));

        if ((handler.pendingFlags.exchange (0) & Vst::kParamValuesChanged) != 0)
        {
            ++rereads;

            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                controller->getParameterInfo (i, info);
                controller->getParamNormalized (info.id);
            }
        }

        ++rounds;
    }

    stop = true;
    audio.join();

    EXPECT_EQ (badBlocks.load(), 0) << "of " << blocks.load() << " blocks";
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (rounds, 0);
    EXPECT_GT (handler.restarts.load(), 0) << "the plug-in's message thread never told the host of new values";
    std::cout << rounds << " host rounds, " << blocks.load() << " blocks, " << handler.restarts.load() << " restarts, " << rereads
              << " rereads\n";

    // Quiet now: the plug-in still turns its input into finite, audible output once it holds
    // a program's state again (the last random values may have left Output near silence).
    states.front()->seek (0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ (component->setState (states.front().get()), kResultOk);
    auto peak = 0.0f;

    for (int block = 0; block < 64; ++block)
    {
        const auto blockPeak = runBlock (blocks.load() + block);
        ASSERT_TRUE (std::isfinite (blockPeak)) << "block " << block << " after the stress";
        peak = std::max (peak, blockPeak);
    }

    EXPECT_GT (peak, 0.01f);
}
} // namespace
