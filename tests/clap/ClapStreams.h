#pragma once

#include <clap/stream.h>

#include <cstdint>
#include <vector>

namespace quillfern::test
{
/** A state written into memory. A host may take fewer bytes per write than offered
    (maxChunk), or fail (-1) once `failAfter` bytes are in; a plug-in must cope with both.
*/
class ClapMemoryOStream
{
public:
    explicit ClapMemoryOStream (uint64_t maxChunk = UINT64_MAX, uint64_t failAfter = UINT64_MAX);
    ClapMemoryOStream (const ClapMemoryOStream&) = delete;
    ClapMemoryOStream& operator= (const ClapMemoryOStream&) = delete;

    const clap_ostream* stream() const noexcept { return &view; }

    std::vector<uint8_t> bytes;

private:
    uint64_t maxChunk, failAfter;
    clap_ostream view {};
};

/** A state read from memory, at most maxChunk bytes per read, -1 once `failAfter` bytes are out. */
class ClapMemoryIStream
{
public:
    explicit ClapMemoryIStream (std::vector<uint8_t> bytes, uint64_t maxChunk = UINT64_MAX, uint64_t failAfter = UINT64_MAX);
    ClapMemoryIStream (const ClapMemoryIStream&) = delete;
    ClapMemoryIStream& operator= (const ClapMemoryIStream&) = delete;

    const clap_istream* stream() const noexcept { return &view; }
    uint64_t position() const noexcept { return read; }

private:
    std::vector<uint8_t> bytes;
    uint64_t maxChunk, failAfter, read = 0;
    clap_istream view {};
};
} // namespace quillfern::test
