#include "engine/PanStage.h"

namespace quillfern
{
void applyPan (float* left, float* right, const float* positions, int numSamples) noexcept
{
    lanes::forEachLane (numSamples, [=] (int i, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        auto l = lanes::load<Lanes> (left + i);
        auto r = lanes::load<Lanes> (right + i);
        applyPan (l, r, lanes::load<Lanes> (positions + i));
        lanes::store (left + i, l);
        lanes::store (right + i, r);
    });
}
} // namespace quillfern
