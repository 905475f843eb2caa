#include "engine/StereoDelayLine.h"

#include "engine/SupportedSampleRate.h"

#include "engine/Lanes.h"

#include <algorithm>

#if QUILLFERN_LANES_AVX
    #include <immintrin.h>
#endif

namespace quillfern
{
void StereoDelayLine::prepare (double newSampleRate)
{
#if QUILLFERN_LANES_AVX
    wideVectors = lanes::processorHasAvx;
#endif
    sampleRate = (float) sampleRates::supported (newSampleRate);

    // At least the interpolator's four taps, which very low rates would not give.
    capacity = std::max (minimumCapacity, (int) (sampleRate * maxDelaySeconds));

    // Fresh storage each time; the old ring is released here, never on the audio thread.
    std::vector<float> ((std::size_t) ringFloats (capacity), 0.0f).swap (ring);
    writeIndex = 0;
}

void StereoDelayLine::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = 0;
}

// One sample, written with its guard copy if it has one. Both inputs are read before
// either output is stored, so input and output may share arrays.
template <bool stereo>
void StereoDelayLine::processSample (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                     const float* delaySeconds, int k, int slot) noexcept
{
    auto* const frames = ring.data();
    const auto left = inLeft[k];
    const auto right = stereo ? inRight[k] : 0.0f;
    const auto write = writeOffset (slot), mirror = mirrorOffset (slot, capacity);

    // Mono touches only the left floats of the ring.
    frames[write] = left;
    frames[mirror] = left;

    if (stereo)
    {
        frames[write + 1] = right;
        frames[mirror + 1] = right;
    }

    const auto point = readPoint (slot, capacity, delaySeconds[k] * sampleRate);
    const auto* const taps = frames + tapsOffset (point.index);
    outLeft[k] = catmullRom (taps[0], taps[2], taps[4], taps[6], point.fraction);

    if (stereo)
        outRight[k] = catmullRom (taps[1], taps[3], taps[5], taps[7], point.fraction);
}

#if QUILLFERN_LANES_SSE2
// A zero delay (and a full-ring one that lands on the write slot) reads the slot just written
// and its neighbours, so the taps of consecutive samples are consecutive pairs in the ring:
// whole vectors of them, in the lanes the general path gathers (left and right of one sample,
// then of the next), with the same arithmetic. Of each sample's taps the two before and at
// its slot are new and the two after it still hold the oldest samples, which this chunk is
// about to overwrite: those are read before the chunk's pairs are stored.
template <bool zeroFractions>
void StereoDelayLine::processReadAtWrite (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                          const float* fractions, int begin, int end, float* write) noexcept
{
    // The pair of the slot before the first, the newest pair when the loop starts.
    auto previous = _mm_loadh_pi (_mm_setzero_ps(), (const __m64*) (write - 2));

    for (int k = begin; k < end; k += 4, write += 8)
    {
        const auto f = zeroFractions ? _mm_setzero_ps() : _mm_load_ps (fractions + (k - begin));
        const auto l = _mm_loadu_ps (inLeft + k);
        const auto r = _mm_loadu_ps (inRight + k);
        const __m128 pairs[2] { _mm_unpacklo_ps (l, r), _mm_unpackhi_ps (l, r) };
        const __m128 oldest[2][2] { { _mm_loadu_ps (write + 2), _mm_loadu_ps (write + 4) },
                                    { _mm_loadu_ps (write + 6), _mm_loadu_ps (write + 8) } };
        _mm_storeu_ps (write, pairs[0]);
        _mm_storeu_ps (write + 4, pairs[1]);

        const __m128 before[2] { _mm_shuffle_ps (previous, pairs[0], _MM_SHUFFLE (1, 0, 3, 2)),
                                 _mm_shuffle_ps (pairs[0], pairs[1], _MM_SHUFFLE (1, 0, 3, 2)) };
        lanes::Sse4 results[2];

        for (int j = 0; j < 2; ++j)
            results[j] = catmullRom<lanes::Sse4> (before[j], pairs[j], oldest[j][0], oldest[j][1],
                                                  j == 0 ? _mm_unpacklo_ps (f, f) : _mm_unpackhi_ps (f, f));

        _mm_storeu_ps (outLeft + k, _mm_shuffle_ps (results[0].value, results[1].value, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (outRight + k, _mm_shuffle_ps (results[0].value, results[1].value, _MM_SHUFFLE (3, 1, 3, 1)));
        previous = pairs[1];
    }
}
#endif

#if QUILLFERN_LANES_AVX
namespace
{
QUILLFERN_AVX inline __m256 halves (__m128 low, __m128 high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
}
} // namespace

// processReadAtWrite with the four samples' pairs in one register: each lane's operations
// are those of the four-lane form, so the bits are the same.
template <bool zeroFractions>
QUILLFERN_AVX_COPY void StereoDelayLine::processReadAtWriteWide (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                                                 const float* fractions, int begin, int end, float* write) noexcept
{
    auto previous = _mm_loadh_pi (_mm_setzero_ps(), (const __m64*) (write - 2));

    for (int k = begin; k < end; k += 4, write += 8)
    {
        const auto l = _mm_loadu_ps (inLeft + k);
        const auto r = _mm_loadu_ps (inRight + k);
        const auto first = _mm_unpacklo_ps (l, r), second = _mm_unpackhi_ps (l, r);
        const auto pairs = halves (first, second);
        const auto oldest1 = _mm256_loadu_ps (write + 2), oldest2 = _mm256_loadu_ps (write + 4);
        _mm256_storeu_ps (write, pairs);

        const auto before = halves (_mm_shuffle_ps (previous, first, _MM_SHUFFLE (1, 0, 3, 2)),
                                    _mm_shuffle_ps (first, second, _MM_SHUFFLE (1, 0, 3, 2)));
        __m256 f;

        if (zeroFractions)
        {
            f = _mm256_setzero_ps();
        }
        else
        {
            const auto fraction = _mm_load_ps (fractions + (k - begin));
            f = halves (_mm_unpacklo_ps (fraction, fraction), _mm_unpackhi_ps (fraction, fraction));
        }

        const auto result = catmullRom<lanes::Avx8> (before, pairs, oldest1, oldest2, f).value;
        const auto low = _mm256_castps256_ps128 (result), high = _mm256_extractf128_ps (result, 1);
        _mm_storeu_ps (outLeft + k, _mm_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (outRight + k, _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
        previous = second;
    }
}
#endif

#if QUILLFERN_LANES_SSE2
template <bool zeroFractions>
void StereoDelayLine::readAtWrite (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                   const float* fractions, int begin, int end, float* write) noexcept
{
    #if QUILLFERN_LANES_AVX
    if (wideVectors)
    {
        processReadAtWriteWide<zeroFractions> (inLeft, inRight, outLeft, outRight, fractions, begin, end, write);
        return;
    }
    #endif

    processReadAtWrite<zeroFractions> (inLeft, inRight, outLeft, outRight, fractions, begin, end, write);
}
#endif

// Samples count from firstSlot on, none of whose slots has a guard copy (2 to capacity - 2),
// so the writes are consecutive pairs and no write position needs wrapping.
template <bool stereo>
void StereoDelayLine::processRun (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                  const float* delaySeconds, int count, int firstSlot) noexcept
{
    int k = 0;

#if QUILLFERN_LANES_SSE2
    // The interpolation goes through Lanes.h (catmullRom<lanes::Sse4>); the rest is SSE2's own:
    // slot numbers, truncation and the wrap are integer lanes, and the ring is read and written
    // in 64-bit halves and shuffled between sample pairs and channels, none of which Lanes.h's
    // float lanes have. processSample is the same arithmetic one sample at a time.
    using lanes::select;
    auto* const frames = ring.data();
    const auto ringLength = capacity;
    const auto length = _mm_set1_ps ((float) ringLength);
    const auto lengthInt = _mm_set1_epi32 (ringLength);
    const auto lastSlot = _mm_set1_epi32 (ringLength - 1);
    const auto zero = _mm_setzero_ps();
    const auto rates = _mm_set1_ps (sampleRate);
    auto slots = _mm_add_epi32 (_mm_set1_epi32 (firstSlot), _mm_set_epi32 (3, 2, 1, 0));
    auto* write = frames + writeOffset (firstSlot);

    // Read points depend only on the slot and the delay, not on the ring's contents, so a
    // chunk's worth is found first, which keeps the dependency chain of each sample short.
    alignas (16) int tapOffsets[lanes::chunkLength];
    alignas (16) float fractions[lanes::chunkLength];

    while (k + 4 <= count)
    {
        const auto chunkStart = k;
        const auto chunkEnd = k + std::min (lanes::chunkLength, (count - k) & ~3);

        // Delays of zero, of either sign, read their own slots at a fraction of +0.
        if (stereo)
        {
            auto nonZero = _mm_setzero_ps();

            for (int i = k; i < chunkEnd; i += 4)
                nonZero = _mm_or_ps (nonZero, _mm_cmpneq_ps (_mm_loadu_ps (delaySeconds + i), zero));

            if (_mm_movemask_ps (nonZero) == 0)
            {
                readAtWrite<true> (inLeft, inRight, outLeft, outRight, nullptr, k, chunkEnd, write);
                slots = _mm_add_epi32 (slots, _mm_set1_epi32 (chunkEnd - k));
                write += 2 * (chunkEnd - k);
                k = chunkEnd;
                continue;
            }
        }

        auto atWriteSlots = _mm_set1_epi32 (-1); // every read point's index is its own slot

        for (int i = 0; i < chunkEnd - chunkStart; i += 4)
        {
            // Four read points with exactly the scalar readPoint's operations and choices.
            const auto requested = _mm_mul_ps (_mm_loadu_ps (delaySeconds + chunkStart + i), rates);
            const auto limited = select (_mm_cmplt_ps (length, requested), length, requested);
            const auto delay = select (_mm_cmplt_ps (requested, zero), zero, limited);

            const auto unwrapped = _mm_sub_ps (_mm_cvtepi32_ps (slots), delay);
            const auto read = select (_mm_cmplt_ps (unwrapped, zero), _mm_add_ps (unwrapped, length), unwrapped);

            const auto truncated = _mm_cvttps_epi32 (read);
            _mm_store_ps (fractions + i, _mm_sub_ps (read, _mm_cvtepi32_ps (truncated)));
            const auto index = _mm_sub_epi32 (truncated, _mm_and_si128 (lengthInt, _mm_cmpgt_epi32 (truncated, lastSlot)));
            _mm_store_si128 ((__m128i*) (tapOffsets + i), _mm_add_epi32 (index, index));
            atWriteSlots = _mm_and_si128 (atWriteSlots, _mm_cmpeq_epi32 (index, slots));
            slots = _mm_add_epi32 (slots, _mm_set1_epi32 (4));
        }

        if (stereo && _mm_movemask_epi8 (atWriteSlots) == 0xffff)
        {
            readAtWrite<false> (inLeft, inRight, outLeft, outRight, fractions, k, chunkEnd, write);
            write += 2 * (chunkEnd - k);
            k = chunkEnd;
            continue;
        }

        for (; k < chunkEnd; k += 4, write += 8)
        {
            const auto* const offsets = tapOffsets + (k - chunkStart);
            const auto f = _mm_load_ps (fractions + (k - chunkStart));

            // Each sample is written before its own taps are read, and they are read before the
            // next sample overwrites the oldest one. Every output is stored after all four inputs
            // have been read. Each tap is loaded with the width it was stored with, so a load of
            // a sample written moments ago is forwarded from its store instead of waiting for it.
            const auto l = _mm_loadu_ps (inLeft + k);

            if (stereo)
            {
                const auto r = _mm_loadu_ps (inRight + k);
                const __m128 pairs[2] { _mm_unpacklo_ps (l, r), _mm_unpackhi_ps (l, r) };
                lanes::Sse4 results[2];

                // Lanes: left and right of one sample, left and right of the next.
                for (int j = 0; j < 2; ++j)
                {
                    _mm_storel_pi ((__m64*) (write + 4 * j), pairs[j]);
                    const auto* const first = (const __m64*) (frames + offsets[2 * j]);
                    __m128 taps[4];

                    for (int t = 0; t < 4; ++t)
                        taps[t] = _mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) (first + t)));

                    _mm_storeh_pi ((__m64*) (write + 4 * j + 2), pairs[j]);
                    const auto* const second = (const __m64*) (frames + offsets[2 * j + 1]);

                    for (int t = 0; t < 4; ++t)
                        taps[t] = _mm_loadh_pi (taps[t], second + t);

                    results[j] = catmullRom<lanes::Sse4> (taps[0], taps[1], taps[2], taps[3], j == 0 ? _mm_unpacklo_ps (f, f) : _mm_unpackhi_ps (f, f));
                }

                _mm_storeu_ps (outLeft + k, _mm_shuffle_ps (results[0].value, results[1].value, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (outRight + k, _mm_shuffle_ps (results[0].value, results[1].value, _MM_SHUFFLE (3, 1, 3, 1)));
            }
            else
            {
                alignas (16) float inputs[4];
                _mm_store_ps (inputs, l);
                float taps[4][4];

                for (int j = 0; j < 4; ++j)
                {
                    write[2 * j] = inputs[j];
                    const auto* const first = frames + offsets[j];

                    for (int t = 0; t < 4; ++t)
                        taps[t][j] = first[2 * t];
                }

                // Lanes: the left channel of four samples.
                const auto lanesOf = [&taps] (int t) { return _mm_setr_ps (taps[t][0], taps[t][1], taps[t][2], taps[t][3]); };
                _mm_storeu_ps (outLeft + k, catmullRom<lanes::Sse4> (lanesOf (0), lanesOf (1), lanesOf (2), lanesOf (3), f).value);
            }
        }
    }
#endif

    for (; k < count; ++k)
        processSample<stereo> (inLeft, inRight, outLeft, outRight, delaySeconds, k, firstSlot + k);
}

template <bool stereo>
void StereoDelayLine::processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                    const float* delaySeconds, int numSamples) noexcept
{
    const auto ringLength = capacity;
    auto slot = writeIndex;

    for (int k = 0; k < numSamples;)
    {
        // The slots with guard copies one by one, the run up to the last slot in one go.
        if (slot < 2 || slot == ringLength - 1)
        {
            processSample<stereo> (inLeft, inRight, outLeft, outRight, delaySeconds, k, slot);
            slot = advance (slot, ringLength);
            ++k;
            continue;
        }

        const auto count = std::min (numSamples - k, ringLength - 1 - slot);
        processRun<stereo> (inLeft + k, stereo ? inRight + k : nullptr, outLeft + k, stereo ? outRight + k : nullptr,
                            delaySeconds + k, count, slot);
        slot += count;
        k += count;
    }

    writeIndex = slot;
}

#if QUILLFERN_LANES_AVX
QUILLFERN_AVX_COPY void StereoDelayLine::processAvx (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                                     const float* delaySeconds, int numSamples) noexcept
{
    if (inRight != nullptr)
        processBlock<true> (inLeft, inRight, outLeft, outRight, delaySeconds, numSamples);
    else
        processBlock<false> (inLeft, nullptr, outLeft, nullptr, delaySeconds, numSamples);
}
#endif

void StereoDelayLine::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               const float* delaySeconds, int numSamples) noexcept
{
#if QUILLFERN_LANES_AVX
    if (wideVectors)
    {
        processAvx (inLeft, inRight, outLeft, outRight, delaySeconds, numSamples);
        return;
    }
#endif

    if (inRight != nullptr)
        processBlock<true> (inLeft, inRight, outLeft, outRight, delaySeconds, numSamples);
    else
        processBlock<false> (inLeft, nullptr, outLeft, nullptr, delaySeconds, numSamples);
}
} // namespace quillfern
