#pragma once

#include <juce_core/juce_core.h>

namespace quillfern
{
// Presets and settings files hold a few kilobytes.
inline constexpr juce::int64 kMaxSmallFileSize = 1 << 20;

enum class SmallFileProblem
{
    none,
    notFound,
    notRegularFile,
    tooLarge,
    noReadPermission,
    unreadable
};

// The problem in a few words ("no read permission"); empty for none.
juce::String describe (SmallFileProblem problem);

// A regular file, or a link to one. Everything else (a FIFO blocks whoever opens it
// for reading, a device such as /dev/zero never ends) is told apart without opening it.
bool isRegularFile (const juce::File& file);

// Reads a whole regular file of at most maxSize bytes into data. The file's kind and
// size are checked before it is opened and again on what was opened.
SmallFileProblem readSmallRegularFile (const juce::File& file, juce::MemoryBlock& data,
                                       juce::int64 maxSize = kMaxSmallFileSize);
} // namespace quillfern
