#include "RenderFixture.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
using namespace quillfern::test;

// A little-endian RIFF WAV with a 16-byte "fmt " chunk whose data chunk claims claimedBytes
// and holds presentBytes of a pattern.
void writeWav (const juce::File& file, int channels, int bits, juce::uint32 claimedBytes, int presentBytes)
{
    juce::MemoryOutputStream wav;
    const auto blockAlign = channels * bits / 8;
    wav.write ("RIFF", 4);
    wav.writeInt ((int) (36 + claimedBytes));
    wav.write ("WAVEfmt ", 8);
    wav.writeInt (16);
    wav.writeShort (1); // integer PCM
    wav.writeShort ((short) channels);
    wav.writeInt (44100);
    wav.writeInt (44100 * blockAlign);
    wav.writeShort ((short) blockAlign);
    wav.writeShort ((short) bits);
    wav.write ("data", 4);
    wav.writeInt ((int) claimedBytes);

    for (int i = 0; i < presentBytes; ++i)
        wav.writeByte ((char) (i * 37));

    ASSERT_TRUE (file.replaceWithData (wav.getData(), wav.getDataSize()));
}

// A mono 16-bit RF64 file whose header claims dataBytes of audio, though it holds 64 bytes.
void writeRf64ClaimingLength (const juce::File& file, juce::int64 dataBytes)
{
    juce::MemoryOutputStream wav;
    const auto chunk = [&wav] (const char* id) { wav.write (id, 4); };
    chunk ("RF64");
    wav.writeInt (-1);
    chunk ("WAVE");
    chunk ("ds64");
    wav.writeInt (28);
    wav.writeInt64 (4 + 36 + 24 + 8 + 64); // the RIFF size: what follows it, as stored
    wav.writeInt64 (dataBytes);
    wav.writeInt64 (dataBytes / 2);
    wav.writeInt (0);
    chunk ("fmt ");
    wav.writeInt (16);
    wav.writeShort (1);
    wav.writeShort (1);
    wav.writeInt (44100);
    wav.writeInt (88200);
    wav.writeShort (2);
    wav.writeShort (16);
    chunk ("data");
    wav.writeInt (-1);
    wav.writeRepeatedByte (0, 64);
    ASSERT_TRUE (file.replaceWithData (wav.getData(), wav.getDataSize()));
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

// The first bytes of a file, or the file with some of its bytes replaced.
void writeChanged (const juce::File& from, const juce::File& to, size_t keepBytes, size_t changeAt = 0, const char* replacement = "")
{
    auto bytes = bytesOf (from);
    ASSERT_LE (keepBytes, bytes.getSize());
    bytes.setSize (keepBytes);
    bytes.copyFrom (replacement, (int) changeAt, std::strlen (replacement));
    ASSERT_TRUE (to.replaceWithData (bytes.getData(), bytes.getSize()));
}

class RenderInputs : public RenderFolder
{
protected:
    void SetUp() override
    {
        RenderFolder::SetUp();
        writeAudio (file ("in.wav"), makeSignal (2, 20000), 44100.0);
        writeAudio (file ("in.flac"), makeSignal (2, 20000), 44100.0);
        ASSERT_TRUE (file ("out.wav").replaceWithText ("an earlier render"));
    }

    // Each case's input is refused within the time limit with a one-line reason, and the
    // earlier output stays as it was. A file size limit keeps a runaway render off the disk.
    void expectRefused (const juce::String& input, const juce::String& message)
    {
        SCOPED_TRACE (input);
        const auto before = fileNames();
        const auto run = runRenderWithin (20000, { file (input).getFullPathName(), file ("out.wav").getFullPathName() }, 1 << 24);
        const auto output = run.output.trimEnd();

        EXPECT_EQ (run.exitCode, 1) << output;
        EXPECT_EQ (output, "orvel-render: " + message + ": " + file (input).getFullPathName());
        EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render");
        EXPECT_EQ (fileNames(), before) << "a temporary file was left behind";
    }
};

// Opening a pipe waits for a writer that never comes; a device never ends.
TEST_F (RenderInputs, anInputThatIsNoFileIsRefusedAtOnce)
{
    ASSERT_EQ (mkfifo (file ("pipe.wav").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file ("zero.wav"), false));
    ASSERT_TRUE (file ("folder.wav").createDirectory());

    const auto socketHandle = socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (socketHandle, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto socketPath = file ("socket.wav").getFullPathName();
    ASSERT_LT ((size_t) socketPath.getNumBytesAsUTF8(), sizeof (address.sun_path));
    std::strcpy (address.sun_path, socketPath.toRawUTF8());
    ASSERT_EQ (bind (socketHandle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);

    expectRefused ("pipe.wav", "the input is a pipe, not a file");
    expectRefused ("zero.wav", "the input is a device, not a file");
    expectRefused ("folder.wav", "the input is a folder, not a file");
    expectRefused ("socket.wav", "the input is a socket, not a file");
    close (socketHandle);
}

// JUCE's readers give silence for what a file lacks or cannot decode, and take any sample
// size: each of these rendered and exited with 0.
TEST_F (RenderInputs, aDamagedInputIsRefusedWithTheReason)
{
    const auto wavSize = (size_t) file ("in.wav").getSize();
    const auto flacSize = (size_t) file ("in.flac").getSize();
    writeChanged (file ("in.wav"), file ("header-only.wav"), 104);
    writeChanged (file ("in.wav"), file ("short.wav"), wavSize - 100); // the claim fits the size; the reads come up short
    writeChanged (file ("in.flac"), file ("short.flac"), flacSize / 2);
    writeChanged (file ("in.flac"), file ("corrupt.flac"), flacSize, flacSize / 2, "\x12\x34\x56\x78\x9a\xbc\xde\xf0");
    writeWav (file ("seven-bit.wav"), 2, 7, 2000, 2000);
    writeWav (file ("twelve-bit.wav"), 1, 12, 3000, 3000);

    const auto damaged = [] (const char* reason) { return "the input is damaged (" + juce::String (reason) + ")"; };
    expectRefused ("header-only.wav", damaged ("its header claims 20000 sample frames, more than its 104 bytes can hold"));
    expectRefused ("short.wav", damaged ("it ends before the length its header gives"));
    expectRefused ("short.flac", damaged ("corrupt FLAC: lost sync"));
    expectRefused ("corrupt.flac", damaged ("corrupt FLAC: frame crc mismatch"));
    expectRefused ("seven-bit.wav", damaged ("7-bit samples cannot be read"));
    expectRefused ("twelve-bit.wav", damaged ("12-bit samples cannot be read"));

    // The intact files still render.
    for (const auto* name : { "in.wav", "in.flac" })
    {
        const auto run = runRender ({ file (name).getFullPathName(), file ("out.wav").getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << name << ": " << run.output;
        EXPECT_EQ (readAudio (file ("out.wav")).getNumSamples(), 20000) << name;
    }
}

// A header's length is held against the file's size before anything is rendered: a reader
// that believed one of these would render until the disk was full, and then blame the disk.
TEST_F (RenderInputs, aHeaderClaimingMoreThanTheFileHoldsIsRefused)
{
    writeWav (file ("huge.wav"), 1, 8, 4000000000u, 100); // 144 bytes
    ASSERT_EQ (file ("huge.wav").getSize(), 144);
    writeRf64ClaimingLength (file ("huge-rf64.wav"), (juce::int64) 1 << 40);

    // STREAMINFO's 36-bit sample count is the low bits of bytes 21 to 25.
    auto flac = bytesOf (file ("in.flac"));
    auto* streamInfo = static_cast<juce::uint8*> (flac.getData());
    ASSERT_EQ (juce::String::fromUTF8 ((const char*) streamInfo, 4), "fLaC");
    streamInfo[21] |= 0x0f;
    std::memset (streamInfo + 22, 0xff, 4);
    ASSERT_TRUE (file ("huge.flac").replaceWithData (flac.getData(), flac.getSize()));

    const auto flacSize = juce::String (file ("huge.flac").getSize());
    expectRefused ("huge.wav", "the input is damaged (its header claims 4000000000 sample frames, more than its 144 bytes can hold)");
    expectRefused ("huge-rf64.wav", "the input is damaged (its header claims 549755813888 sample frames, more than its 144 bytes can hold)");
    // JUCE's FLAC reader keeps 32 bits of the count.
    expectRefused ("huge.flac", "the input is damaged (its header claims 4294967295 sample frames, more than its " + flacSize + " bytes can hold)");
}
} // namespace
