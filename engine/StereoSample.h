#pragma once

namespace quillfern
{
/** One left/right pair of samples passed between the stages of the chain. */
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};
} // namespace quillfern
