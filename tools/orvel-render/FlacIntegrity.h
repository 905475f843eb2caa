#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
// Decodes a whole FLAC file as `flac -t` does: every frame's checksum, the count of sample
// frames against the header's and the reader's, and the header's checksum of the audio
// when it has one. JUCE's FLAC reader hides all of these and gives silence instead.
// Returns "" when the file decodes whole, otherwise the reason in a few words. Without the
// system's libFLAC (a build on JUCE's own copy of the codecs) it checks nothing.
juce::String checkFlacIntegrity (const juce::File& file, juce::int64 lengthTheReaderGives);
} // namespace quillfern
