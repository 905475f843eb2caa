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

    // Fresh storage each time; the old rings are released here, never on the audio thread.
    std::vector<float> (std::size_t (capacity), 0.0f).swap (bufferLeft);
    std::vector<float> (std::size_t (capacity), 0.0f).swap (bufferRight);
    writeIndex = 0;
}

void StereoDelayLine::clear() noexcept
{
    std::fill (bufferLeft.begin(), bufferLeft.end(), 0.0f);
    std::fill (bufferRight.begin(), bufferRight.end(), 0.0f);
    writeIndex = 0;
}

// Scratch for one chunk of a block, on the stack of the audio thread.
struct StereoDelayLine::Chunk
{
    static constexpr int maximumLength = lanes::chunkLength;

    alignas (16) int slot[maximumLength];
    alignas (16) int before[maximumLength];
    alignas (16) int index[maximumLength];
    alignas (16) int after[maximumLength];
    alignas (16) int afterNext[maximumLength];
    alignas (16) float fraction[maximumLength];
    alignas (16) float points[2][4][maximumLength]; // per channel: y-1, y0, y1, y2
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

        const auto atStart = _mm_cmpeq_epi32 (i, _mm_setzero_si128());
        _mm_store_si128 ((__m128i*) (chunk.slot + k), w);
        _mm_store_si128 ((__m128i*) (chunk.index + k), i);
        _mm_store_si128 ((__m128i*) (chunk.before + k), _mm_add_epi32 (_mm_sub_epi32 (i, one), _mm_and_si128 (atStart, lengthInt)));
        _mm_store_si128 ((__m128i*) (chunk.after + k), wrapDown (_mm_add_epi32 (i, one)));
        _mm_store_si128 ((__m128i*) (chunk.afterNext + k), wrapDown (_mm_add_epi32 (i, two)));
    }
#endif

    for (; k < count; ++k)
    {
        const auto w = firstWritePosition + k >= ringLength ? firstWritePosition + k - ringLength : firstWritePosition + k;
        const auto point = readPoint (w, ringLength, delaySeconds[k] * rate);
        chunk.slot[k] = w;
        chunk.before[k] = point.before;
        chunk.index[k] = point.index;
        chunk.after[k] = point.after;
        chunk.afterNext[k] = point.afterNext;
        chunk.fraction[k] = point.fraction;
    }
}

void StereoDelayLine::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                               const float* delaySeconds, int numSamples) noexcept
{
    float* const rings[2] { bufferLeft.data(), bufferRight.data() };
    const float* const inputs[2] { inLeft, inRight };
    float* const outputs[2] { outLeft, outRight };
    const auto channels = inRight != nullptr ? 2 : 1;
    const auto ringLength = capacity;
    auto position = writeIndex;

    // A chunk never exceeds the ring, so one subtraction wraps every write position in it.
    const auto chunkLength = ringLength < Chunk::maximumLength ? ringLength : Chunk::maximumLength;
    Chunk chunk;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = numSamples - start < chunkLength ? numSamples - start : chunkLength;
        findReadPoints (chunk, position, ringLength, sampleRate, delaySeconds + start, count);

        for (int c = 0; c < channels; ++c)
        {
            auto* const ring = rings[c];
            const auto* const in = inputs[c] + start;
            auto& p = chunk.points[c];

            // Sample order: each sample is written before its own points are read and
            // before the next sample overwrites the oldest one.
            for (int k = 0; k < count; ++k)
            {
                ring[chunk.slot[k]] = in[k];
                p[0][k] = ring[chunk.before[k]];
                p[1][k] = ring[chunk.index[k]];
                p[2][k] = ring[chunk.after[k]];
                p[3][k] = ring[chunk.afterNext[k]];
            }

            auto* const out = outputs[c] + start;

            for (int k = 0; k < count; ++k)
                out[k] = catmullRom (p[0][k], p[1][k], p[2][k], p[3][k], chunk.fraction[k]);
        }

        position = position + count >= ringLength ? position + count - ringLength : position + count;
    }

    writeIndex = position;
}
} // namespace quillfern
