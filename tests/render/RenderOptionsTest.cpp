#include "RenderFixture.h"

#include "processor/ParameterTable.h"
#include "support/TestSignals.h"

#include <cmath>
#include <map>

namespace
{
using namespace quillfern::test;

juce::String presetText (const juce::String& parameters)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quillfern product=\"Orvel v3\" version=\"" ORVEL_VERSION_STRING "\"><Parameters>"
        + parameters + "</Parameters></Quillfern>\n";
}

class RenderOptions : public RenderFolder
{
protected:
    void SetUp() override
    {
        RenderFolder::SetUp();
        writeAudio (file ("in.wav"), makeSignal (2, 3000), 44100.0);

        // A -0.5 dBFS tone: the default pan's cross-feed takes its sum above full scale.
        auto loud = makeSignal (2, 88200);
        loud.applyGain (0.944f / loud.getMagnitude (0, loud.getNumSamples()));
        writeAudio (file ("loud.wav"), loud, 44100.0);
    }

    // Renders in.wav with the given options into a 32-bit float WAV and reads it back.
    juce::AudioBuffer<float> renderWith (const juce::StringArray& options, const char* name = "out.wav")
    {
        auto arguments = options;
        arguments.add (file ("in.wav").getFullPathName());
        arguments.add (file (name).getFullPathName());
        const auto run = runRender (arguments);
        EXPECT_EQ (run.exitCode, 0) << options.joinIntoString (" ") << ": " << run.output;
        return readAudio (file (name));
    }
};

// --set takes a value as its text shows it, as the editor's typed entry does: with or without
// the unit, with or without the space. Each form renders exactly as the bare number.
TEST_F (RenderOptions, setTakesValuesWithTheirUnits)
{
    const struct
    {
        const char* typed;
        const char* plain;
        const char* context = "";
    } cases[] {
        { "PitchDepth=50%", "PitchDepth=50" },
        { "PitchDepth=+50.0 %", "PitchDepth=50" },
        { "FilterDepth=-20 %", "FilterDepth=-20" },
        { "Speed=2.5 Hz", "Speed=2.5" },
        { "Speed=2,5hz", "Speed=2.5" },
        { "Mix=40 %", "Mix=40" },
        { "Output=-6 dB", "Output=-6" },
        { "Output=+3.0dB", "Output=3" },
        { "Rate=1/8 dotted", "Rate=15", "--set Sync=On --tempo 120" },
        { "Seed=417", "Seed=417.0" },
    };

    const auto defaults = renderWith ({});

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        juce::StringArray context;
        context.addTokens (c.context, " ", "");
        context.removeEmptyStrings();
        const auto with = [&context] (const char* setting) { auto options = context; options.addArray ({ "--set", setting }); return options; };

        const auto typed = renderWith (with (c.typed));
        EXPECT_TRUE (sameSamples (typed, renderWith (with (c.plain))));
        EXPECT_FALSE (sameSamples (typed, defaults)) << "the setting changed nothing";
    }

    const auto run = runRender ({ "--set", "Output=-6 Hz", file ("in.wav").getFullPathName(), file ("x.wav").getFullPathName() });
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_TRUE (run.output.contains ("not a number: Output=-6 Hz")) << run.output;
}

// A bare name finds the preset in the Factory folder, then the User folder; a path is a file.
TEST_F (RenderOptions, presetByNameSearchesFactoryThenUser)
{
    const auto presets = home.getChildFile (".local/share/Quillfern/Orvel v3/Presets");
    const auto factory = presets.getChildFile ("Factory");
    const auto user = presets.getChildFile ("User");
    ASSERT_TRUE (factory.createDirectory());
    ASSERT_TRUE (user.createDirectory());

    const auto deep = presetText ("<PARAM id=\"PitchDepth\" value=\"80.0\"/>");
    const auto wide = presetText ("<PARAM id=\"PanDepth\" value=\"-100.0\"/>");
    factory.getChildFile ("Deep.qf").replaceWithText (deep);
    user.getChildFile ("Wide One.qf").replaceWithText (wide);
    user.getChildFile ("Deep.qf").replaceWithText (wide); // the factory's of the same name comes first
    file ("deep-copy.qf").replaceWithText (deep);
    file ("wide-copy.qf").replaceWithText (wide);

    const auto byPathDeep = renderWith ({ "--preset", file ("deep-copy.qf").getFullPathName() }, "deep.wav");
    const auto byPathWide = renderWith ({ "--preset", file ("wide-copy.qf").getFullPathName() }, "wide.wav");
    ASSERT_FALSE (sameSamples (byPathDeep, byPathWide));

    const struct
    {
        const char* name;
        const juce::AudioBuffer<float>& expected;
    } cases[] {
        { "Deep", byPathDeep },
        { "Deep.qf", byPathDeep },
        { "Wide One", byPathWide },
        { "Wide One.qf", byPathWide },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (sameSamples (renderWith ({ "--preset", c.name }), c.expected)) << c.name;

    const auto missing = runRender ({ "--preset", "Nowhere", file ("in.wav").getFullPathName(), file ("x.wav").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_EQ (missing.output.trimEnd(), "orvel-render: preset not found: Nowhere (searched the current folder, " + factory.getFullPathName() + ", " + user.getFullPathName() + " and the built-in factory bank)");
    EXPECT_FALSE (file ("x.wav").exists());
}

// With no preset files installed (the plug-in alone, on Windows) a factory preset's name
// still finds it, as the plug-in lists the bank it carries; an installed file comes first.
TEST_F (RenderOptions, presetByNameFallsBackToTheBuiltInBank)
{
    const auto shipped = juce::File (ORVEL_FACTORY_PRESETS).getChildFile ("Jet Flanger.qf");
    ASSERT_TRUE (shipped.existsAsFile());
    const auto fromFile = renderWith ({ "--preset", shipped.getFullPathName() }, "file.wav");
    ASSERT_FALSE (sameSamples (fromFile, renderWith ({}, "defaults.wav")));

    for (const auto* name : { "Jet Flanger", "Jet Flanger.qf", "jet flanger" })
        EXPECT_TRUE (sameSamples (renderWith ({ "--preset", name }), fromFile)) << name;

    const auto factory = home.getChildFile (".local/share/Quillfern/Orvel v3/Presets/Factory");
    ASSERT_TRUE (factory.createDirectory());
    factory.getChildFile ("Jet Flanger.qf").replaceWithText (presetText ("<PARAM id=\"PitchDepth\" value=\"80.0\"/>"));
    file ("deep.qf").replaceWithText (presetText ("<PARAM id=\"PitchDepth\" value=\"80.0\"/>"));
    EXPECT_TRUE (sameSamples (renderWith ({ "--preset", "Jet Flanger" }), renderWith ({ "--preset", file ("deep.qf").getFullPathName() }, "deep.wav")));
}

TEST_F (RenderOptions, versionAndParameterListWithUnits)
{
    const auto version = runRender ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.output, "Orvel v3 " ORVEL_VERSION_STRING "\n");

    const auto list = runRender ({ "--list-parameters" });
    EXPECT_EQ (list.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (list.output.trimEnd());

    const auto lineFor = [&lines] (const juce::String& id) {
        for (const auto& line : lines)
            if (line.upToFirstOccurrenceOf (" ", false, false) == id)
                return line.fromFirstOccurrenceOf (" ", false, false).trim();

        return juce::String ("(missing)");
    };

    const struct
    {
        const char* id;
        const char* description;
    } expected[] {
        { "Speed", "0.1 to 10 Hz, default 1 Hz" },
        { "Intensity", "0 to 100 %, default 100 %" },
        { "PitchDepth", "-100 to 100 %, default 0 %" },
        { "PanSource", "0 to 2, default 0 (X, Y, Z)" },
        { "Seed", "0 to 999, default 0" },
        { "Mix", "0 to 100 %, default 100 %" },
        { "Output", "-24 to 12 dB, default 0 dB" },
    };

    EXPECT_EQ (lines.size(), quillfern::numParameters);

    for (const auto& e : expected)
        EXPECT_EQ (lineFor (e.id), e.description) << e.id;
}

struct ClipCount
{
    juce::int64 samples = 0;
    float peak = 0.0f;
};

ClipCount countBeyondFullScale (const juce::AudioBuffer<float>& audio)
{
    ClipCount count;

    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto magnitude = std::abs (audio.getSample (c, i));
            count.peak = std::max (count.peak, magnitude);
            count.samples += magnitude > 1.0f ? 1 : 0;
        }

    return count;
}

// Runs a program, e.g. sox; false when it could not be started.
bool runTool (const juce::StringArray& command, juce::String& output)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return false;

    output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    return process.getExitCode() == 0;
}

// A float WAV has the 18-byte "fmt " chunk and the "fact" chunk its format asks for (JUCE's
// writer leaves both out, and sox warns), with the audio where JUCE put it, bit for bit.
TEST_F (RenderOptions, floatWavCarriesTheHeaderItsFormatAsks)
{
    writeAudio (file ("mono.wav"), makeSignal (1, 3000), 48000.0);

    for (const auto* input : { "in.wav", "mono.wav" })
    {
        SCOPED_TRACE (input);
        const auto output = file ("out.wav");
        ASSERT_EQ (runRender ({ "--tail", "0.01", file (input).getFullPathName(), output.getFullPathName() }).exitCode, 0);

        double sampleRate = 0.0;
        const auto audio = readAudio (output, &sampleRate);
        const auto channels = audio.getNumChannels();
        const auto frames = audio.getNumSamples();
        ASSERT_EQ (frames, 3000 + (int) std::lround (0.01 * sampleRate));

        juce::MemoryBlock bytes;
        ASSERT_TRUE (output.loadFileAsData (bytes));
        juce::MemoryInputStream in (bytes, false);
        const auto readId = [&in] { char id[5] {}; in.read (id, 4); return juce::String (id); };

        ASSERT_EQ (readId(), "RIFF");
        EXPECT_EQ (in.readInt(), (int) bytes.getSize() - 8);
        ASSERT_EQ (readId(), "WAVE");
        std::map<juce::String, juce::MemoryBlock> chunks;
        juce::StringArray order;

        while (! in.isExhausted())
        {
            const auto id = readId();
            const auto size = in.readInt();
            ASSERT_LE ((juce::int64) size, in.getNumBytesRemaining()) << id;
            order.add (id);

            if (id == "data")
            {
                EXPECT_EQ (in.getPosition(), 104) << "the audio moved";
                EXPECT_EQ (size, frames * channels * 4);
            }

            in.readIntoMemoryBlock (chunks[id], size);
        }

        EXPECT_EQ (order, (juce::StringArray { "JUNK", "fmt ", "fact", "data" }));
        const auto& fmt = chunks["fmt "];
        ASSERT_EQ (fmt.getSize(), (size_t) 18);
        juce::MemoryInputStream format (fmt, false);
        EXPECT_EQ (format.readShort(), 3); // IEEE float
        EXPECT_EQ (format.readShort(), channels);
        EXPECT_EQ (format.readInt(), (int) sampleRate);
        EXPECT_EQ (format.readInt(), (int) sampleRate * channels * 4);
        EXPECT_EQ (format.readShort(), channels * 4);
        EXPECT_EQ (format.readShort(), 32);
        EXPECT_EQ (format.readShort(), 0); // no extension
        ASSERT_EQ (chunks["fact"].getSize(), (size_t) 4);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunks["fact"].getData()), (juce::uint32) frames);

        // The stored samples are those JUCE reads, and those a strict reader reads, without a word.
        const auto& data = chunks["data"];
        auto sameBits = true;

        for (int i = 0; i < frames && sameBits; ++i)
            for (int c = 0; c < channels; ++c)
                sameBits = sameBits && std::memcmp (static_cast<const char*> (data.getData()) + (i * channels + c) * 4, audio.getReadPointer (c, i), 4) == 0;

        EXPECT_TRUE (sameBits);

        juce::String soxOutput;
        ASSERT_TRUE (runTool ({ "soxi", output.getFullPathName() }, soxOutput)) << "soxi (from sox, which scripts/setup.sh installs) failed: " << soxOutput;
        EXPECT_FALSE (soxOutput.containsIgnoreCase ("warn")) << soxOutput;
        EXPECT_TRUE (soxOutput.contains ("32-bit Floating Point PCM")) << soxOutput;

        const auto raw = file ("out.f32");
        ASSERT_TRUE (runTool ({ "sox", "-V1", output.getFullPathName(), "-t", "f32", raw.getFullPathName() }, soxOutput)) << soxOutput;
        EXPECT_EQ (soxOutput, "");
        // sox holds samples as 32-bit integers: the same samples to within a float's step.
        juce::MemoryBlock rawBytes;
        ASSERT_TRUE (raw.loadFileAsData (rawBytes));
        ASSERT_EQ (rawBytes.getSize(), data.getSize());
        auto largestDifference = 0.0f;

        for (size_t i = 0; i < data.getSize() / 4; ++i)
        {
            float ours = 0.0f, sox = 0.0f;
            std::memcpy (&ours, static_cast<const char*> (data.getData()) + 4 * i, 4);
            std::memcpy (&sox, static_cast<const char*> (rawBytes.getData()) + 4 * i, 4);
            largestDifference = std::max (largestDifference, std::abs (ours - sox));
        }

        EXPECT_LT (largestDifference, 1.0e-7f) << "sox reads other samples";
    }
}

// An integer output that clips says so on standard error, with the count and the peak the
// float render shows; the render still succeeds. Float output and a lowered Output do not warn.
TEST_F (RenderOptions, clippedIntegerOutputIsReported)
{
    const auto floatRender = [&] (const juce::StringArray& options) {
        auto arguments = options;
        arguments.addArray ({ file ("loud.wav").getFullPathName(), file ("float.wav").getFullPathName() });
        const auto run = runRender (arguments);
        EXPECT_EQ (run.output, "") << "a float output holds every sample";
        return countBeyondFullScale (readAudio (file ("float.wav")));
    };

    const auto loud = floatRender ({});
    ASSERT_GT (loud.samples, 100);
    ASSERT_GT (loud.peak, 1.2f);
    EXPECT_EQ (floatRender ({ "--set", "Output=-6" }).samples, 0);

    const struct
    {
        const char* output;
        const char* options;
        bool warns;
        const char* bits;
    } cases[] {
        { "out16.wav", "--bits 16", true, "16" },
        { "out24.wav", "--bits 24", true, "24" },
        { "out.flac", "", true, "24" },
        { "out16.flac", "--bits 16", true, "16" },
        { "out32.wav", "", false, "" },
        { "quiet16.wav", "--bits 16 --set Output=-6", false, "" },
    };

    const auto expectedDb = 20.0 * std::log10 ((double) loud.peak);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.output);
        juce::StringArray arguments;
        arguments.addTokens (c.options, " ", "");
        arguments.removeEmptyStrings();
        arguments.addArray ({ file ("loud.wav").getFullPathName(), file (c.output).getFullPathName() });
        const auto run = runRender (arguments);

        EXPECT_EQ (run.exitCode, 0);
        EXPECT_TRUE (file (c.output).existsAsFile());

        if (! c.warns)
        {
            EXPECT_EQ (run.output, "");
            continue;
        }

        const auto message = run.output.trimEnd();
        EXPECT_FALSE (message.containsChar ('\n')) << message;
        EXPECT_TRUE (message.startsWith ("orvel-render: warning: the " + juce::String (c.bits) + "-bit output clipped "
                                         + juce::String (loud.samples) + " samples (peak +"))
            << message;
        const auto peakDb = message.fromFirstOccurrenceOf ("(peak ", false, false).upToFirstOccurrenceOf (" dBFS", false, false);
        EXPECT_NEAR (peakDb.getDoubleValue(), expectedDb, 0.01) << message;
        EXPECT_TRUE (message.contains ("lower Output by " + juce::String (std::ceil (expectedDb * 10.0) / 10.0, 1) + " dB")) << message;
    }
}
} // namespace
