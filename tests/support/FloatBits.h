#pragma once

#include <cstdint>
#include <cstring>

namespace quillfern::test
{
/** A float's bits, for comparisons that must tell -0 from 0 and one NaN from another. */
inline std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}
} // namespace quillfern::test
