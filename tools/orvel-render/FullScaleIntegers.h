#pragma once

namespace quillfern
{
// Turns float samples into 32-bit integers at full scale exactly as JUCE's audio format
// writers do before they narrow them to the file's bits: -1 and below become the smallest
// integer, 1 and above the largest, the rest are scaled by the largest and rounded to the
// nearest (ties to even). The narrowing itself stays with the writer.
void convertToFullScaleIntegers (const float* source, int* destination, int numSamples) noexcept;
} // namespace quillfern
