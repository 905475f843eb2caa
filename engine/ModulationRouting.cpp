#include "engine/ModulationRouting.h"

namespace quillfern::routing
{
namespace
{
/** Runs a formula over the block, four samples at a time where it can; a source index
        outside 0..2 feeds zeros.
    */
template <typename Formula>
void amounts (float* d, int sourceIndex, Signals signals, const float* intensity, int numSamples, Formula formula) noexcept
{
    const auto* source = sourceSignal (sourceIndex, signals);

    lanes::forEachLane (numSamples, [=] (int i, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        const auto s = source != nullptr ? lanes::load<Lanes> (source + i) : Lanes (0.0f);
        lanes::store (d + i, formula (s, lanes::load<Lanes> (d + i), lanes::load<Lanes> (intensity + i)));
    });
}
} // namespace

void pitchDelayTimes (float* d, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    amounts (d, sourceIndex, signals, intensity, numSamples, [] (auto s, auto depth, auto in) { return formula::pitchDelayTime (s, depth, in); });
}

void flangerDelayTimes (float* d, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    amounts (d, sourceIndex, signals, intensity, numSamples, [] (auto s, auto depth, auto in) { return formula::flangerDelayTime (s, depth, in); });
}

void levelGains (float* d, int sourceIndex, Signals signals, const float* intensity, int numSamples) noexcept
{
    amounts (d, sourceIndex, signals, intensity, numSamples, [] (auto s, auto depth, auto in) { return formula::levelGain (s, depth, in); });
}
} // namespace quillfern::routing
