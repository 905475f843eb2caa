#include "processor/HeldGestures.h"

#include <algorithm>

namespace quillfern
{
HeldGestures::HeldGestures (const std::atomic<bool>& isPlaying) : hostIsPlaying (isPlaying) {}

HeldGestures::~HeldGestures()
{
    endAll();
}

void HeldGestures::begin (juce::AudioProcessorParameter& parameter)
{
    const auto found = std::find_if (held.begin(), held.end(), [&] (const Held& h) { return h.parameter == &parameter; });

    // Still open from the last action: it goes on.
    if (found != held.end())
    {
        held.erase (found);
        return;
    }

    parameter.beginChangeGesture();
}

void HeldGestures::end (juce::AudioProcessorParameter& parameter)
{
    const auto found = std::find_if (held.begin(), held.end(), [&] (const Held& h) { return h.parameter == &parameter; });

    if (! hostIsPlaying.load (std::memory_order_relaxed))
    {
        if (found != held.end())
            held.erase (found);

        parameter.endChangeGesture();
        return;
    }

    const auto endsAt = juce::Time::getMillisecondCounter() + holdMilliseconds;

    if (found != held.end())
        found->endsAt = endsAt;
    else
        held.push_back ({ &parameter, endsAt });

    if (! isTimerRunning())
        startTimer (20);
}

void HeldGestures::endAll()
{
    stopTimer();
    auto ending = std::move (held);
    held.clear();

    for (auto& h : ending)
        h.parameter->endChangeGesture();
}

bool HeldGestures::isHeld (const juce::AudioProcessorParameter& parameter) const
{
    return std::any_of (held.begin(), held.end(), [&] (const Held& h) { return h.parameter == &parameter; });
}

void HeldGestures::timerCallback()
{
    const auto now = juce::Time::getMillisecondCounter();
    std::vector<juce::AudioProcessorParameter*> ending;

    // Wrap-safe: the counter's difference as a signed count.
    held.erase (std::remove_if (held.begin(), held.end(),
                                [&] (const Held& h) {
                                    if ((juce::int32) (now - h.endsAt) < 0)
                                        return false;

                                    ending.push_back (h.parameter);
                                    return true;
                                }),
                held.end());

    if (held.empty())
        stopTimer();

    for (auto* parameter : ending)
        parameter->endChangeGesture();
}

void beginGesture (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter)
{
    if (auto* gestures = heldGesturesOf (processor))
        gestures->begin (parameter);
    else
        parameter.beginChangeGesture();
}

void endGesture (juce::AudioProcessor& processor, juce::AudioProcessorParameter& parameter)
{
    if (auto* gestures = heldGesturesOf (processor))
        gestures->end (parameter);
    else
        parameter.endChangeGesture();
}
} // namespace quillfern
