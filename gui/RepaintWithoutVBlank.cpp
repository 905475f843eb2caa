#include "gui/RepaintWithoutVBlank.h"

#include <vector>

namespace quillfern
{
namespace
{
// About a display's refresh; a blank lets this long pass only where none comes at all.
constexpr int kTimerIntervalMs = 16;
constexpr juce::uint32 kNoVBlankAfterMs = 250;
} // namespace

RepaintWithoutVBlank::RepaintWithoutVBlank (juce::Component& componentToWatch)
    : component (componentToWatch)
{
    startTimer (kTimerIntervalMs);
}

RepaintWithoutVBlank::~RepaintWithoutVBlank()
{
    follow (nullptr);
}

bool RepaintWithoutVBlank::isStandingIn() const
{
    return peer != nullptr && juce::Time::getMillisecondCounter() - lastVBlank >= kNoVBlankAfterMs;
}

void RepaintWithoutVBlank::onVBlank()
{
    lastVBlank = juce::Time::getMillisecondCounter();
}

void RepaintWithoutVBlank::follow (juce::ComponentPeer* newPeer)
{
    // The window may have gone, and its peer with it.
    if (peer != nullptr && juce::ComponentPeer::isValidPeer (peer))
        peer->removeVBlankListener (this);

    peer = newPeer;

    if (peer != nullptr)
    {
        peer->addVBlankListener (this);
        lastVBlank = juce::Time::getMillisecondCounter(); // blanks get their time to arrive first
    }
}

void RepaintWithoutVBlank::timerCallback()
{
    if (auto* current = component.getPeer(); current != peer || (peer != nullptr && ! juce::ComponentPeer::isValidPeer (peer)))
        follow (current);

    // Nothing is painted for a window nobody sees.
    if (! isStandingIn() || ! component.isShowing())
        return;

    // A paint can deliver messages that close windows: each peer is checked before its turn.
    std::vector<juce::ComponentPeer*> peers;

    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        peers.push_back (juce::ComponentPeer::getPeer (i));

    for (auto* p : peers)
        if (juce::ComponentPeer::isValidPeer (p) && ! p->isMinimised())
            p->performAnyPendingRepaintsNow();
}
} // namespace quillfern
