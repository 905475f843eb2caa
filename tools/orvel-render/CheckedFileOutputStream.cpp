#include "CheckedFileOutputStream.h"

#if JUCE_LINUX
    #include <fcntl.h>
    #include <unistd.h>
#endif

namespace quillfern
{
CheckedFileOutputStream::CheckedFileOutputStream (const juce::File& fileToCreate)
    : file (fileToCreate)
{
    // An existing file would be appended to, so it counts as a failure to open.
    if (! file.exists())
        stream = std::make_unique<juce::FileOutputStream> (file, bufferSize);

    if (stream != nullptr && stream->failedToOpen())
        stream.reset();

#if JUCE_LINUX
    if (stream != nullptr)
        writeBackHandle = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CLOEXEC);
#endif
}

CheckedFileOutputStream::~CheckedFileOutputStream()
{
#if JUCE_LINUX
    if (writeBackHandle >= 0)
        ::close (writeBackHandle);
#endif
}

// The final sync would otherwise wait for the whole file to reach the disk; started as the
// render goes, most of it is there by then. Whether it worked is for that sync to say.
void CheckedFileOutputStream::startWriteBack()
{
#if JUCE_LINUX
    constexpr juce::int64 step = 1 << 23;
    const auto end = stream->getPosition() - (juce::int64) bufferSize; // the buffer may not be out yet

    if (writeBackHandle >= 0 && end >= writeBackEnd + step)
    {
        sync_file_range (writeBackHandle, writeBackEnd, end - writeBackEnd, SYNC_FILE_RANGE_WRITE);
        writeBackEnd = end;
    }
#endif
}

bool CheckedFileOutputStream::openedOk() const
{
    return stream != nullptr;
}

bool CheckedFileOutputStream::check (bool succeeded, const char* what)
{
    if (stream == nullptr)
        return false;

    const auto status = stream->getStatus();

    if ((! succeeded || status.failed()) && error.isEmpty())
        error = status.failed() ? status.getErrorMessage() : juce::String (what);

    return error.isEmpty();
}

juce::String CheckedFileOutputStream::close()
{
    if (stream == nullptr)
        return error.isNotEmpty() ? error : "the file is not open";

    // flush() also syncs, so a disk that fills while the system writes back is reported here.
    stream->flush();
    check (true, "flushing failed");
    stream.reset();

#if JUCE_LINUX
    if (writeBackHandle >= 0)
        ::close (writeBackHandle);

    writeBackHandle = -1;
#endif

    // The stream writes its buffer out before a seek and when it closes without saying
    // how much of it arrived; the writers only ever seek back, so a short buffer shows as
    // a short file.
    const auto lengthOnDisk = file.getSize();

    if (error.isEmpty() && lengthOnDisk != length)
        error = "only " + juce::String (lengthOnDisk) + " of " + juce::String (length) + " bytes reached the disk";

    return error;
}

juce::int64 CheckedFileOutputStream::getPosition()
{
    return stream != nullptr ? stream->getPosition() : 0;
}

bool CheckedFileOutputStream::setPosition (juce::int64 newPosition)
{
    // A buffer written out short before the seek goes unreported; close() sees it in the length.
    return stream != nullptr && check (stream->setPosition (newPosition), "seeking failed");
}

void CheckedFileOutputStream::flush()
{
    if (stream == nullptr)
        return;

    stream->flush();
    check (true, "flushing failed");
}

bool CheckedFileOutputStream::write (const void* data, size_t numBytes)
{
    if (stream == nullptr || error.isNotEmpty())
        return false;

    const auto written = stream->write (data, numBytes);
    length = std::max (length, stream->getPosition());
    startWriteBack();
    return check (written, "the disk took only part of a write");
}
} // namespace quillfern
