#include "FloatWavHeader.h"

namespace quillfern
{
namespace
{
constexpr juce::int64 bytesPerSample = 4;
}

bool fitsPlainFloatWav (int numChannels, juce::int64 numFrames)
{
    return numFrames * numChannels * bytesPerSample < ((juce::int64) 1 << 32);
}

juce::MemoryBlock makeFloatWavHeader (int numChannels, double sampleRate, juce::int64 numFrames)
{
    jassert (fitsPlainFloatWav (numChannels, numFrames));

    const auto bytesPerFrame = (int) bytesPerSample * numChannels;
    const auto dataBytes = (juce::uint32) (numFrames * bytesPerFrame);
    constexpr int fmtSize = 18, factSize = 4;
    constexpr int junkSize = floatWavHeaderSize - 12 - (8 + fmtSize) - (8 + factSize) - 8 - 8;

    juce::MemoryOutputStream header;
    const auto chunk = [&header] (const char* id, juce::uint32 size) {
        header.write (id, 4);
        header.writeInt ((int) size);
    };

    chunk ("RIFF", (juce::uint32) (floatWavHeaderSize - 8) + dataBytes);
    header.write ("WAVE", 4);
    chunk ("JUNK", junkSize);
    header.writeRepeatedByte (0, junkSize);
    chunk ("fmt ", fmtSize);
    header.writeShort (3); // WAVE_FORMAT_IEEE_FLOAT
    header.writeShort ((short) numChannels);
    header.writeInt ((int) sampleRate); // as JUCE's writer stores the rate
    header.writeInt ((int) ((double) bytesPerFrame * sampleRate));
    header.writeShort ((short) bytesPerFrame);
    header.writeShort (32);
    header.writeShort (0); // no extension
    chunk ("fact", factSize);
    header.writeInt ((int) (juce::uint32) numFrames);
    chunk ("data", dataBytes);

    jassert (header.getDataSize() == (size_t) floatWavHeaderSize);
    return header.getMemoryBlock();
}
} // namespace quillfern
