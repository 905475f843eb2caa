#pragma once

#include <juce_core/juce_core.h>

#include <clap/stream.h>

namespace quillfern::clapStateStream
{
/** Writes the whole block, however few bytes each write of the host's takes; false when
    the stream fails or stops taking bytes. */
bool writeAll (const clap_ostream_t& stream, const juce::MemoryBlock& data);

/** Reads to the end of the stream, however few bytes each read gives; false when the
    stream fails or holds more than maximumBytes. */
bool readAll (const clap_istream_t& stream, juce::MemoryBlock& data, size_t maximumBytes);
} // namespace quillfern::clapStateStream
