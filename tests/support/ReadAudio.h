#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace quillfern::test
{
// The samples of an audio file in any of JUCE's basic formats, and its rate when asked;
// empty when the file is missing or no reader takes it.
inline juce::AudioBuffer<float> readAudio (const juce::File& file, double* sampleRate = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;

    return audio;
}
} // namespace quillfern::test
