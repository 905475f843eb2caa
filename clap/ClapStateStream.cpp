#include "clap/ClapStateStream.h"

namespace quillfern::clapStateStream
{
bool writeAll (const clap_ostream_t& stream, const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    size_t written = 0;

    while (written < data.getSize())
    {
        const auto count = stream.write (&stream, bytes + written, (std::uint64_t) (data.getSize() - written));

        if (count <= 0) // an error, or a stream that takes nothing more would loop for ever
            return false;

        written += (size_t) count;
    }

    return true;
}

bool readAll (const clap_istream_t& stream, juce::MemoryBlock& data, size_t maximumBytes)
{
    constexpr size_t chunk = 16384;
    data.reset();
    size_t size = 0;

    for (;;)
    {
        data.ensureSize (size + chunk);
        const auto count = stream.read (&stream, static_cast<char*> (data.getData()) + size, chunk);

        if (count < 0)
            return false;

        if (count == 0)
            break;

        size += (size_t) juce::jmin ((std::int64_t) chunk, count);

        if (size > maximumBytes)
            return false;
    }

    data.setSize (size);
    return true;
}
} // namespace quillfern::clapStateStream
