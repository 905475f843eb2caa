#include "OfflineRenderer.h"

#include "ParameterSettings.h"
#include "PresetFile.h"
#include "RenderPlayHead.h"
#include "processor/PluginProcessor.h"

#include <cmath>

namespace quillfern
{
OfflineRenderer::OfflineRenderer (RenderOptions renderOptions)
    : options (std::move (renderOptions))
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatWriter> OfflineRenderer::createWriter (juce::OutputStream& stream, double sampleRate, int numChannels)
{
    const auto isFlac = options.outputFile.hasFileExtension (".flac");
    std::unique_ptr<juce::AudioFormat> format;

    if (isFlac)
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    return std::unique_ptr<juce::AudioFormatWriter> (format->createWriterFor (&stream, sampleRate, (unsigned int) numChannels,
                                                                              options.bitsPerSample, {}, 0));
}

juce::String OfflineRenderer::render (const ProgressCallback& progress)
{
    const auto& input = options.inputFile;

    if (! input.existsAsFile())
        return "input file not found: " + input.getFullPathName();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));

    if (reader == nullptr)
        return "cannot read the audio format of " + input.getFullPathName();

    const auto numChannels = (int) reader->numChannels;

    if (numChannels < 1 || numChannels > 2)
        return "the input must be mono or stereo, not " + juce::String (numChannels) + " channels: " + input.getFullPathName();

    const auto sampleRate = reader->sampleRate;

    if (! (sampleRate > 0.0))
        return "the input has no sample rate: " + input.getFullPathName();

    QuillfernTemplateAudioProcessor processor;

    if (options.presetFile != juce::File())
    {
        const auto error = applyPresetFile (processor.valueTreeState, options.presetFile);

        if (error.isNotEmpty())
            return error;
    }

    const auto settingsError = applyParameterSettings (processor.valueTreeState, options.settings);

    if (settingsError.isNotEmpty())
        return settingsError;

    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);

    if (! processor.setBusesLayout (layout))
        return "the processor does not take " + channelSet.getDescription() + " audio";

    juce::TemporaryFile temporary (options.outputFile);
    auto stream = temporary.getFile().createOutputStream();

    if (stream == nullptr)
        return "cannot write beside the output file: " + options.outputFile.getFullPathName();

    auto* streamPointer = stream.get();
    auto writer = createWriter (*streamPointer, sampleRate, numChannels);

    if (writer == nullptr)
        return "cannot make the output file: " + options.outputFile.getFullPathName();

    stream.release(); // the writer owns the stream now

    const auto inputLength = reader->lengthInSamples;
    const auto tailLength = (juce::int64) std::llround (options.tailSeconds * sampleRate);
    const auto totalLength = inputLength + tailLength;
    const auto blockSize = options.blockSize;

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // A transport that plays from the start position, as a host plays the passage.
    RenderPlayHead playHead (sampleRate, (juce::int64) std::llround (options.startSeconds * sampleRate), options.tempoBpm);
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalLength; position += blockSize)
    {
        const auto numSamples = (int) std::min<juce::int64> (blockSize, totalLength - position);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, numSamples);
        view.clear();

        if (position < inputLength)
        {
            const auto numToRead = (int) std::min<juce::int64> (numSamples, inputLength - position);

            if (! reader->read (&view, 0, numToRead, position, true, true))
                return "reading failed in " + input.getFullPathName();
        }

        playHead.setBlockStart (position);
        processor.processBlock (view, midi);

        if (! writer->writeFromAudioSampleBuffer (view, 0, numSamples))
            return "writing failed: " + options.outputFile.getFullPathName();

        if (progress != nullptr)
            progress ((double) (position + numSamples) / (double) totalLength);
    }

    processor.setPlayHead (nullptr);
    processor.releaseResources();
    writer.reset(); // finishes the header and closes the file before it is moved into place

    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot replace the output file: " + options.outputFile.getFullPathName();

    return {};
}
} // namespace quillfern
