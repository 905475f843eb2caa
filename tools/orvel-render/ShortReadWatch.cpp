#include "ShortReadWatch.h"

namespace quillfern
{
ShortReadWatch::ShortReadWatch (std::unique_ptr<juce::InputStream> sourceToUse)
    : source (std::move (sourceToUse))
{
}

juce::int64 ShortReadWatch::getTotalLength()
{
    return source->getTotalLength();
}

bool ShortReadWatch::isExhausted()
{
    return source->isExhausted();
}

int ShortReadWatch::read (void* destBuffer, int maxBytesToRead)
{
    const auto numRead = source->read (destBuffer, maxBytesToRead);

    if (numRead < maxBytesToRead)
        endReached = true;

    return numRead;
}

juce::int64 ShortReadWatch::getPosition()
{
    return source->getPosition();
}

bool ShortReadWatch::setPosition (juce::int64 newPosition)
{
    return source->setPosition (newPosition);
}
} // namespace quillfern
