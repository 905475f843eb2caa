#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "support/TestSignals.h"

#ifndef NOMINMAX
    #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <functional>

// orvel-render.exe started as a Windows program starts it (CreateProcessW), with the names
// Windows users give their files and the other names Windows has for the same file.
namespace
{
struct RenderRun
{
    int exitCode = -1;
    juce::String output;
};

RenderRun runRender (const juce::StringArray& arguments)
{
    juce::StringArray command { ORVEL_RENDER_BINARY };
    command.addArray (arguments);
    juce::ChildProcess process;
    RenderRun run;

    if (! process.start (command))
        return run;

    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    return run;
}

void writeWav (const juce::File& file, int numSamples)
{
    const auto audio = quillfern::test::makeNoise (2, numSamples, 3);
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr) << file.getFullPathName();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 44100.0, 2, 24, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, numSamples));
}

juce::int64 lengthOfWav (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr ? reader->lengthInSamples : -1;
}

juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// The 8.3 name Windows gives a long name, or an empty string where the volume keeps none.
juce::String shortNameOf (const juce::File& file)
{
    wchar_t buffer[MAX_PATH] {};
    const auto length = GetShortPathNameW (file.getFullPathName().toWideCharPointer(), buffer, MAX_PATH);
    return length > 0 && length < MAX_PATH ? juce::String (buffer) : juce::String();
}

// Under Wine the whole Unix file system is also drive Z:, so every file has a Z: name too.
juce::String wineDriveZNameOf (const juce::File& file)
{
    using GetUnixName = char*(__cdecl*) (const wchar_t*);
    auto* kernel = GetModuleHandleW (L"kernel32.dll");
    auto* getUnixName = kernel != nullptr ? reinterpret_cast<GetUnixName> (reinterpret_cast<void*> (GetProcAddress (kernel, "wine_get_unix_file_name")))
                                          : nullptr;

    if (getUnixName == nullptr)
        return {};

    auto* unixName = getUnixName (file.getFullPathName().toWideCharPointer());

    if (unixName == nullptr)
        return {};

    // The prefix's drive C: is the link dosdevices/c: to its folder drive_c, a name Windows
    // cannot spell.
    const auto name = "Z:" + juce::String (juce::CharPointer_UTF8 (unixName)).replace ("/dosdevices/c:/", "/drive_c/").replaceCharacter ('/', '\\');
    HeapFree (GetProcessHeap(), 0, unixName);
    return name;
}

class WindowsRender : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (folder.createDirectory()) << folder.getFullPathName(); }
    void TearDown() override { folder.deleteRecursively(); }

    // What the folder holds, sorted, one name after the other.
    juce::String fileNames() const
    {
        juce::StringArray names;

        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());

        names.sort (true);
        return names.joinIntoString (" | ");
    }

    // A long name with spaces, so that its 8.3 name differs from it.
    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("orvel render take folder " + juce::Uuid().toString()) };
};

// Each name is tried on fresh files: an accepted one would have replaced the input.
TEST_F (WindowsRender, outputIsRefusedUnderEveryOtherNameOfTheInputOrThePreset)
{
    const auto input = folder.getChildFile ("take two.wav");
    const auto preset = folder.getChildFile ("drift preset.wav"); // a preset file may carry any name
    const auto inputLink = folder.getChildFile ("take two link.wav");
    const auto presetLink = folder.getChildFile ("drift link.wav");

    const auto hardLink = [] (const juce::File& link, const juce::File& target) {
        return CreateHardLinkW (link.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(), nullptr) != 0
            ? link.getFullPathName()
            : juce::String();
    };

    const auto prefixed = [] (const juce::File& f) { return "\\\\?\\" + f.getFullPathName(); };
    const auto upperCase = [] (const juce::File& f) { return f.getFullPathName().toUpperCase(); };

    const struct
    {
        const char* how;
        std::function<juce::String (const juce::File&)> inputName, presetName;
    } aliases[] {
        { "8.3 name", shortNameOf, shortNameOf },
        { "\\\\?\\ prefix", prefixed, prefixed },
        { "hard link", [&] (const juce::File& f) { return hardLink (inputLink, f); }, [&] (const juce::File& f) { return hardLink (presetLink, f); } },
        { "other case", upperCase, upperCase },
        { "Wine's drive Z:", wineDriveZNameOf, wineDriveZNameOf },
    };

    for (const auto& alias : aliases)
    {
        SCOPED_TRACE (alias.how);

        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            ASSERT_TRUE (f.deleteFile());

        writeWav (input, 2000);
        ASSERT_TRUE (juce::File (ORVEL_FACTORY_PRESETS).getChildFile ("Gentle Motion.qf").copyFileTo (preset));
        const auto inputBefore = contentsOf (input);
        const auto presetBefore = contentsOf (preset);
        const auto inputName = alias.inputName (input);
        const auto presetName = alias.presetName (preset);

        // Only Wine has a drive Z: for every file.
        if (inputName.isEmpty() && juce::String (alias.how).startsWith ("Wine"))
            continue;

        ASSERT_TRUE (inputName.isNotEmpty() && presetName.isNotEmpty());
        ASSERT_NE (inputName, input.getFullPathName());

        auto run = runRender ({ input.getFullPathName(), inputName });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("the output is the input file")) << run.output;

        run = runRender ({ "--preset", preset.getFullPathName(), input.getFullPathName(), presetName });
        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("the output is the preset file")) << run.output;

        EXPECT_TRUE (contentsOf (input) == inputBefore) << "the input was overwritten";
        EXPECT_TRUE (contentsOf (preset) == presetBefore) << "the preset was overwritten";
        EXPECT_TRUE (input.existsAsFile() && preset.existsAsFile()) << fileNames();
    }
}

TEST_F (WindowsRender, namesOutsideTheAnsiCodePageReachTheRenderer)
{
    const auto input = folder.getChildFile (juce::CharPointer_UTF8 ("\xe5\xa4\x95\xe6\x9a\xae\xe3\x82\x8c \xe3\x83\x86\xe3\x82\xa4\xe3\x82\xaf.wav"));             // 夕暮れ テイク.wav
    const auto preset = folder.getChildFile (juce::CharPointer_UTF8 ("\xe5\xa4\x95\xe6\x9a\xae\xe3\x82\x8c \xe3\x83\x89\xe3\x83\xaa\xe3\x83\x95\xe3\x83\x88.qf")); // 夕暮れ ドリフト.qf
    const auto output = folder.getChildFile (juce::CharPointer_UTF8 ("caf\xc3\xa9 \xd0\xb4\xd1\x83\xd0\xb1\xd0\xbb\xd1\x8c.wav"));                                 // café дубль.wav
    writeWav (input, 3000);
    ASSERT_TRUE (juce::File (ORVEL_FACTORY_PRESETS).getChildFile ("Gentle Motion.qf").copyFileTo (preset));

    const auto run = runRender ({ "--preset", preset.getFullPathName(), input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (lengthOfWav (output), 3000);

    // A name that is not there is named as it was given.
    const auto missing = folder.getChildFile (juce::CharPointer_UTF8 ("\xe6\x9c\x9d\xe3\x81\xae\xe3\x83\x86\xe3\x82\xa4\xe3\x82\xaf.wav")); // 朝のテイク.wav
    const auto refused = runRender ({ missing.getFullPathName(), output.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 1);
    EXPECT_TRUE (refused.output.contains ("input file not found: " + missing.getFullPathName())) << refused.output;
}

// Another program keeps the file open (without letting others delete it, as players and
// editors open audio) or the user made it read-only: the render says why, the old file stays
// and nothing is left beside it.
TEST_F (WindowsRender, anOutputThatCannotBeReplacedStaysWithAReasonAndNoTemporary)
{
    const auto input = folder.getChildFile ("take.wav");
    writeWav (input, 2000);
    const auto output = folder.getChildFile ("take rendered.wav");
    const auto* const oldText = "an earlier render";

    struct Case
    {
        const char* how;
        juce::StringArray reasons; // any one of them: Windows and Wine answer a held file differently
    };

    const Case cases[] {
        { "held open", { "in use by another program", "access denied" } },
        { "read-only", { "the file is read-only" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        ASSERT_TRUE (output.replaceWithText (oldText));
        HANDLE held = INVALID_HANDLE_VALUE;

        if (juce::String (c.how) == "held open")
        {
            held = CreateFileW (output.getFullPathName().toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE (held, INVALID_HANDLE_VALUE);
        }
        else
        {
            ASSERT_NE (SetFileAttributesW (output.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_READONLY), 0);
        }

        const auto run = runRender ({ input.getFullPathName(), output.getFullPathName() });

        if (held != INVALID_HANDLE_VALUE)
            CloseHandle (held);

        SetFileAttributesW (output.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);

        EXPECT_EQ (run.exitCode, 1) << run.output;
        EXPECT_TRUE (run.output.contains ("cannot replace the output file: " + output.getFullPathName())) << run.output;
        auto named = false;

        for (const auto& reason : c.reasons)
            named = named || run.output.contains ("(" + reason + ")");

        EXPECT_TRUE (named) << run.output;
        EXPECT_EQ (output.loadFileAsString(), oldText);
        EXPECT_EQ (fileNames(), "take rendered.wav | take.wav");
    }

    // Let go, the same output is replaced.
    const auto run = runRender ({ input.getFullPathName(), output.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (lengthOfWav (output), 2000);
    EXPECT_EQ (fileNames(), "take rendered.wav | take.wav");
}
} // namespace
