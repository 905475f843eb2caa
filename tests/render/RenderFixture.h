#pragma once

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "support/ReadAudio.h"
#include "support/ScopedFileSizeLimit.h"

#include <cstdlib>

namespace quillfern::test
{
struct RenderRun
{
    int exitCode = -1;
    juce::String output; // standard output and standard error together
};

// Starts the built orvel-render. With a file size limit, every write that would make a file
// larger fails as on a full disk (EFBIG, with SIGXFSZ ignored rather than fatal); the child
// inherits both settings, this process gets its own back at once.
inline bool startRender (juce::ChildProcess& process, const juce::StringArray& arguments, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    juce::StringArray command { ORVEL_RENDER_BINARY };
    command.addArray (arguments);

    if (fileSizeLimit == RLIM_INFINITY)
        return process.start (command);

    const ScopedFileSizeLimit limit (fileSizeLimit);
    return limit.active && process.start (command);
}

// Runs the built orvel-render with the given arguments and waits for it.
inline RenderRun runRender (const juce::StringArray& arguments, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    juce::ChildProcess process;
    RenderRun run;

    if (! startRender (process, arguments, fileSizeLimit))
        return run;

    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

// As runRender, for a render that might never end: after the time limit the child is killed
// and the exit code stays -1. The output must fit the pipe (some kilobytes), as it is read
// only once the child has ended.
inline RenderRun runRenderWithin (int milliseconds, const juce::StringArray& arguments, rlim_t fileSizeLimit = RLIM_INFINITY)
{
    juce::ChildProcess process;
    RenderRun run;

    if (! startRender (process, arguments, fileSizeLimit))
        return run;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    auto running = true;

    // isRunning() once more after the end would overwrite the exit code with 0.
    while ((running = process.isRunning()) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    if (running)
    {
        process.kill();
        process.waitForProcessToFinish (10000);
        run.output = "(killed after " + juce::String (milliseconds) + " ms)";
        return run;
    }

    run.output = process.readAllProcessOutput();
    run.exitCode = (int) process.getExitCode();
    return run;
}

// WAV files hold 32-bit floats and FLAC files 24-bit integers: orvel-render's defaults.
inline void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    std::unique_ptr<juce::AudioFormat> format;

    if (file.hasFileExtension (".flac"))
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    const auto bits = file.hasFileExtension (".flac") ? 24 : 32;
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// A sweep with a little noise: every sample differs from its neighbours.
inline juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples)
{
    juce::AudioBuffer<float> audio (numChannels, numSamples);
    juce::Random random (17);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            audio.setSample (c, i, 0.5f * std::sin ((float) i * (0.01f + 0.0005f * (float) c) + 0.00001f * (float) (i * i) / 100.0f) + 0.05f * (random.nextFloat() - 0.5f));

    return audio;
}

// A fresh folder per test, so tests can run in parallel processes.
class RenderFolder : public testing::Test
{
protected:
    // The processor may read or write per-user files: the test and every orvel-render it
    // starts get a home folder of their own.
    void SetUp() override
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (home.createDirectory());
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        home.deleteRecursively();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::StringArray fileNames() const
    {
        juce::StringArray names;

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        names.sort (false);
        return names;
    }

    // A unique name: parallel test processes would race for the same "next free" name.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvel-render-test-" + juce::Uuid().toString()) };
    juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvel-render-home-" + juce::Uuid().toString()) };
};
} // namespace quillfern::test
