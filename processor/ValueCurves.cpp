#include "processor/ValueCurves.h"

#include <cmath>

namespace quillfern
{
namespace
{
// Written so that a NaN argument yields the limit b.
float minOf (float a, float b) { return a < b ? a : b; }
float maxOf (float a, float b) { return a > b ? a : b; }

// Proportion of the range covered by a plain value; below the start (or NaN) counts as the start.
float clampedProportion (float start, float end, float value)
{
    const auto range = end - start;

    if (value >= start)
        return (minOf (value, end) - start) / range;

    return 0.0f / range;
}

float signBelowHalf (float v) { return v < 0.5f ? -1.0f : 1.0f; }
} // namespace

float quillfernLinearMapFunction (float start, float end, float value)
{
    const auto c = maxOf (minOf (value, 1.0f), 0.0f);
    return start + c * (end - start);
}

float quillfernQuadraticMapFunction (float start, float end, float value)
{
    const auto c = minOf (value * value, 1.0f);
    return start + c * (end - start);
}

float quillfernCubicMapFunction (float start, float end, float value)
{
    const auto c = maxOf (minOf (value * (value * value), 1.0f), 0.0f);
    return start + c * (end - start);
}

float quillfernBipolarQuadraticMapFunction (float start, float end, float value)
{
    const auto half = (end - start) * 0.5f;
    const auto t = (value + value) - 1.0f;
    const auto c = minOf (t * t, 1.0f);
    return (signBelowHalf (value) * c + 1.0f) * half + start;
}

float quillfernBipolarCubicMapFunction (float start, float end, float value)
{
    const auto half = (end - start) * 0.5f;
    const auto t = (value + value) - 1.0f;
    const auto c = minOf (std::abs (t) * (t * t), 1.0f);
    return (signBelowHalf (value) * c + 1.0f) * half + start;
}

float quillfernLinearUnMapFunction (float start, float end, float value)
{
    return clampedProportion (start, end, value);
}

float quillfernQuadraticUnMapFunction (float start, float end, float value)
{
    return std::sqrt (clampedProportion (start, end, value));
}

float quillfernCubicUnMapFunction (float start, float end, float value)
{
    return std::cbrt (clampedProportion (start, end, value));
}

float quillfernBipolarQuadraticUnMapFunction (float start, float end, float value)
{
    const auto n = clampedProportion (start, end, value);
    const auto m = (n + n) - 1.0f;
    return (signBelowHalf (n) * std::sqrt (std::abs (m)) + 1.0f) * 0.5f;
}

float quillfernBipolarCubicUnMapFunction (float start, float end, float value)
{
    const auto n = clampedProportion (start, end, value);
    const auto m = (n + n) - 1.0f;
    return (signBelowHalf (n) * std::cbrt (std::abs (m)) + 1.0f) * 0.5f;
}
} // namespace quillfern
