#include "RenderFixture.h"

#include "tests/common/PermissionBits.h"

#include <sys/stat.h>

namespace
{
using namespace orvel::test;

class RenderErrors : public RenderFolder
{
protected:
    void SetUp() override
    {
        RenderFolder::SetUp();
        writeAudio (file ("in.wav"), makeSignal (2, 2000), 44100.0);
        writeAudio (file ("three.wav"), makeSignal (3, 500), 44100.0);
        file ("text.wav").replaceWithText ("this is not audio");
        file ("other.qf").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<Quillfern product=\"Another Effect\" version=\"1.0.0\"><Parameters/></Quillfern>\n");
        file ("broken.qf").replaceWithText ("not xml at all");
    }
};

TEST_F (RenderErrors, eachFailureGivesOneLineAndNoOutputFile)
{
    const struct { const char* arguments; const char* message; } cases[] {
        { "missing.wav out.wav",                          "input file not found" },
        { "text.wav out.wav",                             "cannot read the audio format" },
        { "three.wav out.wav",                            "must be mono or stereo" },
        { "--set Loudness=3 in.wav out.wav",              "unknown parameter \"Loudness\"" },
        { "--set PitchDepth=150 in.wav out.wav",          "value out of range -100 to 100: PitchDepth=150" },
        { "--set Speed=0.05 in.wav out.wav",              "value out of range 0.1 to 10: Speed=0.05" },
        { "--set PanSource=3 in.wav out.wav",             "value out of range 0 to 2: PanSource=3" },
        { "--set PanSource=W in.wav out.wav",             "not a choice of PanSource" },
        { "--set Intensity=loud in.wav out.wav",          "not a number: Intensity=loud" },
        { "--set Intensity in.wav out.wav",               "--set needs ID=VALUE" },
        { "--preset missing.qf in.wav out.wav",           "preset file not found" },
        { "--preset other.qf in.wav out.wav",             "not an Orvel v3 preset" },
        { "--preset broken.qf in.wav out.wav",            "not XML" },
        { "--block-size 0 in.wav out.wav",                "--block-size needs a whole number" },
        { "--tail -1 in.wav out.wav",                     "--tail needs a number of seconds" },
        { "--bits 32 in.wav out.flac",                    "FLAC output cannot have 32 bits" },
        { "in.wav out.mp3",                               "the output must be a .wav or .flac file" },
        { "in.wav",                                       "expected an input and an output file" },
        { "--loud in.wav out.wav",                        "unknown option --loud" },
        { "in.wav nowhere/out.wav",                       "cannot write beside the output file" },
    };

    const auto before = fileNames();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments);
        juce::StringArray arguments;
        arguments.addTokens (c.arguments, " ", "");
        arguments = [&]
        {
            juce::StringArray absolute;

            for (const auto& a : arguments)
                absolute.add (a.containsChar ('.') && ! a.startsWith ("-") && ! a.containsChar ('=') ? file (a).getFullPathName() : a);

            return absolute;
        }();

        const auto run = runRender (arguments);
        const auto output = run.output.trimEnd();

        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (output.startsWith ("orvel-render: ")) << output;
        EXPECT_TRUE (output.contains (c.message)) << output;
        EXPECT_FALSE (output.containsChar ('\n')) << output;
        EXPECT_EQ (fileNames(), before) << "an output or temporary file was left behind";
    }
}

// The renderer reads a preset exactly as the plug-in does: nothing the plug-in refuses
// is applied, nothing blocks, and each refusal says why in one line.
TEST_F (RenderErrors, hostilePresetFilesAreRefusedWithTheReason)
{
    const auto preset = [] (const juce::String& prolog, const juce::String& params)
    {
        return prolog + "<Quillfern product=\"Orvel v3\"><Parameters>" + params + "</Parameters></Quillfern>";
    };
    const auto speed = juce::String ("<PARAM id=\"Speed\" value=\"4\"/>");

    const struct { const char* name; juce::String text; const char* message; } cases[] {
        { "deep.qf",      preset ({}, juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000)),"cannot read preset file (not XML)" },
        { "entity.qf",    preset ("<!DOCTYPE Quillfern [ <!ENTITY v \"4\"> ]>", "<PARAM id=\"Speed\" value=\"&v;\"/>"), "cannot read preset file (not XML)" },
        { "repeated.qf",  preset ({}, "<PARAM id=\"Speed\" value=\"4\" value=\"5\"/>"),                            "cannot read preset file (not XML)" },
        { "external.qf",  preset ("<!DOCTYPE Quillfern [ <!ENTITY % p SYSTEM \"other.qf\"> %p; ]>", speed),         "cannot read preset file (not XML)" },
        { "zero.qf",      preset ("<!DOCTYPE Quillfern SYSTEM \"/dev/zero\">", "<PARAM id=\"Speed\" value=\"&z;\"/>"), "cannot read preset file (not XML)" },
        { "hang.qf",      "<Quillfern product=\"Orvel v3\">&<Parameters><?x?>o;</Parameters></Quillfern>",          "cannot read preset file (not XML)" },
        { "pipe.qf",      {},                                                                                      "cannot read preset file (not a regular file)" },
        { "device.qf",    {},                                                                                      "cannot read preset file (not a regular file)" },
        { "locked.qf",    preset ({}, speed),                                                                      "cannot read preset file (no read permission)" },
    };

    for (const auto& c : cases)
        if (c.text.isNotEmpty())
            ASSERT_TRUE (file (c.name).replaceWithText (c.text));

    ASSERT_EQ (mkfifo (file ("pipe.qf").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file ("device.qf"), false));
    ASSERT_EQ (chmod (file ("locked.qf").getFullPathName().toRawUTF8(), 0), 0);
    const auto before = fileNames();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        RenderRun run;
        // As a user bound by the file's permission bits, even when the test runs as root.
        orvel::test::withChildProcessesBoundByPermissionBits ([&]
        {
            run = runRender ({ "--preset", file (c.name).getFullPathName(), file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName() });
        });
        const auto output = run.output.trimEnd();

        EXPECT_NE (run.exitCode, 0);
        EXPECT_EQ (output, "orvel-render: " + juce::String (c.message) + ": " + file (c.name).getFullPathName());
        EXPECT_EQ (fileNames(), before) << "an output or temporary file was left behind";
    }
}

TEST_F (RenderErrors, aFailedRenderLeavesAnExistingOutputUntouched)
{
    const auto target = file ("out.wav");
    target.replaceWithText ("an earlier render");

    const auto run = runRender ({ "--set", "PitchDepth=101", file ("in.wav").getFullPathName(), target.getFullPathName() });

    EXPECT_NE (run.exitCode, 0);
    EXPECT_EQ (target.loadFileAsString(), "an earlier render");
    EXPECT_EQ (fileNames(), (juce::StringArray { "broken.qf", "in.wav", "other.qf", "out.wav", "text.wav", "three.wav" }));
}

TEST_F (RenderErrors, successReplacesTheOutputAndPrintsNothingWithoutATerminal)
{
    const auto target = file ("out.wav");
    target.replaceWithText ("an earlier render");

    const auto run = runRender ({ "--tail", "0.01", file ("in.wav").getFullPathName(), target.getFullPathName() });

    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "") << "the progress bar is for terminals only";

    double sampleRate = 0.0;
    const auto rendered = readAudio (target, &sampleRate);
    EXPECT_EQ (rendered.getNumChannels(), 2);
    EXPECT_EQ (rendered.getNumSamples(), 2000 + 441);
    EXPECT_EQ (sampleRate, 44100.0);
    EXPECT_EQ (fileNames(), (juce::StringArray { "broken.qf", "in.wav", "other.qf", "out.wav", "text.wav", "three.wav" }));
}
} // namespace
