#pragma once

#include <juce_events/juce_events.h>

#include <clap/host.h>
#include <clap/ext/posix-fd-support.h>
#include <clap/ext/timer-support.h>

namespace quillfern
{
/** Who runs JUCE's messages for a plug-in instance. On Linux, where the host offers
    posix-fd-support, JUCE's file descriptors (its message queue, the X connection) are
    handed to the host's event loop of the first such instance, whose main thread then is
    JUCE's message thread, as the VST3 wrapper does with a host's run loop; while an editor
    is open a host timer (timer-support, when offered) also drains what is waiting. Without
    posix-fd-support JUCE runs its messages on a thread of the plug-in's, and the host's calls
    that touch JUCE's objects take the message manager's lock (withMessageThread). Elsewhere
    (Windows) the host's main thread is JUCE's message thread. Main thread only.
*/
class ClapEventLoop
{
public:
    explicit ClapEventLoop (const clap_host_t& host);
    ~ClapEventLoop();

    void onFd (int fd);
    void onTimer (clap_id timer);

    /** Whether the host's main thread runs JUCE's messages. */
    bool isHostDriven() const noexcept { return fdSupport != nullptr; }

    void editorOpened();
    void editorClosed();

    /** Runs f with JUCE's message thread's rights: at once where the calling thread is JUCE's
        message thread, otherwise holding the message manager's lock. */
    template <typename Function>
    void withMessageThread (Function&& f)
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            f();
            return;
        }

        const juce::MessageManagerLock lock;
        f();
    }

    class Shared;

private:
    const clap_host_t& host;
    const clap_host_posix_fd_support_t* fdSupport = nullptr;
    const clap_host_timer_support_t* timerSupport = nullptr;
    clap_id timer = CLAP_INVALID_ID;
    bool timerRunning = false;
    int openEditors = 0;

#if JUCE_LINUX || JUCE_BSD
    std::shared_ptr<Shared> shared;
    friend class Shared;
#endif

    JUCE_DECLARE_NON_COPYABLE (ClapEventLoop)
};
} // namespace quillfern
