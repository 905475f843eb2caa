#include "engine/PanStage.h"

namespace quillfern
{
namespace
{
template <typename Wide>
void panBlock (float* left, float* right, const float* positions, int numSamples) noexcept
{
    lanes::forEachLane<Wide> (numSamples, [=] (int i, auto tag) {
        using Lanes = typename decltype (tag)::Type;
        auto l = lanes::load<Lanes> (left + i);
        auto r = lanes::load<Lanes> (right + i);
        applyPan (l, r, lanes::load<Lanes> (positions + i));
        lanes::store (left + i, l);
        lanes::store (right + i, r);
    });
}

#if QUILLFERN_LANES_AVX
QUILLFERN_AVX_COPY void panBlockAvx (float* left, float* right, const float* positions, int numSamples) noexcept
{
    panBlock<lanes::Avx8> (left, right, positions, numSamples);
}
#endif
} // namespace

void applyPan (float* left, float* right, const float* positions, int numSamples) noexcept
{
#if QUILLFERN_LANES_AVX
    if (lanes::processorHasAvx)
    {
        panBlockAvx (left, right, positions, numSamples);
        return;
    }
#endif

    panBlock<lanes::Float4> (left, right, positions, numSamples);
}
} // namespace quillfern
