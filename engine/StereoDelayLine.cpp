#include "engine/StereoDelayLine.h"

#include "engine/SupportedSampleRate.h"

#include "engine/Lanes.h"

#include <algorithm>

namespace quillfern
{
void StereoDelayLine::prepare (double newSampleRate)
{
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

// Scratch for one chunk of a block, on the stack of the audio thread: per sample, where
// its pair and the pair's copy go and where its taps start (offsets in floats), and the
// fraction between taps 1 and 2.
struct StereoDelayLine::Chunk
{
    static constexpr int maximumLength = lanes::chunkLength;

    alignas (16) int write[maximumLength];
    alignas (16) int mirror[maximumLength];
    alignas (16) int taps[maximumLength];
    alignas (16) float fraction[maximumLength];
};

// Read points depend only on the write position and the delay, not on the ring's contents,
// so a chunk's worth is found at once, four lanes at a time; the lanes do exactly the
// scalar readPoint's operations and choices.
void StereoDelayLine::findReadPoints (Chunk& chunk, int firstWritePosition, int ringLength, float rate,
                                      const float* delaySeconds, int count) noexcept
{
    int k = 0;

#if QUILLFERN_LANES_SSE2
    using lanes::select;
    const auto length = _mm_set1_ps ((float) ringLength);
    const auto lengthInt = _mm_set1_epi32 (ringLength);
    const auto lastSlot = _mm_set1_epi32 (ringLength - 1);
    const auto one = _mm_set1_epi32 (1);
    const auto two = _mm_set1_epi32 (2);
    const auto zero = _mm_setzero_ps();
    const auto rates = _mm_set1_ps (rate);
    const auto wrapDown = [&] (__m128i v) { return _mm_sub_epi32 (v, _mm_and_si128 (lengthInt, _mm_cmpgt_epi32 (v, lastSlot))); };

    for (; k + 4 <= count; k += 4)
    {
        const auto w = wrapDown (_mm_add_epi32 (_mm_set1_epi32 (firstWritePosition + k), _mm_set_epi32 (3, 2, 1, 0)));

        const auto requested = _mm_mul_ps (_mm_loadu_ps (delaySeconds + k), rates);
        const auto limited = select (_mm_cmplt_ps (length, requested), length, requested);
        const auto delay = select (_mm_cmplt_ps (requested, zero), zero, limited);

        const auto unwrapped = _mm_sub_ps (_mm_cvtepi32_ps (w), delay);
        const auto read = select (_mm_cmplt_ps (unwrapped, zero), _mm_add_ps (unwrapped, length), unwrapped);

        const auto truncated = _mm_cvttps_epi32 (read);
        _mm_store_ps (chunk.fraction + k, _mm_sub_ps (read, _mm_cvtepi32_ps (truncated)));
        const auto i = wrapDown (truncated);

        // mirrorOffset: slots 0 and 1 to their guards past the end, the last slot to the one before.
        const auto next = _mm_add_epi32 (w, one);
        const auto mirrored = _mm_andnot_si128 (_mm_cmpeq_epi32 (w, lastSlot),
                                                _mm_add_epi32 (next, _mm_and_si128 (_mm_cmplt_epi32 (w, two), lengthInt)));
        _mm_store_si128 ((__m128i*) (chunk.write + k), _mm_add_epi32 (next, next));
        _mm_store_si128 ((__m128i*) (chunk.mirror + k), _mm_add_epi32 (mirrored, mirrored));
        _mm_store_si128 ((__m128i*) (chunk.taps + k), _mm_add_epi32 (i, i));
    }
#endif

    for (; k < count; ++k)
    {
        const auto w = firstWritePosition + k >= ringLength ? firstWritePosition + k - ringLength : firstWritePosition + k;
        const auto point = readPoint (w, ringLength, delaySeconds[k] * rate);
        chunk.write[k] = writeOffset (w);
        chunk.mirror[k] = mirrorOffset (w, ringLength);
        chunk.taps[k] = tapsOffset (point.index);
        chunk.fraction[k] = point.fraction;
    }
}

void StereoDelayLine::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               const float* delaySeconds, int numSamples) noexcept
{
    auto* const frames = ring.data();
    const auto ringLength = capacity;
    auto position = writeIndex;

    // A chunk never exceeds the ring, so one subtraction wraps every write position in it.
    const auto chunkLength = ringLength < Chunk::maximumLength ? ringLength : Chunk::maximumLength;
    Chunk chunk;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = numSamples - start < chunkLength ? numSamples - start : chunkLength;
        findReadPoints (chunk, position, ringLength, sampleRate, delaySeconds + start, count);

        const auto* const inL = inLeft + start;
        auto* const outL = outLeft + start;
        int k = 0;

        // Sample order: each sample is written before its own taps are read and its taps
        // are read before the next sample overwrites the oldest one. Each output is stored
        // after its input has been read, so input and output may share arrays.
        if (inRight == nullptr)
        {
            // Mono touches only the left floats of the ring.
            for (; k < count; ++k)
            {
                const auto in = inL[k];
                frames[chunk.write[k]] = in;
                frames[chunk.mirror[k]] = in;
                const auto* const taps = frames + chunk.taps[k];
                outL[k] = catmullRom (taps[0], taps[2], taps[4], taps[6], chunk.fraction[k]);
            }
        }
        else
        {
            const auto* const inR = inRight + start;
            auto* const outR = outRight + start;

#if QUILLFERN_LANES_SSE2
            // Four samples at a time: lanes left, right of one sample and left, right of the next.
            for (; k + 4 <= count; k += 4)
            {
                const auto l = _mm_loadu_ps (inL + k), r = _mm_loadu_ps (inR + k);
                const __m128 pairs[2] { _mm_unpacklo_ps (l, r), _mm_unpackhi_ps (l, r) };
                __m128 low[4], high[4];

                for (int j = 0; j < 4; ++j)
                {
                    const auto pair = pairs[j >> 1];
                    auto* const write = (__m64*) (frames + chunk.write[k + j]);
                    auto* const mirror = (__m64*) (frames + chunk.mirror[k + j]);

                    if ((j & 1) == 0)
                    {
                        _mm_storel_pi (write, pair);
                        _mm_storel_pi (mirror, pair);
                    }
                    else
                    {
                        _mm_storeh_pi (write, pair);
                        _mm_storeh_pi (mirror, pair);
                    }

                    const auto* const taps = frames + chunk.taps[k + j];
                    low[j] = _mm_loadu_ps (taps);      // y-1, y0
                    high[j] = _mm_loadu_ps (taps + 4); // y1, y2
                }

                const auto f = _mm_load_ps (chunk.fraction + k);
                const auto firstTwo = catmullRom<lanes::Sse4> (_mm_movelh_ps (low[0], low[1]), _mm_movehl_ps (low[1], low[0]),
                                                               _mm_movelh_ps (high[0], high[1]), _mm_movehl_ps (high[1], high[0]),
                                                               _mm_unpacklo_ps (f, f));
                const auto lastTwo = catmullRom<lanes::Sse4> (_mm_movelh_ps (low[2], low[3]), _mm_movehl_ps (low[3], low[2]),
                                                              _mm_movelh_ps (high[2], high[3]), _mm_movehl_ps (high[3], high[2]),
                                                              _mm_unpackhi_ps (f, f));
                _mm_storeu_ps (outL + k, _mm_shuffle_ps (firstTwo.value, lastTwo.value, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (outR + k, _mm_shuffle_ps (firstTwo.value, lastTwo.value, _MM_SHUFFLE (3, 1, 3, 1)));
            }
#endif

            for (; k < count; ++k)
            {
                const auto left = inL[k], right = inR[k];
                writePair (frames, chunk.write[k], left, right);
                writePair (frames, chunk.mirror[k], left, right);
                const auto* const taps = frames + chunk.taps[k];
                const auto f = chunk.fraction[k];
                outL[k] = catmullRom (taps[0], taps[2], taps[4], taps[6], f);
                outR[k] = catmullRom (taps[1], taps[3], taps[5], taps[7], f);
            }
        }

        position = position + count >= ringLength ? position + count - ringLength : position + count;
    }

    writeIndex = position;
}
} // namespace quillfern
