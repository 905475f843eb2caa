#include "engine/ModulationRouting.h"

namespace quillfern::routing
{
namespace
{
/** Runs a formula over the block, four samples at a time where it can; a source index
    outside 0..2 feeds zeros. A held depth or Intensity is one value in every lane, which
    the loop keeps in a register instead of reading per sample.
*/
template <typename Wide, typename Formula>
void amountsOf (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples,
                Formula formula) noexcept
{
    const auto* source = sourceSignal (sourceIndex, signals);

    const auto run = [=] (auto depthAt, auto intensityAt) {
        lanes::forEachLane<Wide> (numSamples, [=] (int i, auto tag) {
            using Lanes = typename decltype (tag)::Type;
            const auto s = source != nullptr ? lanes::load<Lanes> (source + i) : Lanes (0.0f);
            lanes::store (out + i, formula (s, depthAt (i, tag), intensityAt (i, tag)));
        });
    };

    const auto perSample = [] (const float* values) {
        return [values] (int i, auto tag) { return lanes::load<typename decltype (tag)::Type> (values + i); };
    };
    const auto held = [] (float value) {
        return [value] (int, auto tag) { return typename decltype (tag)::Type (value); };
    };

    if (depth.values != nullptr && intensity.values != nullptr)
        run (perSample (depth.values), perSample (intensity.values));
    else if (depth.values != nullptr)
        run (perSample (depth.values), held (intensity.held));
    else if (intensity.values != nullptr)
        run (held (depth.held), perSample (intensity.values));
    else
        run (held (depth.held), held (intensity.held));
}

#if QUILLFERN_LANES_AVX
template <typename Formula>
QUILLFERN_AVX_COPY void amountsAvx (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples,
                                    Formula formula) noexcept
{
    amountsOf<lanes::Avx8> (out, sourceIndex, signals, depth, intensity, numSamples, formula);
}
#endif

template <typename Formula>
void amounts (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples, Formula formula) noexcept
{
#if QUILLFERN_LANES_AVX
    if (lanes::processorHasAvx)
    {
        amountsAvx (out, sourceIndex, signals, depth, intensity, numSamples, formula);
        return;
    }
#endif

    amountsOf<lanes::Float4> (out, sourceIndex, signals, depth, intensity, numSamples, formula);
}
} // namespace

void pitchDelayTimes (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    amounts (out, sourceIndex, signals, depth, intensity, numSamples, [] (auto s, auto d, auto in) { return formula::pitchDelayTime (s, d, in); });
}

void filterPositions (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    amounts (out, sourceIndex, signals, depth, intensity, numSamples, [] (auto s, auto d, auto in) { return formula::filterPosition (s, d, in); });
}

void flangerDelayTimes (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    amounts (out, sourceIndex, signals, depth, intensity, numSamples, [] (auto s, auto d, auto in) { return formula::flangerDelayTime (s, d, in); });
}

void levelGains (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    amounts (out, sourceIndex, signals, depth, intensity, numSamples, [] (auto s, auto d, auto in) { return formula::levelGain (s, d, in); });
}

void panPositions (float* out, int sourceIndex, Signals signals, Smoothed depth, Smoothed intensity, int numSamples) noexcept
{
    amounts (out, sourceIndex, signals, depth, intensity, numSamples, [] (auto s, auto d, auto in) { return formula::panPosition (s, d, in); });
}
} // namespace quillfern::routing
