#include "ClapStreams.h"

#include <algorithm>
#include <cstring>

namespace quillfern::test
{
ClapMemoryOStream::ClapMemoryOStream (uint64_t maxChunkIn, uint64_t failAfterIn) : maxChunk (maxChunkIn), failAfter (failAfterIn)
{
    view.ctx = this;
    view.write = [] (const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t {
        auto& self = *static_cast<ClapMemoryOStream*> (s->ctx);

        if (self.bytes.size() >= self.failAfter)
            return -1;

        const auto taken = std::min ({ size, self.maxChunk, self.failAfter - self.bytes.size() });
        const auto* from = static_cast<const uint8_t*> (buffer);
        self.bytes.insert (self.bytes.end(), from, from + taken);
        return (int64_t) taken;
    };
}

ClapMemoryIStream::ClapMemoryIStream (std::vector<uint8_t> bytesIn, uint64_t maxChunkIn, uint64_t failAfterIn)
    : bytes (std::move (bytesIn)), maxChunk (maxChunkIn), failAfter (failAfterIn)
{
    view.ctx = this;
    view.read = [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t {
        auto& self = *static_cast<ClapMemoryIStream*> (s->ctx);

        if (self.read >= self.failAfter && self.read < self.bytes.size())
            return -1;

        const auto given = std::min ({ size, self.maxChunk, (uint64_t) self.bytes.size() - self.read, self.failAfter - self.read });
        std::memcpy (buffer, self.bytes.data() + self.read, (size_t) given);
        self.read += given;
        return (int64_t) given;
    };
}
} // namespace quillfern::test
