#include "engine/FilterStage.h"

namespace quillfern
{
namespace
{
constexpr auto chunkLength = lanes::chunkLength;

/** The per-sample cutoffs and coefficients of both sections do not depend on the signal,
    so a chunk's worth is found up front, four lanes at a time. False when every position is
    zero (of either sign): then both coefficients are those of position 0 throughout, and
    nothing is written.
*/
bool findCoefficients (float lowInverseRate, float highInverseRate, const float* positions, int count,
                       float* lowCoefficients, float* highCoefficients) noexcept
{
    bool moving = false;

    lanes::forEachLane (count, [&] (int k, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        moving = moving || lanes::anyNonZero (lanes::load<Lanes> (positions + k));
    });

    if (! moving)
        return false;

    lanes::forEachLane (count, [&] (int k, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        const auto position = lanes::load<Lanes> (positions + k);
        lanes::store (lowCoefficients + k, OnePoleFilter::coefficient (lowPassCutoff (position), Lanes (lowInverseRate)));
        lanes::store (highCoefficients + k, OnePoleFilter::coefficient (highPassCutoff (position), Lanes (highInverseRate)));
    });

    return true;
}

#if QUILLFERN_LANES_SSE2
/** Both sections of both channels in one register, the high-pass one sample behind:
    (left low, right low, left high, right high). A step takes the next input pair into the
    low lanes and the low-pass output of the sample before into the high lanes, so each lane
    runs exactly the scalar section's (in - state) x coefficient + state.
*/
struct StereoSections
{
    __m128 state;
    __m128 lastInput; // the last step's input: its high lanes are the low-pass output they took

    /** Steps both sections; coefficients (low, low, high, high), the high pair the sample
        before's. Returns that sample's stage output, low minus low of low, in the high lanes.
    */
    __m128 step (__m128 inputPair, __m128 coefficients) noexcept
    {
        lastInput = _mm_movelh_ps (inputPair, state);
        state = _mm_add_ps (_mm_mul_ps (_mm_sub_ps (lastInput, state), coefficients), state);
        return _mm_sub_ps (lastInput, state);
    }
};

inline __m128 pairOf (float a, float b) noexcept { return _mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b)); }

inline __m128 sectionCoefficients (float low, float high) noexcept
{
    return _mm_movelh_ps (_mm_set1_ps (low), _mm_set1_ps (high));
}
#endif

/** One chunk (at most chunkLength samples) in place: the coefficients first, then
    runLoop (sample) must call sample (k) for k = 0 .. count - 1 in order, on its own or
    in a loop with other work. The sections are worked on in local copies, which keep
    their states in registers, and written back at the end.
*/
template <typename RunLoop>
void filterChunk (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* l, float* r, const float* positions, int count,
                  RunLoop&& runLoop) noexcept
{
    // One more low-pass coefficient than samples: the stereo step reads the next sample's.
    if (count <= 0)
    {
        runLoop ([] (int) {});
        return;
    }

    alignas (16) float lowCoefficients[chunkLength + 4], highCoefficients[chunkLength];
    const auto moving = findCoefficients (lowPass.inverseSampleRate, highPass.inverseSampleRate, positions, count,
                                          lowCoefficients, highCoefficients);
    const auto lowAtRest = lowPass.coefficientFor (lowPassCutoff (0.0f));
    const auto highAtRest = highPass.coefficientFor (highPassCutoff (0.0f));

    if (r != nullptr)
    {
#if QUILLFERN_LANES_SSE2
        // The first sample's low-pass before the loop; each step then takes the low-pass of
        // the next sample and the high-pass of the current one, and the last step's low
        // lanes (a zero input) are not kept.
        auto low = lowPass;
        const auto first = low.process (l[0], r[0], moving ? lowCoefficients[0] : lowAtRest);
        StereoSections sections { _mm_setr_ps (first.left, first.right, highPass.stateLeft, highPass.stateRight), _mm_setzero_ps() };
        alignas (16) float inputs[2 * (chunkLength + 1)], outputs[2 * chunkLength];

        // The pairs of samples 1 to count - 1, then a zero pair.
        int k = 1;

        for (; k + 4 <= count; k += 4)
        {
            const auto left = _mm_loadu_ps (l + k), right = _mm_loadu_ps (r + k);
            _mm_storeu_ps (inputs + 2 * (k - 1), _mm_unpacklo_ps (left, right));
            _mm_storeu_ps (inputs + 2 * (k + 1), _mm_unpackhi_ps (left, right));
        }

        for (; k < count; ++k)
            _mm_storel_pi ((__m64*) (inputs + 2 * (k - 1)), pairOf (l[k], r[k]));

        _mm_storel_pi ((__m64*) (inputs + 2 * (count - 1)), _mm_setzero_ps());

        if (moving)
        {
            lowCoefficients[count] = 0.0f;

            runLoop ([&] (int i) {
                const auto input = _mm_loadl_pi (_mm_setzero_ps(), (const __m64*) (inputs + 2 * i));
                const auto out = sections.step (input, sectionCoefficients (lowCoefficients[i + 1], highCoefficients[i]));
                _mm_storeh_pi ((__m64*) (outputs + 2 * i), out);
            });
        }
        else
        {
            const auto coefficients = sectionCoefficients (lowAtRest, highAtRest);

            runLoop ([&] (int i) {
                const auto input = _mm_loadl_pi (_mm_setzero_ps(), (const __m64*) (inputs + 2 * i));
                _mm_storeh_pi ((__m64*) (outputs + 2 * i), sections.step (input, coefficients));
            });
        }

        for (k = 0; k + 4 <= count; k += 4)
        {
            const auto these = _mm_load_ps (outputs + 2 * k), next = _mm_load_ps (outputs + 2 * k + 4);
            _mm_storeu_ps (l + k, _mm_shuffle_ps (these, next, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (r + k, _mm_shuffle_ps (these, next, _MM_SHUFFLE (3, 1, 3, 1)));
        }

        for (; k < count; ++k)
        {
            l[k] = outputs[2 * k];
            r[k] = outputs[2 * k + 1];
        }

        alignas (16) float lowState[4], highState[4];
        _mm_store_ps (lowState, sections.lastInput);
        _mm_store_ps (highState, sections.state);
        lowPass.stateLeft = lowState[2];
        lowPass.stateRight = lowState[3];
        highPass.stateLeft = highState[2];
        highPass.stateRight = highState[3];
        return;
#else
        auto low = lowPass;
        auto high = highPass;

        runLoop ([&] (int k) {
            const auto lowOut = low.process (l[k], r[k], moving ? lowCoefficients[k] : lowAtRest);
            const auto lowOfLow = high.process (lowOut.left, lowOut.right, moving ? highCoefficients[k] : highAtRest);
            l[k] = lowOut.left - lowOfLow.left;
            r[k] = lowOut.right - lowOfLow.right;
        });

        lowPass = low;
        highPass = high;
        return;
#endif
    }

    auto low = lowPass;
    auto high = highPass;

    runLoop ([&] (int k) {
        const auto lowOut = low.process (l[k], 0.0f, moving ? lowCoefficients[k] : lowAtRest);
        l[k] = lowOut.left - high.process (lowOut.left, 0.0f, moving ? highCoefficients[k] : highAtRest).left;
    });

    lowPass = low;
    highPass = high;
}
} // namespace

void processFilterStage (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                         const float* positions, int numSamples) noexcept
{
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto count = numSamples - start < chunkLength ? numSamples - start : chunkLength;
        filterChunk (lowPass, highPass, left + start, right != nullptr ? right + start : nullptr, positions + start, count,
                     [count] (auto sample) {
                         for (int k = 0; k < count; ++k)
                             sample (k);
                     });
    }
}

namespace
{
inline void filterWhileGenerating (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right, const float* positions,
                                   int count, LorenzAttractor& lorenz, float speed, InputLevelEnvelope::Follower* follow,
                                   float* modulationX, float* modulationY, float* modulationZ, int numGenerated) noexcept
{
    filterChunk (lowPass, highPass, left, right, positions, count, [&] (auto sample) {
        lorenz.generateAlongside (speed, follow, modulationX, modulationY, modulationZ, numGenerated, count, sample);
    });
}

#if QUILLFERN_LANES_AVX
QUILLFERN_AVX_COPY void filterAvx (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right, const float* positions,
                                   int count) noexcept
{
    filterChunk (lowPass, highPass, left, right, positions, count, [count] (auto sample) {
        for (int k = 0; k < count; ++k)
            sample (k);
    });
}

QUILLFERN_AVX_COPY void filterWhileGeneratingAvx (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                                                  const float* positions, int count, LorenzAttractor& lorenz, float speed,
                                                  InputLevelEnvelope::Follower* follow, float* modulationX, float* modulationY,
                                                  float* modulationZ, int numGenerated) noexcept
{
    filterWhileGenerating (lowPass, highPass, left, right, positions, count, lorenz, speed, follow, modulationX, modulationY,
                           modulationZ, numGenerated);
}
#endif
} // namespace

void processFilterStageWhileGenerating (OnePoleFilter& lowPass, OnePoleFilter& highPass, float* left, float* right,
                                        const float* positions, int count, LorenzAttractor& lorenz, float speed,
                                        InputLevelEnvelope::Follower* follow, float* modulationX, float* modulationY,
                                        float* modulationZ, int numGenerated) noexcept
{
    if (numGenerated <= 0) // nothing to overlap: the last chunk of a block
    {
#if QUILLFERN_LANES_AVX
        if (lanes::processorHasAvx)
        {
            filterAvx (lowPass, highPass, left, right, positions, count);
            return;
        }
#endif

        processFilterStage (lowPass, highPass, left, right, positions, count);
        return;
    }

#if QUILLFERN_LANES_AVX
    if (lanes::processorHasAvx)
    {
        filterWhileGeneratingAvx (lowPass, highPass, left, right, positions, count, lorenz, speed, follow, modulationX, modulationY,
                                  modulationZ, numGenerated);
        return;
    }
#endif

    filterWhileGenerating (lowPass, highPass, left, right, positions, count, lorenz, speed, follow, modulationX, modulationY,
                           modulationZ, numGenerated);
}
} // namespace quillfern
