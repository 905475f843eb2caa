#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
// The fixed texts behind the constants, usable during static initialisation of
// other translation units (whose order relative to this one is unspecified).
namespace productText
{
inline constexpr const char* manufacturer = "Quillfern";
inline constexpr const char* productName = "Orvel v3";
inline constexpr const char* productVersion = ORVEL_VERSION_STRING; // from the VERSION file
} // namespace productText

extern const juce::String kManufacturer;
extern const juce::String kProductName;
extern const juce::String kProductVersion;
} // namespace quillfern
