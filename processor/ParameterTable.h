#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace quillfern
{
// Which value text a continuous parameter shows.
enum class ParameterUnit
{
    Text,
    Decibel,
    Degree,
    BipolarDegree,
    Hz,
    BipolarHz,
    Millisecond,
    Percent,
    BipolarPercent,
    Speed,
    Interpolation
};

// Which curve maps the host's normalised position to a continuous parameter's value.
enum class ParameterMapping
{
    Linear,
    Quadratic,
    BipolarQuadratic,
    Cubic,
    BipolarCubic
};

enum class ParameterKind
{
    Continuous, // a float with a curve and a value text
    Choice,     // one of a list of names; the plain value is the index
    Integer     // whole numbers, shown as they are
};

// The name lists a choice parameter offers.
enum class ParameterChoices
{
    None,
    Sources, // X, Y, Z
    Motion,  // Free, Restart, Song
    OffOn,   // Off, On
    Rate     // the tempo-synced rates, tempoSync::rateNames()
};

/** One parameter, as the host, the editor, the presets and the LV2 bundle see it. */
struct ParameterDescription
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float minimum, maximum; // a choice's range follows from its names
    float defaultValue;     // a choice's default is its index
    ParameterMapping mapping = ParameterMapping::Linear;
    ParameterUnit unit = ParameterUnit::Text;
    ParameterChoices choices = ParameterChoices::None;
    bool smoothed = false;    // glides per sample in the engine's group of smoothers (Mix and Output glide within their stage)
    const char* lv2Unit = ""; // the LV2 units: name (hz, pc, db), or none
};

namespace parameterTableEntries
{
constexpr ParameterDescription depth (const char* id, const char* name, float defaultValue)
{
    return { id, name, ParameterKind::Continuous, -100.0f, 100.0f, defaultValue, ParameterMapping::Linear,
             ParameterUnit::BipolarPercent, ParameterChoices::None, true, "pc" };
}

constexpr ParameterDescription source (const char* id, const char* name, int defaultIndex)
{
    return { id, name, ParameterKind::Choice, 0.0f, 0.0f, (float) defaultIndex, ParameterMapping::Linear,
             ParameterUnit::Text, ParameterChoices::Sources };
}
} // namespace parameterTableEntries

/** Every parameter in host order: hosts index parameters by position, so a new one goes last. */
inline constexpr ParameterDescription parameterTable[] {
    { "Speed", "Speed", ParameterKind::Continuous, 0.1f, 10.0f, 1.0f, ParameterMapping::Quadratic, ParameterUnit::Hz,
      ParameterChoices::None, false, "hz" },
    { "Intensity", "Intensity", ParameterKind::Continuous, 0.0f, 100.0f, 100.0f, ParameterMapping::Linear, ParameterUnit::Percent,
      ParameterChoices::None, true, "pc" },
    parameterTableEntries::source ("PitchSource", "Pitch Source", 0),
    parameterTableEntries::depth ("PitchDepth", "Pitch Depth", 0.0f),
    parameterTableEntries::source ("FilterSource", "Filter Source", 1),
    parameterTableEntries::depth ("FilterDepth", "Filter Depth", 0.0f),
    parameterTableEntries::source ("FlangerSource", "Flanger Source", 2),
    parameterTableEntries::depth ("FlangerDepth", "Flanger Depth", 0.0f),
    parameterTableEntries::source ("LevelSource", "Level Source", 1),
    parameterTableEntries::depth ("LevelDepth", "Level Depth", 100.0f),
    parameterTableEntries::source ("PanSource", "Pan Source", 0),
    parameterTableEntries::depth ("PanDepth", "Pan Depth", 100.0f),
    { "Motion", "Motion", ParameterKind::Choice, 0.0f, 0.0f, 0.0f, ParameterMapping::Linear, ParameterUnit::Text,
      ParameterChoices::Motion },
    { "Seed", "Seed", ParameterKind::Integer, 0.0f, 999.0f, 0.0f },
    { "Sync", "Sync", ParameterKind::Choice, 0.0f, 0.0f, 0.0f, ParameterMapping::Linear, ParameterUnit::Text,
      ParameterChoices::OffOn },
    { "Rate", "Rate", ParameterKind::Choice, 0.0f, 0.0f, 13.0f, ParameterMapping::Linear, ParameterUnit::Text,
      ParameterChoices::Rate }, // 1/4
    { "Mix", "Mix", ParameterKind::Continuous, 0.0f, 100.0f, 100.0f, ParameterMapping::Linear, ParameterUnit::Percent,
      ParameterChoices::None, false, "pc" },
    { "Output", "Output", ParameterKind::Continuous, -24.0f, 12.0f, 0.0f, ParameterMapping::Linear, ParameterUnit::Decibel,
      ParameterChoices::None, false, "db" },
    { "NoteRestart", "Note Restart", ParameterKind::Choice, 0.0f, 0.0f, 0.0f, ParameterMapping::Linear, ParameterUnit::Text,
      ParameterChoices::OffOn },
    { "Follow", "Follow", ParameterKind::Continuous, 0.0f, 100.0f, 0.0f, ParameterMapping::Linear, ParameterUnit::Percent,
      ParameterChoices::None, false, "pc" },
    { "Character", "Character", ParameterKind::Continuous, 0.0f, 100.0f, 50.0f, ParameterMapping::Linear, ParameterUnit::Percent,
      ParameterChoices::None, false, "pc" }, // 50 %: rho 28; the generator glides its scale itself
};

inline constexpr int numParameters = (int) std::size (parameterTable);

/** The position of a parameter in the table; -1 for an ID it does not hold. */
constexpr int parameterIndex (std::string_view id)
{
    for (int i = 0; i < numParameters; ++i)
        if (id == parameterTable[i].id)
            return i;

    return -1;
}

/** The table's parameters the engine glides per sample. */
constexpr int numSmoothedParameters()
{
    auto count = 0;

    for (const auto& parameter : parameterTable)
        count += parameter.smoothed ? 1 : 0;

    return count;
}
} // namespace quillfern
