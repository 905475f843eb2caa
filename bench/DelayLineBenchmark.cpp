// Cost of one stereo delay line's block on its own, with the delay moving the way the
// pitch and flanger delays' do.
#include <benchmark/benchmark.h>

#include "engine/StereoDelayLine.h"
#include "CycleCount.h"

#include <cmath>
#include <vector>

namespace
{
using quillfern::bench::CycleCount;

// Range: sample rate, block size, greatest delay in microseconds (16000 for the pitch delay,
// 4000 for the flanger). The delay follows the routing's shape, depth x s^2 for a slow sine s,
// over a second that the blocks step through.
void stereoDelayLine (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    const auto depthSeconds = (float) state.range (2) * 1.0e-6f;

    const auto length = (int) sampleRate;
    std::vector<float> times ((size_t) length + (size_t) blockSize), inLeft (times.size()), inRight (times.size());

    for (size_t i = 0; i < times.size(); ++i)
    {
        const auto s = (float) std::sin (2.0 * 3.14159265358979 * 0.7 * (double) i / sampleRate);
        times[i] = depthSeconds * s * s;
        inLeft[i] = (float) std::sin (0.01 * (double) i);
        inRight[i] = (float) std::cos (0.013 * (double) i);
    }

    std::vector<float> outLeft ((size_t) blockSize), outRight ((size_t) blockSize);
    quillfern::StereoDelayLine line (0.02f);
    line.prepare (sampleRate);
    int offset = 0;

    const CycleCount cycles;

    for (auto _ : state)
    {
        line.process (inLeft.data() + offset, inRight.data() + offset, outLeft.data(), outRight.data(),
                      times.data() + offset, blockSize);
        benchmark::DoNotOptimize (outLeft.data());
        benchmark::DoNotOptimize (outRight.data());
        benchmark::ClobberMemory();
        offset += blockSize;

        if (offset >= length)
            offset -= length;
    }

    cycles.report (state, blockSize);
}

BENCHMARK (stereoDelayLine)
    ->ArgNames ({ "rate", "block", "depthMicroseconds" })
    ->ArgsProduct ({ { 48000 }, { 512 }, { 16000, 4000 } })
    ->Args ({ 48000, 16, 16000 });
} // namespace
