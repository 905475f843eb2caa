#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quillfern
{
// A stream that notes when a read came back short. JUCE's WAV and AIFF readers fill what
// the file lacks with zeros and report success, so a truncated file would pass for one
// that ends in silence; they only ever ask for bytes the header says are there.
class ShortReadWatch : public juce::InputStream
{
public:
    explicit ShortReadWatch (std::unique_ptr<juce::InputStream> sourceToUse);

    // Whether a read since the last reset() found the end of the file first.
    bool endWasReached() const noexcept { return endReached; }
    void reset() noexcept { endReached = false; }

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    std::unique_ptr<juce::InputStream> source;
    bool endReached = false;
};
} // namespace quillfern
