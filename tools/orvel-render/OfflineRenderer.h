#pragma once

#include "ClippingCount.h"
#include "RenderOptions.h"
#include "ShortReadWatch.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace quillfern
{
// Runs an audio file through a fresh plug-in processor, block by block, the way a
// host does: parameters first, then prepareToPlay, then every block in order.
// The output goes to a temporary file beside the target that replaces the target
// only once the whole render has succeeded.
class OfflineRenderer
{
public:
    using ProgressCallback = std::function<void (double fractionDone)>;

    explicit OfflineRenderer (RenderOptions options);

    // Returns an empty string on success, otherwise a one-line reason.
    juce::String render (const ProgressCallback& progress);

    // After a render: what an integer output could not hold ("" for none, and for float output).
    juce::String describeClipping() const { return clipping.describe (options.bitsPerSample); }

private:
    // watch: the reader's stream, which notes a file that ends before its header says.
    std::unique_ptr<juce::AudioFormatReader> createReader (const juce::File& file, ShortReadWatch*& watch);
    std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::OutputStream& stream, double sampleRate, int numChannels);

    RenderOptions options;
    juce::AudioFormatManager formats;
    ClippingCount clipping;
};
} // namespace quillfern
