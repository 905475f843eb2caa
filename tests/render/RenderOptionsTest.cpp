#include "RenderFixture.h"

#include <cmath>

namespace
{
using namespace quillfern::test;

juce::String presetText (const juce::String& parameters)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Quillfern product=\"Orvel v3\" version=\"3.0.0\"><Parameters>"
         + parameters + "</Parameters></Quillfern>\n";
}

bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples() || a.getNumSamples() == 0)
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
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
    const struct { const char* typed; const char* plain; const char* context = ""; } cases[] {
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
        EXPECT_TRUE (sameAudio (typed, renderWith (with (c.plain))));
        EXPECT_FALSE (sameAudio (typed, defaults)) << "the setting changed nothing";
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
    ASSERT_FALSE (sameAudio (byPathDeep, byPathWide));

    const struct { const char* name; const juce::AudioBuffer<float>& expected; } cases[] {
        { "Deep", byPathDeep }, { "Deep.qf", byPathDeep }, { "Wide One", byPathWide }, { "Wide One.qf", byPathWide },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (sameAudio (renderWith ({ "--preset", c.name }), c.expected)) << c.name;

    const auto missing = runRender ({ "--preset", "Nowhere", file ("in.wav").getFullPathName(), file ("x.wav").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 1);
    EXPECT_TRUE (missing.output.startsWith ("orvel-render: preset file not found")) << missing.output;
    EXPECT_FALSE (file ("x.wav").exists());
}

TEST_F (RenderOptions, versionAndParameterListWithUnits)
{
    const auto version = runRender ({ "--version" });
    EXPECT_EQ (version.exitCode, 0);
    EXPECT_EQ (version.output, "Orvel v3 3.0.0\n");

    const auto list = runRender ({ "--list-parameters" });
    EXPECT_EQ (list.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (list.output.trimEnd());

    const auto lineFor = [&lines] (const juce::String& id)
    {
        for (const auto& line : lines)
            if (line.upToFirstOccurrenceOf (" ", false, false) == id)
                return line.fromFirstOccurrenceOf (" ", false, false).trim();

        return juce::String ("(missing)");
    };

    const struct { const char* id; const char* description; } expected[] {
        { "Speed", "0.1 to 10 Hz, default 1 Hz" },
        { "Intensity", "0 to 100 %, default 100 %" },
        { "PitchDepth", "-100 to 100 %, default 0 %" },
        { "PanSource", "0 to 2, default 0 (X, Y, Z)" },
        { "Seed", "0 to 999, default 0" },
        { "Mix", "0 to 100 %, default 100 %" },
        { "Output", "-24 to 12 dB, default 0 dB" },
    };

    EXPECT_EQ (lines.size(), 18);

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

// An integer output that clips says so on standard error, with the count and the peak the
// float render shows; the render still succeeds. Float output and a lowered Output do not warn.
TEST_F (RenderOptions, clippedIntegerOutputIsReported)
{
    const auto floatRender = [&] (const juce::StringArray& options)
    {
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

    const struct { const char* output; const char* options; bool warns; const char* bits; } cases[] {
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
                                         + juce::String (loud.samples) + " samples (peak +")) << message;
        const auto peakDb = message.fromFirstOccurrenceOf ("(peak ", false, false).upToFirstOccurrenceOf (" dBFS", false, false);
        EXPECT_NEAR (peakDb.getDoubleValue(), expectedDb, 0.01) << message;
        EXPECT_TRUE (message.contains ("lower Output by " + juce::String (std::ceil (expectedDb * 10.0) / 10.0, 1) + " dB")) << message;
    }
}
} // namespace
