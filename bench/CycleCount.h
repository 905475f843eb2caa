#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
    #include <x86intrin.h>
#endif

namespace quillfern::bench
{
// Reference cycles of the time-stamp counter per stereo sample, read around the whole timed
// loop. Hardware event counters are not always available (virtual machines refuse them), the
// time-stamp counter is; it ticks at the processor's nominal clock.
class CycleCount
{
public:
    CycleCount() noexcept : start (now()) {}

    /** Sets the "cycles/sample" counter: cycles since construction over iterations x samplesPerIteration. */
    void report (benchmark::State& state, int samplesPerIteration) const
    {
        const auto samples = (double) state.iterations() * (double) samplesPerIteration;
        state.counters["cycles/sample"] = samples > 0.0 ? (double) (now() - start) / samples : 0.0;
    }

private:
    static std::uint64_t now() noexcept
    {
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return 0;
#endif
    }

    std::uint64_t start;
};

} // namespace quillfern::bench
