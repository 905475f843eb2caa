// The engine's stages one at a time over 512-sample blocks at 48 kHz, in cycles per stereo
// sample, to show where a block's time goes.
#include <benchmark/benchmark.h>

#include "CycleCount.h"
#include "engine/FilterStage.h"
#include "engine/InputLevelEnvelope.h"
#include "engine/LorenzAttractor.h"
#include "engine/ParameterSmoother.h"
#include "engine/PanStage.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
using namespace quillfern;
using quillfern::bench::CycleCount;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Reference cycles of one dependent float addition, to relate the other figures to the core's
// own clock: an addition takes 3 core cycles on the AMD Zen cores these figures come from
// (4 on recent Intel cores), so core cycles = reference cycles x 3 / this figure.
void dependentAddition (benchmark::State& state)
{
    constexpr int additions = 4096;
    float sum = 0.0f, step = 1.0e-9f;
    benchmark::DoNotOptimize (step);
    const CycleCount cycles;

    for (auto _ : state)
    {
        for (int i = 0; i < additions; ++i)
            sum = sum + step; // each waits for the one before: no reordering without fast-math

        benchmark::DoNotOptimize (sum);
    }

    cycles.report (state, additions);
}

BENCHMARK (dependentAddition);

void lorenzGenerate (benchmark::State& state)
{
    LorenzAttractor lorenz;
    lorenz.prepare (sampleRate);
    std::vector<float> x (blockSize), y (blockSize), z (blockSize);
    const CycleCount cycles;

    for (auto _ : state)
    {
        lorenz.generate (10.0f, x.data(), y.data(), z.data(), blockSize);
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }

    cycles.report (state, blockSize);
}

BENCHMARK (lorenzGenerate);

/** A stereo block of noise and positions swept from -1 to 1 for the in-place stages, with
    the input copied in afresh every block: the stages' own output processed again and again
    would sink into subnormal numbers, which the processor flushes but these loops would not.
*/
struct StereoBlock
{
    explicit StereoBlock (unsigned seed) : inLeft (noise (seed)), inRight (noise (seed + 1))
    {
        for (int i = 0; i < blockSize; ++i)
            positions[(size_t) i] = -1.0f + 2.0f * (float) i / (float) blockSize;
    }

    void refill()
    {
        std::copy (inLeft.begin(), inLeft.end(), left.begin());
        std::copy (inRight.begin(), inRight.end(), right.begin());
    }

    static std::vector<float> noise (unsigned seed)
    {
        std::vector<float> samples (blockSize);

        for (auto& s : samples)
        {
            seed = seed * 1664525u + 1013904223u;
            s = (float) (seed >> 8) / 8388608.0f - 1.0f;
        }

        return samples;
    }

    const std::vector<float> inLeft, inRight;
    std::vector<float> left = std::vector<float> (blockSize), right = std::vector<float> (blockSize);
    std::vector<float> positions = std::vector<float> (blockSize);
};

// Positions swept over the whole law, both sections working.
void filterStage (benchmark::State& state)
{
    OnePoleFilter lowPass, highPass;
    lowPass.prepare (sampleRate);
    highPass.prepare (sampleRate);
    StereoBlock block (1);
    const CycleCount cycles;

    for (auto _ : state)
    {
        block.refill();
        processFilterStage (lowPass, highPass, block.left.data(), block.right.data(), block.positions.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
        benchmark::ClobberMemory();
    }

    cycles.report (state, blockSize);
}

BENCHMARK (filterStage);

// The two above in one loop, a chunk at a time, as the processor runs them.
void filterWhileGenerating (benchmark::State& state)
{
    OnePoleFilter lowPass, highPass;
    lowPass.prepare (sampleRate);
    highPass.prepare (sampleRate);
    LorenzAttractor lorenz;
    lorenz.prepare (sampleRate);
    StereoBlock block (1);
    std::vector<float> x (blockSize), y (blockSize), z (blockSize);
    const CycleCount cycles;
    constexpr int chunk = lanes::chunkLength;

    for (auto _ : state)
    {
        block.refill();

        for (int start = 0; start < blockSize; start += chunk)
            processFilterStageWhileGenerating (lowPass, highPass, block.left.data() + start, block.right.data() + start,
                                               block.positions.data() + start, chunk,
                                               lorenz, 10.0f, nullptr, x.data() + start, y.data() + start, z.data() + start, chunk);

        benchmark::DoNotOptimize (block.left.data());
        benchmark::DoNotOptimize (x.data());
        benchmark::ClobberMemory();
    }

    cycles.report (state, blockSize);
}

BENCHMARK (filterWhileGenerating);

// Range: how many of the six smoothers glide (their targets alternate every block).
void smootherGroup (benchmark::State& state)
{
    const auto gliding = (size_t) state.range (0);
    std::array<ParameterSmoother, 6> smoothers;
    std::array<ParameterSmoother*, 6> group;
    std::array<std::vector<float>, 6> out;
    std::array<float*, 6> destinations;

    for (size_t j = 0; j < 6; ++j)
    {
        smoothers[j].prepare (sampleRate);
        smoothers[j].reset();
        group[j] = &smoothers[j];
        out[j].resize (blockSize);
        destinations[j] = out[j].data();
    }

    std::array<float, 6> targets {};
    processSmoothers (group, targets, destinations, blockSize);
    const CycleCount cycles;
    auto high = false;

    for (auto _ : state)
    {
        high = ! high;

        for (size_t j = 0; j < gliding; ++j)
            targets[j] = high ? 1.0f : 0.9f;

        processSmoothers (group, targets, destinations, blockSize);
        benchmark::DoNotOptimize (out[0].data());
        benchmark::ClobberMemory();
    }

    cycles.report (state, blockSize);
}

BENCHMARK (smootherGroup)->Arg (0)->Arg (1)->Arg (6);

void panStage (benchmark::State& state)
{
    StereoBlock block (3);
    const CycleCount cycles;

    for (auto _ : state)
    {
        block.refill();
        applyPan (block.left.data(), block.right.data(), block.positions.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
        benchmark::ClobberMemory();
    }

    cycles.report (state, blockSize);
}

BENCHMARK (panStage);

// The input's level over noise, which keeps both the attack and the release at work.
void inputLevelEnvelope (benchmark::State& state)
{
    InputLevelEnvelope envelope;
    envelope.prepare (sampleRate);
    const StereoBlock block (5);
    std::vector<float> levels (blockSize);
    const CycleCount cycles;

    for (auto _ : state)
    {
        envelope.process (block.inLeft.data(), block.inRight.data(), levels.data(), blockSize);
        benchmark::DoNotOptimize (levels.data());
        benchmark::ClobberMemory();
    }

    cycles.report (state, blockSize);
}

BENCHMARK (inputLevelEnvelope);
} // namespace
