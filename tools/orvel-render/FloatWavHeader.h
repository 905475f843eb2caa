#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
// The header of a 32-bit float WAV file as the format asks for a sample format other than
// integer PCM: an 18-byte "fmt " chunk with its (empty) extension size and a "fact" chunk
// with the length. JUCE's writer leaves both out for mono and stereo, which strict readers
// warn about. This header takes the same 104 bytes as JUCE's, so it can replace it in the
// written file with the audio where it is; a "JUNK" chunk fills the rest.
// Only for files that JUCE writes as plain RIFF: fewer than 2^32 bytes of audio.
juce::MemoryBlock makeFloatWavHeader (int numChannels, double sampleRate, juce::int64 numFrames);

// The size of that header, and of JUCE's in front of the same audio.
constexpr int floatWavHeaderSize = 104;

// Whether JUCE's writer puts this much float audio into a plain RIFF file.
bool fitsPlainFloatWav (int numChannels, juce::int64 numFrames);
} // namespace quillfern
