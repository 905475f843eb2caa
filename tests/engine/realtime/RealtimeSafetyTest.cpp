// Replaces the global allocation functions of this executable and counts every call made
// on the audio thread while processBlock runs.
#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "processor/ParameterIds.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
thread_local bool countingOnThisThread = false;
std::atomic<long> allocationCount { 0 };

void noteAllocation() noexcept
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();

    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* p = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* malloc (std::size_t size) { noteAllocation(); return __libc_malloc (size); }
void* calloc (std::size_t count, std::size_t size) { noteAllocation(); return __libc_calloc (count, size); }
void* realloc (void* p, std::size_t size) { noteAllocation(); return __libc_realloc (p, size); }
void* memalign (std::size_t alignment, std::size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
void* aligned_alloc (std::size_t alignment, std::size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
void free (void* p) { __libc_free (p); }

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

namespace
{
using namespace quillfern::test;

/** Counts the allocations made on this thread while it is alive. */
struct CountingScope
{
    CountingScope() { countingOnThisThread = true; }
    ~CountingScope() { countingOnThisThread = false; }
};

long countedAllocations (void (*work)())
{
    const auto before = allocationCount.load();
    {
        CountingScope scope;
        work();
    }
    return allocationCount.load() - before;
}

TEST (RealtimeSafety, theCounterSeesEveryKindOfAllocation)
{
    EXPECT_EQ (countedAllocations ([] { void* volatile p = std::malloc (16); std::free (p); }), 1);
    EXPECT_EQ (countedAllocations ([] { void* volatile p = std::calloc (4, 4); std::free (p); }), 1);
    EXPECT_EQ (countedAllocations ([] { void* volatile p = ::operator new (16); ::operator delete (p); }), 1);
    EXPECT_GE (countedAllocations ([] { std::vector<int> v (3); v.push_back (1); }), 1);
    EXPECT_GE (countedAllocations ([] { juce::String s ("built on the heap: "); s << 12345 << " and more text"; }), 1);
    EXPECT_EQ (countedAllocations ([] {}), 0);
}

TEST (RealtimeSafety, processBlockNeverAllocates)
{
    struct Layout { juce::AudioChannelSet in, out; };
    const Layout layouts[] {
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() },
    };

    const juce::String* const continuous[] { &quillfern::kParameter_Speed, &quillfern::kParameter_Intensity,
                                             &quillfern::kParameter_PitchDepth, &quillfern::kParameter_FilterDepth,
                                             &quillfern::kParameter_FlangerDepth, &quillfern::kParameter_LevelDepth,
                                             &quillfern::kParameter_PanDepth };
    const juce::String* const sources[] { &quillfern::kParameter_PitchSource, &quillfern::kParameter_FilterSource,
                                          &quillfern::kParameter_FlangerSource, &quillfern::kParameter_LevelSource,
                                          &quillfern::kParameter_PanSource };

    constexpr int maximumBlock = 512;

    // 10 Hz runs the generator in sub-steps.
    for (auto rate : { 44100.0, 96000.0, 10.0 })
    {
        for (const auto& layout : layouts)
        {
            auto processor = makePrepared (rate, maximumBlock, layout.in, layout.out);
            const auto channels = processor->getTotalNumOutputChannels();
            auto noise = makeNoise (channels, 3 * maximumBlock, 7);
            juce::AudioBuffer<float> buffer (channels, maximumBlock);
            juce::MidiBuffer midi;
            juce::Random random (42);

            // The editor's copy, concurrently, into storage made before it starts.
            std::atomic<bool> stop { false };
            std::vector<float> x ((size_t) kTrailLength), y ((size_t) kTrailLength), z ((size_t) kTrailLength);
            std::thread editor ([&]
            {
                while (! stop.load())
                    processor->trail.copyTo (x.data(), y.data(), z.data());
            });

            long allocations = 0;

            for (int block = 0; block < 400; ++block)
            {
                for (auto* id : continuous)
                    processor->valueTreeState.getParameter (*id)->setValueNotifyingHost (random.nextFloat());

                for (auto* id : sources)
                    processor->valueTreeState.getParameter (*id)->setValueNotifyingHost ((float) random.nextInt (3) * 0.5f);

                // Extremes now and then: every depth at ±100 % and Speed at its top.
                if (block % 50 == 0)
                    for (auto* id : continuous)
                        processor->valueTreeState.getParameter (*id)->setValueNotifyingHost (block % 100 == 0 ? 1.0f : 0.0f);

                if (block % 37 == 0)
                    processor->reset();

                // Now and then longer than announced, as some hosts send.
                const auto size = block % 23 == 0 ? 0 : block % 29 == 0 ? 3 * maximumBlock : 1 + random.nextInt (maximumBlock);
                buffer.setSize (channels, size, false, false, true);

                for (int c = 0; c < channels; ++c)
                    buffer.copyFrom (c, 0, noise, c, 0, size);

                const auto before = allocationCount.load();
                {
                    CountingScope scope;
                    processor->processBlock (buffer, midi);
                }
                allocations += allocationCount.load() - before;
            }

            stop = true;
            editor.join();

            EXPECT_EQ (allocations, 0) << rate << " Hz, " << channels << " output channels";

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
    }
}
} // namespace

namespace
{
struct JumpingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setTimeInSamples (position);

        if (bpm > 0.0)
            info.setBpm (bpm);

        return info;
    }

    bool playing = true;
    juce::int64 position = 0;
    double bpm = 0.0;
};
} // namespace

// Locates far into a song, restarts, seed and tempo changes: none of it allocates on the audio thread.
TEST (RealtimeSafety, transportJumpsSeedsAndTempoNeverAllocate)
{
    using namespace quillfern;
    constexpr int maximumBlock = 512;
    constexpr double rate = 48000.0;
    auto processor = makePrepared (rate, maximumBlock);
    JumpingPlayHead playHead;
    processor->setPlayHead (&playHead);
    setPlain (*processor, kParameter_PitchDepth, 50.0f);
    setPlain (*processor, kParameter_Motion, 2.0f);
    processor->prepareToPlay (rate, maximumBlock); // starts the checkpoint worker

    auto noise = makeNoise (2, maximumBlock, 7);
    juce::AudioBuffer<float> buffer (2, maximumBlock);
    juce::MidiBuffer midi;
    juce::Random random (3);
    long allocations = 0;
    const auto twoHours = (juce::int64) (2 * 3600 * rate);

    for (int block = 0; block < 600; ++block)
    {
        if (block % 100 == 50)
            std::this_thread::sleep_for (std::chrono::milliseconds (200)); // let checkpoints arrive

        if (block % 40 == 0)
            setPlain (*processor, kParameter_Motion, (float) random.nextInt (3));

        if (block % 90 == 0)
            setPlain (*processor, kParameter_Seed, (float) random.nextInt (1000));

        if (block % 60 == 0)
            setPlain (*processor, kParameter_Sync, (float) random.nextInt (2));

        playHead.bpm = block % 70 < 35 ? 60.0 + random.nextInt (200) : 0.0;
        playHead.playing = block % 17 != 0;
        playHead.position = block % 5 == 0 ? random.nextInt64() % twoHours - (block % 3 == 0 ? 40000 : 0)
                                           : playHead.position + maximumBlock;

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, 0, maximumBlock);

        const auto before = allocationCount.load();
        {
            CountingScope scope;
            processor->processBlock (buffer, midi);
        }
        allocations += allocationCount.load() - before;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < maximumBlock; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }

    EXPECT_EQ (allocations, 0);
    processor->setPlayHead (nullptr);
}
