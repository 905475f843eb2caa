#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace quillfern
{
// What kind of thing a path names when it is no regular file: "a folder", "a pipe", "a
// device", "a socket", "nothing"; "" for a regular file or a link to one. Opening a pipe
// would wait for a writer, reading a device need never end.
juce::String describeIfNotRegularFile (const juce::File& file);

// Whether the reader can give the samples as stored: JUCE's WAV and AIFF readers take only
// 8, 16, 24 and 32 bits (floats in 32) and read any other size as silence or noise.
// Returns "" or the reason.
juce::String checkSampleFormat (const juce::AudioFormatReader& reader);

// Whether a file of this size can hold the sample frames its header claims: each frame
// takes its bytes in an uncompressed file; a FLAC frame of up to 65535 sample frames
// takes at least 12 bytes, even for silence. Returns "" or the reason.
juce::String checkClaimedLength (const juce::AudioFormatReader& reader, juce::int64 fileSize);

// True for the formats whose readers fill a short file with zeros without a word.
bool isUncompressed (const juce::AudioFormatReader& reader);
} // namespace quillfern
