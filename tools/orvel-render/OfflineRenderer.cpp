#include "OfflineRenderer.h"

#include "CheckedFileOutputStream.h"
#include "FlacIntegrity.h"
#include "FloatWavHeader.h"
#include "FullScaleIntegers.h"
#include "InputChecks.h"
#include "MidiNoteOns.h"
#include "ParameterSettings.h"
#include "PresetFile.h"
#include "RenderPlayHead.h"
#include "ShortReadWatch.h"
#include "common/ReplaceByMove.h"
#include "common/SameFile.h"
#include "engine/SupportedSampleRate.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace quillfern
{
namespace
{
// Hidden and without the target's extension, so that no audio or preset list shows what
// a killed render leaves; beside the target, so that the final move is a rename. The
// target's name is shortened as far as the name must stay within 255 bytes.
juce::File makeTemporaryFileFor (const juce::File& target)
{
    constexpr int maxNameBytes = 255;
    constexpr int addedBytes = 1 + 1 + 16 + 4; // ".", ".", the random part, ".tmp"
    auto stem = target.getFileName();

    while ((int) stem.getNumBytesAsUTF8() > maxNameBytes - addedBytes)
        stem = stem.dropLastCharacters (1);

    for (;;)
    {
        const auto name = "." + stem + "." + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()).paddedLeft ('0', 16) + ".tmp";
        const auto candidate = target.getSiblingFile (name);

        if (! candidate.exists())
            return candidate;
    }
}

// The audio writers delete the stream they write to; this one leaves the real stream to
// its owner, which still has to close it and ask whether everything arrived.
class StreamReference : public juce::OutputStream
{
public:
    explicit StreamReference (juce::OutputStream& streamToUse) : stream (streamToUse) {}

    void flush() override { stream.flush(); }
    bool setPosition (juce::int64 newPosition) override { return stream.setPosition (newPosition); }
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return stream.write (data, numBytes); }

private:
    juce::OutputStream& stream;
};

// Frames read, counted and written at a time (rounded up to whole blocks): large enough
// that the system calls cost little next to the copying, small enough to stay in cache.
constexpr int chunkFrames = 65536;

// Runs one block on a thread of its own while this one reports how far Song's
// checkpoints have come towards songPosition (0 to 1), until the block is done.
void processShowingCatchUp (QuillfernTemplateAudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi,
                            juce::int64 songPosition, const std::function<void (double)>& catchUpProgress)
{
    const auto& checkpoints = processor.songCheckpointTable();
    std::atomic<bool> done { false };
    std::thread blockThread ([&] { processor.processBlock (block, midi); done.store (true); });

    while (! done.load())
    {
        catchUpProgress (juce::jlimit (0.0, 1.0, (double) checkpoints.readyPosition() / (double) songPosition));
        juce::Thread::sleep (50);
    }

    blockThread.join();
}

// The most sample frames each output format can hold: FLAC counts them in 36 bits, WAV
// (as RF64) in bytes in 64 bits, far beyond anything the tail's bound allows.
double getMaxFrames (bool isFlac)
{
    return isFlac ? 68719476735.0 : 1.0e15;
}
} // namespace

OfflineRenderer::OfflineRenderer (RenderOptions renderOptions)
    : options (std::move (renderOptions))
{
    formats.registerBasicFormats();
}

std::unique_ptr<juce::AudioFormatReader> OfflineRenderer::createReader (const juce::File& file, ShortReadWatch*& watch)
{
    // As the format manager picks a reader for a file, though through a buffer: the readers
    // ask for a few kilobytes at a time, each a system call on a plain file stream.
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        if (auto in = file.createInputStream())
        {
            auto* watched = new ShortReadWatch (std::make_unique<juce::BufferedInputStream> (in.release(), 1 << 18, true));

            if (auto* reader = format->createReaderFor (watched, true))
            {
                watched->reset(); // the header may end where the file does
                watch = watched;
                return std::unique_ptr<juce::AudioFormatReader> (reader);
            }
        }
    }

    return {};
}

std::unique_ptr<juce::AudioFormatWriter> OfflineRenderer::createWriter (juce::OutputStream& stream, double sampleRate, int numChannels)
{
    std::unique_ptr<juce::AudioFormat> format;

    if (options.outputFile.hasFileExtension (".flac"))
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    auto reference = std::make_unique<StreamReference> (stream);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (reference.get(), sampleRate, (unsigned int) numChannels,
                                                                              options.bitsPerSample, {}, 0));

    if (writer != nullptr)
        reference.release(); // the writer owns it now

    return writer;
}

juce::String OfflineRenderer::render (const ProgressCallback& progress)
{
    const auto& input = options.inputFile;
    const auto inputKind = describeIfNotRegularFile (input);

    if (inputKind == "nothing")
        return "input file not found: " + input.getFullPathName();

    if (inputKind.isNotEmpty())
        return "the input is " + inputKind + ", not a file: " + input.getFullPathName();

    const auto outputKind = describeIfNotRegularFile (options.outputFile);

    // Replacing it would delete an empty folder, or a pipe or device a program relies on.
    if (outputKind.isNotEmpty() && outputKind != "nothing")
        return "the output is " + outputKind + ", not a file: " + options.outputFile.getFullPathName();

    if (isSameFile (input, options.outputFile))
        return "the output is the input file: " + options.outputFile.getFullPathName();

    if (options.presetFile != juce::File() && isSameFile (options.presetFile, options.outputFile))
        return "the output is the preset file: " + options.outputFile.getFullPathName();

    if (options.midiFile != juce::File() && isSameFile (options.midiFile, options.outputFile))
        return "the output is the MIDI file: " + options.outputFile.getFullPathName();

    ShortReadWatch* inputWatch = nullptr;
    std::unique_ptr<juce::AudioFormatReader> reader (createReader (input, inputWatch));

    if (reader == nullptr)
        return "cannot read the audio format of " + input.getFullPathName();

    const auto numChannels = (int) reader->numChannels;

    if (numChannels < 1 || numChannels > 2)
        return "the input must be mono or stereo, not " + juce::String (numChannels) + " channels: " + input.getFullPathName();

    const auto sampleRate = reader->sampleRate;

    if (! (sampleRate > 0.0))
        return "the input has no sample rate: " + input.getFullPathName();

    // The header's claims come before any rendering: a file that ends early would otherwise
    // render as silence, a huge claim until the disk is full.
    for (const auto& problem : { checkSampleFormat (*reader), checkClaimedLength (*reader, input.getSize()) })
        if (problem.isNotEmpty())
            return "the input is damaged (" + problem + "): " + input.getFullPathName();

    if (reader->getFormatName() == "FLAC file")
    {
        const auto problem = checkFlacIntegrity (input, reader->lengthInSamples);

        if (problem.isNotEmpty())
            return "the input is damaged (" + problem + "): " + input.getFullPathName();
    }

    QuillfernTemplateAudioProcessor processor;

    if (options.presetFile != juce::File())
    {
        const auto error = applyPreset (processor.valueTreeState, options.presetArgument, options.presetFile);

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

    const auto inputLength = reader->lengthInSamples;
    const auto tailFrames = std::round (options.tailSeconds * sampleRate);
    const auto isFlac = options.outputFile.hasFileExtension (".flac");

    // A sample rate read from a file can be anything; the count must stay exact in a double
    // and fit the format before it becomes an integer.
    if (! ((double) inputLength + tailFrames <= getMaxFrames (isFlac)))
        return "the output would be too long for " + juce::String (isFlac ? "FLAC" : "WAV") + ": " + options.outputFile.getFullPathName();

    const auto totalLength = inputLength + (juce::int64) tailFrames;

    // A reader may give any sample rate; the start must stay a count of samples.
    if (! (std::abs (options.startSeconds * sampleRate) <= 4.0e18))
        return "--start is too far into the song for the input's sample rate: " + input.getFullPathName();

    const auto startSample = (juce::int64) std::llround (options.startSeconds * sampleRate);
    const auto blockSize = options.blockSize;

    // Read before the output is opened, so a bad file leaves no trace.
    MidiNoteOns notes;

    if (options.midiFile != juce::File())
    {
        const auto error = notes.read (options.midiFile, { sampleRate, options.startSeconds, options.preRollSeconds });

        if (error.isNotEmpty())
            return error;
    }

    juce::TemporaryFile temporary (options.outputFile, makeTemporaryFileFor (options.outputFile));
    CheckedFileOutputStream stream (temporary.getFile());

    if (! stream.openedOk())
        return "cannot write beside the output file: " + options.outputFile.getFullPathName();

    auto writer = createWriter (stream, sampleRate, numChannels);

    if (writer == nullptr)
        return "cannot make the output file: " + options.outputFile.getFullPathName();

    const auto writingFailed = [this] (const juce::String& reason) {
        return "writing failed: " + options.outputFile.getFullPathName() + " (" + reason + ")";
    };

    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // A transport that plays from the start position, as a host plays the passage.
    RenderPlayHead playHead (sampleRate, startSample, options.tempoBpm);
    processor.setPlayHead (&playHead);

    // With Song, the first block waits until the checkpoints reach the start's place in the
    // song's three-hour period (seconds of CPU on the worker for a far start): the bar shows
    // that catch-up first, then the render, each in proportion to its samples.
    const auto* motion = processor.valueTreeState.getRawParameterValue (kParameter_Motion);
    const auto horizon = SongCheckpointTable::horizonAt (sampleRates::supported (sampleRate));
    const auto catchUp = motion != nullptr && (int) motion->load() == (int) MotionMode::Song && startSample > 0
        ? startSample % horizon
        : juce::int64 { 0 };
    const auto totalWork = (double) catchUp + (double) totalLength;

    // The file is read, counted and written a chunk of whole blocks at a time, so that the
    // reads and writes are large; the processor still gets one block after the other.
    const auto chunkLength = blockSize * ((chunkFrames + blockSize - 1) / blockSize);
    juce::AudioBuffer<float> chunk (numChannels, chunkLength);
    juce::HeapBlock<int> integerChunk;
    std::array<int*, 3> integerChannels {}; // null-terminated, as the writers expect
    std::array<float*, 2> blockChannels {};
    juce::MidiBuffer midi;

    const auto channelsAt = [&] (int offset) {
        for (int channel = 0; channel < numChannels; ++channel)
            blockChannels[(size_t) channel] = chunk.getWritePointer (channel, offset);

        return blockChannels.data();
    };

    // A host's pre-roll: silence with the transport stopped at the start position; Restart
    // then returns the generator to its start point when the passage begins to play.
    const auto preRollLength = (juce::int64) std::llround (options.preRollSeconds * sampleRate);
    playHead.setPlaying (false);

    for (juce::int64 position = 0; position < preRollLength; position += blockSize)
    {
        juce::AudioBuffer<float> view (channelsAt (0), numChannels, (int) std::min<juce::int64> (blockSize, preRollLength - position));
        view.clear();
        midi.clear();
        notes.addToBlock (midi, position, view.getNumSamples());
        processor.processBlock (view, midi);
    }

    playHead.setPlaying (true);
    const auto integerOutput = options.bitsPerSample != 32; // 32-bit WAV holds floats
    clipping = {};

    if (integerOutput)
    {
        integerChunk.allocate ((size_t) (numChannels * chunkLength), false);

        for (int channel = 0; channel < numChannels; ++channel)
            integerChannels[(size_t) channel] = integerChunk.get() + channel * chunkLength;
    }

    for (juce::int64 chunkStart = 0; chunkStart < totalLength; chunkStart += chunkLength)
    {
        const auto chunkSamples = (int) std::min<juce::int64> (chunkLength, totalLength - chunkStart);
        const auto numFromInput = (int) juce::jlimit<juce::int64> (0, chunkSamples, inputLength - chunkStart);

        if (numFromInput > 0 && ! reader->read (&chunk, 0, numFromInput, chunkStart, true, true))
            return "reading failed in " + input.getFullPathName();

        if (inputWatch->endWasReached() && isUncompressed (*reader))
            return "the input is damaged (it ends before the length its header gives): " + input.getFullPathName();

        for (int offset = 0; offset < chunkSamples; offset += blockSize)
        {
            const auto numSamples = std::min (blockSize, chunkSamples - offset);
            juce::AudioBuffer<float> view (channelsAt (offset), numChannels, numSamples);

            // Past the input's end the processor gets silence, as a host gives after the last clip.
            if (offset >= numFromInput)
                view.clear();
            else if (offset + numSamples > numFromInput)
                view.clear (numFromInput - offset, offset + numSamples - numFromInput);

            playHead.setBlockStart (chunkStart + offset);
            midi.clear();
            notes.addToBlock (midi, preRollLength + chunkStart + offset, numSamples);

            if (chunkStart + offset == 0 && catchUp > MotionClock::maxOfflineRun)
                processShowingCatchUp (processor, view, midi, catchUp, [&] (double fractionOfCatchUp) {
                    if (progress != nullptr)
                        progress (fractionOfCatchUp * (double) catchUp / totalWork);
                });
            else
                processor.processBlock (view, midi);

            if (progress != nullptr)
                progress (((double) catchUp + (double) (chunkStart + offset + numSamples)) / totalWork);
        }

        auto written = false;

        if (integerOutput)
        {
            clipping.add (chunk, chunkSamples);

            for (int channel = 0; channel < numChannels; ++channel)
                convertToFullScaleIntegers (chunk.getReadPointer (channel), integerChannels[(size_t) channel], chunkSamples);

            written = writer->write (const_cast<const int**> (integerChannels.data()), chunkSamples);
        }
        else
        {
            written = writer->writeFromAudioSampleBuffer (chunk, 0, chunkSamples);
        }

        if (! written)
        {
            writer.reset();
            return writingFailed (stream.close());
        }
    }

    processor.setPlayHead (nullptr);
    processor.releaseResources();
    writer.reset(); // finishes the header

    // JUCE's header for float mono and stereo lacks what the format asks of it; the
    // audio stays where it is.
    if (! isFlac && ! integerOutput && fitsPlainFloatWav (numChannels, totalLength))
    {
        const auto header = makeFloatWavHeader (numChannels, sampleRate, totalLength);

        if (! stream.setPosition (0) || ! stream.write (header.getData(), header.getSize()))
            return writingFailed (stream.close());
    }

    const auto closeError = stream.close();

    if (closeError.isNotEmpty())
        return writingFailed (closeError);

    if (options.outputFile.isDirectory())
        return "the output is a folder, not a file: " + options.outputFile.getFullPathName();

#if JUCE_WINDOWS
    juce::String whyNot;

    if (! replaceByMove (temporary.getFile(), options.outputFile, &whyNot))
        return "cannot replace the output file: " + options.outputFile.getFullPathName() + " (" + whyNot + ")";
#else
    if (! temporary.overwriteTargetFileWithTemporary())
        return "cannot replace the output file: " + options.outputFile.getFullPathName();
#endif

    return {};
}
} // namespace quillfern
