// Cost of the modulation engine: the processor's block at the worst settings, the trail on
// its own, and a chain of the same five stages built from juce_dsp for comparison.
#include <benchmark/benchmark.h>

#include "engine/FlangerStage.h"
#include "engine/LorenzAttractor.h"
#include "engine/ModulationRouting.h"
#include "engine/PanStage.h"
#include "engine/TrailHistory.h"
#include "processor/ParameterIds.h"
#include "processor/ParameterTable.h"
#include "processor/PluginProcessor.h"
#include "support/EngineTestHelpers.h"
#include "support/TestSignals.h"
#include "CycleCount.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <vector>

namespace
{
using quillfern::bench::CycleCount;

juce::AudioBuffer<float> makeNoise (int samples)
{
    return quillfern::test::makeNoise (2, samples, 1);
}

void setRealTimeFactor (benchmark::State& state, int blockSize, double sampleRate)
{
    // Seconds of audio per second of CPU time.
    state.counters["realtime"] = benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

/** A stereo processor prepared for a rate and block size, every stage's depth and the
    Intensity set through the parameters.
*/
struct ProcessorRig
{
    ProcessorRig (double sampleRate, int blockSize)
        : processor (quillfern::test::makePrepared (sampleRate, blockSize)), input (makeNoise (blockSize)), buffer (2, blockSize)
    {
    }

    /** Moves the smoothed parameters the way JUCE's VST3 wrapper applies a host's change
        between blocks (setValueNotifyingHost), which is what updates the values the
        processor reads. The parameters are looked up once, as the wrapper does.
    */
    void move (float intensity, float depth)
    {
        if (smoothed[0] == nullptr)
            for (size_t k = 0; k < smoothed.size(); ++k)
                smoothed[k] = processor->valueTreeState.getParameter (smoothedParameters()[k]);

        for (size_t k = 0; k < smoothed.size(); ++k)
            smoothed[k]->setValueNotifyingHost (smoothed[k]->convertTo0to1 (k == 0 ? intensity : depth));
    }

    void setAll (float speed, float depth)
    {
        quillfern::test::setPlain (*processor, quillfern::kParameter_Speed, speed);

        for (auto* id : smoothedParameters())
            quillfern::test::setPlain (*processor, id, quillfern::kParameter_Intensity == id ? 100.0f : depth);
    }

    void processOnce()
    {
        const auto blockSize = buffer.getNumSamples();
        buffer.copyFrom (0, 0, input, 0, 0, blockSize);
        buffer.copyFrom (1, 0, input, 1, 0, blockSize);
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    // The parameters the engine smooths, Intensity first.
    static std::array<const char*, quillfern::numSmoothedParameters()> smoothedParameters()
    {
        std::array<const char*, quillfern::numSmoothedParameters()> ids {};
        size_t k = 0;

        for (const auto& parameter : quillfern::parameterTable)
            if (parameter.smoothed)
                ids[k++] = parameter.id;

        return ids;
    }

    std::unique_ptr<QuillfernTemplateAudioProcessor> processor;
    std::array<juce::RangedAudioParameter*, quillfern::numSmoothedParameters()> smoothed {}; // in the order of smoothedParameters()
    juce::AudioBuffer<float> input, buffer;
    juce::MidiBuffer midi;
};

// Range: sample rate, block size, Speed, depth of every stage. Every parameter set and then
// reset(), so each smoother has snapped to its target: the least work a block can take.
void processBlock (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);

    ProcessorRig rig (sampleRate, blockSize);
    rig.setAll ((float) state.range (2), (float) state.range (3));
    rig.processor->reset();

    const CycleCount cycles;

    for (auto _ : state)
        rig.processOnce();

    cycles.report (state, blockSize);
    setRealTimeFactor (state, blockSize, sampleRate);
}

enum class ParameterState
{
    snapped,  // set, then reset(): every smoother at its target
    touched,  // each smoothed parameter moved once after the first block, then left alone
    automated // each smoothed parameter moved before every block
};

// Range: sample rate, block size, ParameterState; Speed 10, every depth at 100 %, moved to 90 %.
void processBlockInState (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto parameterState = (ParameterState) state.range (2);

    ProcessorRig rig (sampleRate, blockSize);
    rig.setAll (10.0f, 100.0f);
    rig.processor->reset();
    rig.processOnce();

    if (parameterState == ParameterState::touched)
        rig.move (90.0f, 90.0f);

    const CycleCount cycles;
    auto high = false;

    for (auto _ : state)
    {
        if (parameterState == ParameterState::automated)
        {
            high = ! high;
            rig.move (high ? 100.0f : 90.0f, high ? 100.0f : 90.0f);
        }

        rig.processOnce();
    }

    cycles.report (state, blockSize);
    setRealTimeFactor (state, blockSize, sampleRate);
}

// The host's side of the automated state on its own: six parameter moves through
// setValueNotifyingHost, with no block processed. Cycles per move.
void hostParameterMoves (benchmark::State& state)
{
    ProcessorRig rig (48000.0, 512);
    const CycleCount cycles;
    auto high = false;

    for (auto _ : state)
    {
        high = ! high;
        rig.move (high ? 100.0f : 90.0f, high ? 100.0f : 90.0f);
    }

    cycles.report (state, (int) ProcessorRig::smoothedParameters().size());
}

BENCHMARK (hostParameterMoves);

// Range: block size, Follow in %. Every other parameter at its default, as a freshly
// inserted instance runs; blocks of 64 against 512 show what a block costs beyond its samples.
void processBlockAtDefaults (benchmark::State& state)
{
    const auto blockSize = (int) state.range (0);
    ProcessorRig rig (48000.0, blockSize);
    quillfern::test::setPlain (*rig.processor, quillfern::kParameter_Follow, (float) state.range (1));
    rig.processor->reset();
    rig.processOnce();

    const CycleCount cycles;

    for (auto _ : state)
        rig.processOnce();

    cycles.report (state, blockSize);
    setRealTimeFactor (state, blockSize, 48000.0);
}

BENCHMARK (processBlockAtDefaults)->ArgNames ({ "block", "follow" })->ArgsProduct ({ { 64, 512 }, { 0, 50 } });

BENCHMARK (processBlockInState)
    ->ArgNames ({ "rate", "block", "state" })
    ->ArgsProduct ({ { 48000 }, { 1, 16, 64, 512, 2048 }, { 0, 1, 2 } })
    ->ArgsProduct ({ { 44100, 96000, 192000 }, { 512 }, { 0, 1, 2 } });

/** The same five stages from juce_dsp parts: smoothing by juce::SmoothedValue, the two
    delays by juce::dsp::DelayLine with third-order Lagrange interpolation, the filter by
    two juce::dsp::FirstOrderTPTFilter sections; the same generator and routing feed them.
*/
class JuceReferenceChain
{
public:
    void prepare (double rate, int blockSize)
    {
        sampleRate = (float) rate;
        const juce::dsp::ProcessSpec processSpec { rate, (juce::uint32) blockSize, 2 };

        for (auto* line : { &pitchDelay, &flangerDelay })
        {
            line->setMaximumDelayInSamples ((int) (sampleRate * 0.02f));
            line->prepare (processSpec);
        }

        lowPass.setType (juce::dsp::FirstOrderTPTFilterType::lowpass);
        highPass.setType (juce::dsp::FirstOrderTPTFilterType::highpass);
        lowPass.prepare (processSpec);
        highPass.prepare (processSpec);

        for (auto& smoother : smoothers)
            smoother.reset (rate, 0.04);

        lorenz.prepare (rate);
        modulation.resize ((size_t) blockSize * 3);
    }

    void setTargets (float intensity, float depth)
    {
        smoothers[0].setCurrentAndTargetValue (intensity);

        for (size_t i = 1; i < smoothers.size(); ++i)
            smoothers[i].setCurrentAndTargetValue (depth);
    }

    void process (juce::AudioBuffer<float>& buffer, float speed, const std::array<int, 5>& sources)
    {
        namespace routing = quillfern::routing;
        const auto n = buffer.getNumSamples();
        auto* mx = modulation.data();
        auto* my = mx + n;
        auto* mz = my + n;
        lorenz.generate (speed, mx, my, mz, n);

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);

        for (int i = 0; i < n; ++i)
        {
            const auto intensity = smoothers[0].getNextValue();
            const auto s = [&] (size_t stage) { return routing::selectSource (sources[stage], mx[i], my[i], mz[i]); };

            const auto pitchTime = routing::pitchDelayTime (s (0), smoothers[1].getNextValue(), intensity);
            const auto position = routing::filterPosition (s (1), smoothers[2].getNextValue(), intensity);
            const auto flangerTime = routing::flangerDelayTime (s (2), smoothers[3].getNextValue(), intensity);
            const auto gain = routing::levelGain (s (3), smoothers[4].getNextValue(), intensity);
            const auto pan = routing::panPosition (s (4), smoothers[5].getNextValue(), intensity);

            pitchDelay.pushSample (0, left[i]);
            pitchDelay.pushSample (1, right[i]);
            const auto pitchSamples = pitchTime * sampleRate;
            const auto pL = pitchDelay.popSample (0, pitchSamples);
            const auto pR = pitchDelay.popSample (1, pitchSamples);

            const auto open = 1.0f + position;
            const auto b = position > 0.0f ? position : 0.0f;
            lowPass.setCutoffFrequency (position > 0.0f ? 20000.0f : 20.0f + 19980.0f * (open * open * open));
            highPass.setCutoffFrequency (20.0f + 1980.0f * (b * b));
            const auto fL = highPass.processSample (0, lowPass.processSample (0, pL));
            const auto fR = highPass.processSample (1, lowPass.processSample (1, pR));

            flangerDelay.pushSample (0, fL);
            flangerDelay.pushSample (1, fR);
            const auto flangerSamples = flangerTime * sampleRate;
            const auto eL = flangerDelay.popSample (0, flangerSamples);
            const auto eR = flangerDelay.popSample (1, flangerSamples);

            const auto out = quillfern::applyPan (quillfern::flangerMix ({ fL, fR }, { eL, eR }, gain), pan);
            left[i] = out.left;
            right[i] = out.right;
        }
    }

private:
    float sampleRate = 44100.0f;
    quillfern::LorenzAttractor lorenz;
    std::vector<float> modulation;
    std::array<juce::SmoothedValue<float>, 6> smoothers;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> pitchDelay { 2048 }, flangerDelay { 2048 };
    juce::dsp::FirstOrderTPTFilter<float> lowPass, highPass;
};

void juceReferenceChain (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);

    JuceReferenceChain chain;
    chain.prepare (sampleRate, blockSize);
    chain.setTargets (1.0f, (float) state.range (3) * 0.01f);
    const std::array<int, 5> sources { 0, 1, 2, 1, 0 }; // the parameters' defaults

    const auto input = makeNoise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    const CycleCount cycles;

    for (auto _ : state)
    {
        juce::ScopedNoDenormals noDenormals;
        buffer.copyFrom (0, 0, input, 0, 0, blockSize);
        buffer.copyFrom (1, 0, input, 1, 0, blockSize);
        chain.process (buffer, (float) state.range (2), sources);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    cycles.report (state, blockSize);
    setRealTimeFactor (state, blockSize, sampleRate);
}

void engineArguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "rate", "block", "speed", "depth" });

    for (auto rate : { 44100, 48000 })
        for (auto block : { 64, 512, 2048 })
            for (auto speed : { 1, 10 })
                for (auto depth : { 100, -100 })
                    b->Args ({ rate, block, speed, depth });
}

BENCHMARK (processBlock)->Apply (engineArguments);
BENCHMARK (juceReferenceChain)->Apply (engineArguments);

void trailPush (benchmark::State& state)
{
    quillfern::TrailHistory trail;
    float v = 0.0f;

    for (auto _ : state)
    {
        trail.push (v, 0.25f, 0.75f);
        v = v < 1.0f ? v + 0.001f : 0.0f;
    }

    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (trailPush);

// The history as three arrays shifted down on every push, for comparison with the ring.
void trailPushShifting (benchmark::State& state)
{
    static std::array<std::atomic<float>, kTrailLength> x, y, z;

    for (auto _ : state)
    {
        for (size_t k = 0; k + 1 < (size_t) kTrailLength; ++k)
        {
            x[k].store (x[k + 1].load());
            y[k].store (y[k + 1].load());
            z[k].store (z[k + 1].load());
        }

        x.back().store (0.5f);
        y.back().store (0.25f);
        z.back().store (0.75f);
    }

    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (trailPushShifting);

void trailCopy (benchmark::State& state)
{
    quillfern::TrailHistory trail;

    for (int k = 0; k < kTrailLength + 100; ++k)
        trail.push (0.1f, 0.2f, 0.3f);

    std::vector<float> x ((size_t) kTrailLength), y ((size_t) kTrailLength), z ((size_t) kTrailLength);

    for (auto _ : state)
    {
        trail.copyTo (x.data(), y.data(), z.data());
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}

BENCHMARK (trailCopy);
} // namespace

// The processor needs JUCE's message manager; this is the benchmark executable's only main.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
