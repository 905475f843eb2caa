#pragma once

#include "engine/Lanes.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace quillfern
{
#if QUILLFERN_LANES_SSE2
/** Flushes denormals to zero (FTZ and DAZ) for its scope and puts the control register back
    after. Hosts mostly run their audio threads so already, and then the register is only
    read: writing it costs a short block more than its other set-up.
*/
class DenormalsOff
{
public:
    DenormalsOff() noexcept : saved (_mm_getcsr())
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved | flushBits);
    }

    ~DenormalsOff()
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved);
    }

    DenormalsOff (const DenormalsOff&) = delete;
    DenormalsOff& operator= (const DenormalsOff&) = delete;

private:
    static constexpr unsigned int flushBits = 0x8040; // flush to zero, denormals are zero

    const unsigned int saved;
};
#else
using DenormalsOff = juce::ScopedNoDenormals;
#endif
} // namespace quillfern
