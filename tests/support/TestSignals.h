#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace quillfern::test
{
/** Deterministic noise in -1..1 (JUCE's generator is integer arithmetic, the same everywhere). */
inline juce::AudioBuffer<float> makeNoise (int channels, int samples, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

/** The same channels and samples, bit for bit. An empty buffer, what a run that failed
    gives, is the same as nothing.
*/
inline bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
}

/** How many samples of two buffers of one shape differ, over every channel. */
inline int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto count = 0;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            count += a.getSample (c, i) != b.getSample (c, i) ? 1 : 0;

    return count;
}

struct SineRun
{
    bool allFinite = true;
    double outputLevel = 0.0; // sum of the blocks' RMS levels over both channels
};

/** Prepares a hosted plug-in, sends it blocks of a stereo sine and releases it. */
inline SineRun processSineBlocks (juce::AudioProcessor& plugin, int numBlocks, int blockSize = 512)
{
    SineRun run;
    plugin.prepareToPlay (44100.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, std::sin ((float) (block * blockSize + i) * 0.05f) * 0.5f);

        plugin.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                run.allFinite = run.allFinite && std::isfinite (buffer.getSample (c, i));

        run.outputLevel += buffer.getRMSLevel (0, 0, blockSize) + buffer.getRMSLevel (1, 0, blockSize);
    }

    plugin.releaseResources();
    return run;
}
} // namespace quillfern::test
