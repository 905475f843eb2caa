#pragma once

// Curves between a parameter's normalised position (0..1) and its plain value.
// Every function takes (start, end, value): a position for the map functions,
// a plain value for the unmap functions.
namespace quillfern
{
float quillfernLinearMapFunction (float start, float end, float value);
float quillfernLinearUnMapFunction (float start, float end, float value);
float quillfernQuadraticMapFunction (float start, float end, float value);
float quillfernQuadraticUnMapFunction (float start, float end, float value);
float quillfernBipolarQuadraticMapFunction (float start, float end, float value);
float quillfernBipolarQuadraticUnMapFunction (float start, float end, float value);
float quillfernCubicMapFunction (float start, float end, float value);
float quillfernCubicUnMapFunction (float start, float end, float value);
float quillfernBipolarCubicMapFunction (float start, float end, float value);
float quillfernBipolarCubicUnMapFunction (float start, float end, float value);
} // namespace quillfern
