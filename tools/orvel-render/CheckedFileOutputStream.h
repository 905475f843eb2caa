#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quillfern
{
// A file stream that remembers the first write, seek or flush that failed.
// juce::FileOutputStream reports failures only through return values and a status
// that the audio format writers never look at (they even write their header from
// their destructor), so a full disk would otherwise pass for success.
class CheckedFileOutputStream : public juce::OutputStream
{
public:
    // Creates the file; it must not exist yet.
    explicit CheckedFileOutputStream (const juce::File& file);
    ~CheckedFileOutputStream() override;

    bool openedOk() const;

    // Writes out what is still buffered, syncs it to the disk, closes the file and
    // checks that its length is what was written. Returns an empty string when every
    // byte arrived, otherwise the reason for the first failure.
    juce::String close();

    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;
    void flush() override;
    bool write (const void* data, size_t numBytes) override;

private:
    bool check (bool succeeded, const char* what);
    void startWriteBack();

    // Writes this large or larger go straight to the file; the system's cost per write is
    // small beside the copying only from some tens of kilobytes on.
    static constexpr size_t bufferSize = 1 << 18;

    juce::File file;
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::int64 length = 0; // the furthest position written, buffered or not
    juce::String error;
    int writeBackHandle = -1;     // a second handle on the file, to start its write-back early
    juce::int64 writeBackEnd = 0; // how far write-back has been started
};
} // namespace quillfern
