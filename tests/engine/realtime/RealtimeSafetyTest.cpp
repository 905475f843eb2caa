// Replaces the global allocation functions of this executable and counts every call made
// on the audio thread while processBlock runs, and the bytes the whole program holds.
#include <gtest/gtest.h>

#include "support/EngineTestHelpers.h"

#include "processor/ParameterIds.h"
#include "processor/ParameterTable.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <thread>
#include <vector>

// glibc's own entry points. The replacements below have to call these, since calling malloc or
// free from inside them would recurse without end.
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
// Set only on a thread that is inside a CountingScope, so allocations of other threads leave
// allocationCount alone. A constant-initialised bool needs no constructor on first use, so malloc
// can read it at any time.
thread_local bool countingOnThisThread = false;
std::atomic<long> allocationCount { 0 };
// Sums malloc_usable_size over all threads, not the sizes asked for, so it can run a little above
// the requests: on 64-bit glibc a malloc of 10 bytes adds 24.
std::atomic<long long> heldBytes { 0 };

void noteAllocation() noexcept
{
    if (countingOnThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

// Hands the pointer straight back so that it can wrap an allocation call. A null result adds
// nothing, so a failed allocation leaves the total as it was.
void* held (void* p) noexcept
{
    if (p != nullptr)
        heldBytes.fetch_add ((long long) malloc_usable_size (p), std::memory_order_relaxed);

    return p;
}

// The size has to be read before the block is freed; afterwards the pointer may no longer be asked
// about.
void release (void* p) noexcept
{
    if (p != nullptr)
        heldBytes.fetch_sub ((long long) malloc_usable_size (p), std::memory_order_relaxed);

    __libc_free (p);
}

// A request for zero bytes becomes one, because operator new must return a non-null pointer even
// then, while malloc (0) may return null. The attempt is counted before it is made, so a failed
// one counts too.
void* allocateOrThrow (std::size_t size)
{
    noteAllocation();

    if (auto* p = held (__libc_malloc (size == 0 ? 1 : size)))
        return p;

    throw std::bad_alloc();
}

// Blocks from memalign go back through the same release as the others, since glibc's free accepts
// them.
void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* p = held (__libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size)))
        return p;

    throw std::bad_alloc();
}
} // namespace

// These definitions take the place of the C library's for the whole executable, so a direct malloc
// in a library it links is counted as well. The operators below go to __libc_malloc and not to
// malloc; otherwise each new would count twice.
extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return held (__libc_malloc (size));
    }
    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return held (__libc_calloc (count, size));
    }
    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return held (__libc_memalign (alignment, size));
    }
    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return held (__libc_memalign (alignment, size));
    }
    void free (void* p) { release (p); }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        // Read first, because __libc_realloc may free the old block and its size would be lost.
        const auto before = p != nullptr ? (long long) malloc_usable_size (p) : 0;
        auto* result = __libc_realloc (p, size);

        // When growing fails, the old block is still alive, so its bytes stay in the total and
        // held (nullptr) adds nothing. A null result for size 0 means that glibc freed the block,
        // so its bytes do come off.
        if (result != nullptr || size == 0)
            heldBytes.fetch_sub (before, std::memory_order_relaxed);

        return held (result);
    }

    // Failure is reported through the return value, unlike the functions above, whose callers look
    // for a null pointer.
    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *result = held (__libc_memalign (alignment, size));
        return *result != nullptr ? 0 : 12; // ENOMEM
    }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
// The nothrow forms return null on failure, so they cannot go through allocateOrThrow, but they
// count and measure in the same way.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return held (__libc_malloc (size == 0 ? 1 : size));
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return held (__libc_malloc (size == 0 ? 1 : size));
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
// The size and alignment handed to the other forms are ignored: release asks the allocator for the
// usable size, the same figure that held added, so the total balances whichever form the compiler
// picks.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace
{
using namespace quillfern::test;

/** Counts the allocations made on this thread while it is alive. */
struct CountingScope
{
    // Scopes must not nest: the end of an inner one clears the flag and the rest of the outer one
    // would go uncounted. The destructor also clears it when the work throws.
    CountingScope() { countingOnThisThread = true; }
    ~CountingScope() { countingOnThisThread = false; }
};

// Returns the growth of the shared counter while work runs. That is this thread's own count only
// as long as no other thread is in a CountingScope at the same time, a rule the tests below keep.
// Frees are not counted.
template <typename Work>
long countedAllocations (Work&& work)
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
    // The volatile pointer keeps the compiler from dropping the malloc and free as an unused pair,
    // which would make the count 0.
    EXPECT_EQ (countedAllocations ([] { void* volatile p = std::malloc (16); std::free (p); }), 1);
    EXPECT_EQ (countedAllocations ([] { void* volatile p = std::calloc (4, 4); std::free (p); }), 1);
    EXPECT_EQ (countedAllocations ([] { void* volatile p = ::operator new (16); ::operator delete (p); }), 1);
    // At least one, not exactly one: how often a vector or a string reallocates while it grows is
    // up to the library.
    EXPECT_GE (countedAllocations ([] { std::vector<int> v (3); v.push_back (1); }), 1);
    EXPECT_GE (countedAllocations ([] { juce::String s ("built on the heap: "); s << 12345 << " and more text"; }), 1);
    EXPECT_EQ (countedAllocations ([] {}), 0);

    // The bytes held come and go with what is allocated and freed, however it is done.
    const auto before = heldBytes.load();
    {
        std::vector<char> block (100000);
        // The realloc has to take the 10-byte block off the total and put the grown one on, so at
        // least 100000 + 50000 bytes are held here.
        void* volatile grown = std::realloc (std::malloc (10), 50000);
        EXPECT_GE (heldBytes.load() - before, 150000);
        std::free (grown);
    }
    // The slack of 1000 bytes is far below the size of either block, so missing the free of one of
    // them would show.
    EXPECT_LT (std::abs (heldBytes.load() - before), 1000);
}

TEST (RealtimeSafety, processBlockNeverAllocates)
{
    struct Layout
    {
        juce::AudioChannelSet in, out;
    };
    const Layout layouts[] {
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() },
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono() },
    };

    // Every continuous parameter and every stage's source; the others have tests of their own.
    std::vector<juce::String> continuous, sources;

    for (const auto& parameter : quillfern::parameterTable)
    {
        if (parameter.kind == quillfern::ParameterKind::Continuous)
            continuous.push_back (parameter.id);
        else if (parameter.choices == quillfern::ParameterChoices::Sources)
            sources.push_back (parameter.id);
    }

    constexpr int maximumBlock = 512;

    // 10 Hz runs the generator in sub-steps.
    for (auto rate : { 44100.0, 96000.0, 10.0 })
    {
        for (const auto& layout : layouts)
        {
            auto processor = makePrepared (rate, maximumBlock, layout.in, layout.out);
            const auto channels = processor->getTotalNumOutputChannels();
            // Three times the announced block, because that is the longest block sent below and
            // the copy reads that many samples from it.
            auto noise = makeNoise (channels, 3 * maximumBlock, 7);
            juce::AudioBuffer<float> buffer (channels, maximumBlock);
            juce::MidiBuffer midi;
            juce::Random random (42);

            // The editor's copy, concurrently, into storage made before it starts.
            std::atomic<bool> stop { false };
            std::vector<float> x ((size_t) kTrailLength), y ((size_t) kTrailLength), z ((size_t) kTrailLength);
            std::thread editor ([&] {
                while (! stop.load())
                    processor->trail.copyTo (x.data(), y.data(), z.data());
            });

            long allocations = 0;

            for (int block = 0; block < 400; ++block)
            {
                // Parameter changes, reset and the resizing of the buffer all happen outside the
                // counted call, so what they allocate does not matter. Only processBlock itself
                // has to manage without the heap, whatever state they leave it in.
                for (const auto& id : continuous)
                    processor->valueTreeState.getParameter (id)->setValueNotifyingHost (random.nextFloat());

                // Gives 0, 0.5 or 1 as the normalised value, so the sources change with each block
                // along with the depths.
                for (const auto& id : sources)
                    processor->valueTreeState.getParameter (id)->setValueNotifyingHost ((float) random.nextInt (3) * 0.5f);

                // Extremes now and then: every depth at ±100 % and Speed at its top.
                if (block % 50 == 0)
                    for (const auto& id : continuous)
                        processor->valueTreeState.getParameter (id)->setValueNotifyingHost (block % 100 == 0 ? 1.0f : 0.0f);

                // Runs at blocks 0, 37, 74 and so on, so the very next processBlock has to start
                // again from a cleared state without allocating.
                if (block % 37 == 0)
                    processor->reset();

                // Now and then longer than announced, as some hosts send.
                const auto size = block % 23 == 0 ? 0 : block % 29 == 0 ? 3 * maximumBlock
                                                                        : 1 + random.nextInt (maximumBlock);
                // The last argument lets the buffer keep its storage when it shrinks. Block 0 is
                // empty because the test for 23 comes first; block 29 is the first with 1536
                // samples.
                buffer.setSize (channels, size, false, false, true);

                for (int c = 0; c < channels; ++c)
                    buffer.copyFrom (c, 0, noise, c, 0, size);

                // This thread plays the audio thread. The editor thread never sets its own flag,
                // so its copies cannot add to the count.
                allocations += countedAllocations ([&] { processor->processBlock (buffer, midi); });
            }

            // The editor thread reads the processor and the three vectors by reference, so it has
            // to end before they go out of scope. The ASSERT below can leave the test early and
            // therefore comes after the join: destroying a thread that is still joinable ends the
            // program.
            stop = true;
            editor.join();

            EXPECT_EQ (allocations, 0) << rate << " Hz, " << channels << " output channels";

            // The buffer still holds block 399, a multiple of neither 23 nor 29, so its size is
            // between 1 and 512 and at least one sample per channel is looked at.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        }
    }
}
} // namespace

namespace
{
// Reports whatever the test last wrote into its fields. They are plain members because they are
// written on the thread that then calls processBlock, or while no such thread is running.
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
    // At zero the position carries no tempo at all, as from a host that does not report one.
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

        // Cycles of 70 blocks: 35 with a new tempo of 60 to 259 for each block, then 35 without
        // any.
        playHead.bpm = block % 70 < 35 ? 60.0 + random.nextInt (200) : 0.0;
        // Every 17th block is stopped, though its position still moves, so playback also has to
        // restart at places it did not stop at.
        playHead.playing = block % 17 != 0;
        // Each fifth block locates at random. The remainder keeps the sign of the random number,
        // so positions lie up to 345,599,999 samples to either side of the start, and each
        // fifteenth block goes 40000 earlier still. The blocks between follow on by 512 samples,
        // as in steady playback.
        playHead.position = block % 5 == 0 ? random.nextInt64() % twoHours - (block % 3 == 0 ? 40000 : 0)
                                           : playHead.position + maximumBlock;

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, noise, c, 0, maximumBlock);

        allocations += countedAllocations ([&] { processor->processBlock (buffer, midi); });

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < maximumBlock; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }

    EXPECT_EQ (allocations, 0);
    // playHead is declared after the processor and so is destroyed first; without this line the
    // processor would be left with a dangling pointer.
    processor->setPlayHead (nullptr);
}

namespace
{
using namespace quillfern;

// The generator's signals from a state on, as the trail records them.
struct Trajectory
{
    std::vector<float> x, y, z;

    // Whether the processor's latest trail point is one of these samples.
    bool holdsTheLatestPointOf (const QuillfernTemplateAudioProcessor& processor) const
    {
        std::vector<float> tx ((size_t) kTrailLength), ty ((size_t) kTrailLength), tz ((size_t) kTrailLength);
        processor.trail.copyTo (tx.data(), ty.data(), tz.data());

        // The trail holds each signal v as (v + 1) / 2, so 0 is stored as 0.5. The comparison is
        // exact, which works only while this expression gives the same float as the processor's.
        // All three coordinates have to match at the same sample, and back() is the newest point.
        for (size_t i = 0; i < x.size(); ++i)
            if (tx.back() == (x[i] + 1.0f) * 0.5f && ty.back() == (y[i] + 1.0f) * 0.5f && tz.back() == (z[i] + 1.0f) * 0.5f)
                return true;

        return false;
    }
};

// numSamples of the song from position on, played through from its start.
Trajectory songFrom (double rate, float speed, juce::int64 position, int numSamples)
{
    LorenzAttractor lorenz;
    lorenz.prepare (rate);
    Trajectory t { std::vector<float> ((size_t) numSamples), std::vector<float> ((size_t) numSamples),
                   std::vector<float> ((size_t) numSamples) };

    // Runs the generator up to position in chunks that overwrite each other, the last one cut
    // short so that it stops exactly there. For position 144123 and 512 samples that is 281 full
    // chunks and one of 251. Position 0 skips the loop.
    for (juce::int64 done = 0; done < position; done += numSamples)
        lorenz.generate (speed, t.x.data(), t.y.data(), t.z.data(), (int) std::min<juce::int64> (numSamples, position - done));

    lorenz.generate (speed, t.x.data(), t.y.data(), t.z.data(), numSamples);
    return t;
}
} // namespace

// A host that automates Motion to Song on its audio thread, before the instance ever played
// Song: the checkpoints do not exist and must not be made there. Jumps restart at the start
// point until the table is built off the audio thread (here by the next prepareToPlay).
TEST (RealtimeSafety, songSwitchedOnTheAudioThreadRestartsUntilItsCheckpointsAreBuilt)
{
    constexpr int maximumBlock = 512;
    constexpr double rate = 48000.0;
    auto processor = makePrepared (rate, maximumBlock); // Motion Free
    JumpingPlayHead playHead;
    processor->setPlayHead (&playHead);
    const auto speed = plainValue (*processor, kParameter_Speed);
    const auto target = (juce::int64) (3 * rate) + 123;
    // Two references tell the outcomes of a jump apart: the newest trail point is found in
    // fromStart after a restart and in atTarget when the jump reached the song's state.
    const auto fromStart = songFrom (rate, speed, 0, maximumBlock);
    const auto atTarget = songFrom (rate, speed, target, maximumBlock);

    auto noise = makeNoise (2, maximumBlock, 7);
    juce::AudioBuffer<float> buffer (2, maximumBlock);
    juce::MidiBuffer midi;
    long allocations = 0;

    // Each block runs on a thread of its own, so the test's thread can stay the message thread.
    // Joining at once means that buffer, allocations and the play head are never used by two
    // threads together, and they need no lock.
    const auto blockOnTheAudioThread = [&] (QuillfernTemplateAudioProcessor& instance, JumpingPlayHead& head,
                                            juce::int64 position, bool switchToSong) {
        std::thread audio ([&] {
            if (switchToSong)
                setPlain (instance, kParameter_Motion, 2.0f);

            head.position = position;

            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, noise, c, 0, maximumBlock);

            allocations += countedAllocations ([&] { instance.processBlock (buffer, midi); });
        });
        audio.join();
    };

    // A jump from before the song to the target, with or without a restart on the way.
    const auto jumpLandsOnTheSong = [&] (QuillfernTemplateAudioProcessor& instance, JumpingPlayHead& head) {
        // Position -2048 comes first so that the block at target is a jump in each attempt:
        // playback would have gone on at -1536 instead.
        blockOnTheAudioThread (instance, head, -4 * maximumBlock, false);
        blockOnTheAudioThread (instance, head, target, false);
        return atTarget.holdsTheLatestPointOf (instance);
    };

    const auto waitUntilAJumpLandsOnTheSong = [&] (QuillfernTemplateAudioProcessor& instance, JumpingPlayHead& head) {
        // The arrival of the checkpoints shows only in where a jump lands, so each attempt makes a
        // real one. With 10 ms between them, it gives up after about five seconds.
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            if (jumpLandsOnTheSong (instance, head))
                return true;

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        return false;
    };

    blockOnTheAudioThread (*processor, playHead, target, true);
    EXPECT_TRUE (fromStart.holdsTheLatestPointOf (*processor));

    // An instance switched to Song on the message thread, which starts its worker: by the time
    // its jumps land, a worker started for the first instance would have built its checkpoints too.
    auto control = makePrepared (rate, maximumBlock);
    JumpingPlayHead controlHead;
    control->setPlayHead (&controlHead);
    setPlain (*control, kParameter_Motion, 2.0f);
    ASSERT_TRUE (waitUntilAJumpLandsOnTheSong (*control, controlHead)) << "the control's checkpoints never came";

    EXPECT_FALSE (jumpLandsOnTheSong (*processor, playHead));
    EXPECT_TRUE (fromStart.holdsTheLatestPointOf (*processor)) << "without checkpoints a jump restarts";

    processor->prepareToPlay (rate, maximumBlock); // the message thread: the worker starts
    EXPECT_TRUE (waitUntilAJumpLandsOnTheSong (*processor, playHead)) << "once the checkpoints are built a jump lands on the song's state";
    EXPECT_EQ (allocations, 0);
    processor->setPlayHead (nullptr);
    control->setPlayHead (nullptr);
}

// However often a host prepares, an instance holds one set of block buffers, of the length
// the latest prepareToPlay announced: each prepare gives back what the one before it sized.
TEST (InstanceHeap, aSecondPrepareLeavesOneWorkingSetOfBuffers)
{
    constexpr double rate = 48000.0;
    // 32768 bytes, the samples of one channel at the longer block length.
    constexpr long long oneLongBuffer = 8192 * (long long) sizeof (float);
    auto processor = makePrepared (rate, 64);
    const auto withShortBlocks = heldBytes.load();

    processor->prepareToPlay (rate, 8192);
    const auto withLongBlocks = heldBytes.load();
    EXPECT_GE (withLongBlocks - withShortBlocks, 2 * (oneLongBuffer - 64 * (long long) sizeof (float))) << "the longer blocks have their buffers";

    for (int prepare = 0; prepare < 20; ++prepare)
        processor->prepareToPlay (rate, 8192);

    // Less than one channel's buffer of drift is allowed over 20 prepares, so even a single buffer
    // left behind breaks the limit.
    EXPECT_LT (std::abs (heldBytes.load() - withLongBlocks), oneLongBuffer);

    // Going back to short blocks has to release the long buffers. Keeping their capacity would
    // hold at least the 65024 bytes that the check above asks for.
    processor->prepareToPlay (rate, 64);
    EXPECT_LT (std::abs (heldBytes.load() - withShortBlocks), oneLongBuffer);
}

// The song checkpoints take 127 KB at 48 kHz; an instance that never plays Song holds none.
TEST (InstanceHeap, withoutSongAnInstanceHoldsAtMost200KBAndSongAddsItsCheckpointsOffTheAudioThread)
{
    constexpr int maximumBlock = 512;
    constexpr double rate = 48000.0;
    const auto first = makePrepared (rate, maximumBlock); // what the framework makes once
    const auto before = heldBytes.load();
    auto processor = makePrepared (rate, maximumBlock);
    auto noise = makeNoise (2, maximumBlock, 7);
    juce::MidiBuffer midi;

    for (int block = 0; block < 10; ++block)
    {
        auto buffer = noise;
        processor->processBlock (buffer, midi);
    }

    // The copies named buffer are gone by now, but noise was made after the first reading, so its
    // 4096 bytes of samples count towards the limit too.
    const auto withoutSong = heldBytes.load() - before;
    EXPECT_LE (withoutSong, 200 * 1024);

    setPlain (*processor, kParameter_Motion, 2.0f); // on the message thread: the worker starts
    auto withSong = withoutSong;

    // The 100 KB to wait for lie below what the checkpoints take and far above the 4 KB of the
    // block copy that is still alive when withSong is read, so that copy cannot end the wait.
    for (int attempt = 0; attempt < 500 && withSong < withoutSong + 100 * 1024; ++attempt)
    {
        auto buffer = noise;
        processor->processBlock (buffer, midi);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
        withSong = heldBytes.load() - before;
    }

    EXPECT_GE (withSong, withoutSong + 100 * 1024) << "Song's checkpoints arrive once it is used";
}
