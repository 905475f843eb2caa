// The plug-in message thread's header names JUCE's X window system, declared with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "clap/ClapEventLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
    #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
    #include <juce_events/native/juce_linux_EventLoopInternal.h>

    #include <algorithm>
    #include <vector>
#endif

namespace quillfern
{
#if JUCE_LINUX || JUCE_BSD
/** The instances whose hosts offer an event loop, and the one JUCE's descriptors are
    attached to (the first); JUCE's own message thread stops while there is one. */
class ClapEventLoop::Shared : private juce::LinuxEventLoopInternal::Listener
{
public:
    Shared() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }

    ~Shared() override { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    static std::shared_ptr<Shared> get()
    {
        static std::weak_ptr<Shared> instance;
        auto shared = instance.lock();

        if (shared == nullptr)
        {
            shared = std::make_shared<Shared>();
            instance = shared;
        }

        return shared;
    }

    void add (ClapEventLoop& loop)
    {
        // The thread stops before any loop is known: its last act unregisters a descriptor
        // of its own, and the news of that must not reach a host from a thread not its.
        if (loops.empty())
        {
            messageThread->stop();
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        }

        loops.push_back (&loop);

        if (loops.size() == 1)
            attach();
    }

    void remove (ClapEventLoop& loop)
    {
        const auto wasAttached = ! loops.empty() && loops.front() == &loop;

        if (wasAttached)
            detach();

        loops.erase (std::remove (loops.begin(), loops.end(), &loop), loops.end());

        if (loops.empty())
        {
            if (! messageThread->isRunning())
                messageThread->start();
        }
        else if (wasAttached)
        {
            attach();
        }
    }

    void onFd (int fd)
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }

private:
    void fdCallbacksChanged() override
    {
        if (loops.empty() || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;

        detach();
        attach();
    }

    void attach()
    {
        const auto& loop = *loops.front();
        attachedFds = juce::LinuxEventLoopInternal::getRegisteredFds();

        for (const auto fd : attachedFds)
            loop.fdSupport->register_fd (&loop.host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR);
    }

    void detach()
    {
        const auto& loop = *loops.front();

        for (const auto fd : attachedFds)
            loop.fdSupport->unregister_fd (&loop.host, fd);

        attachedFds.clear();
    }

    juce::SharedResourcePointer<juce::MessageThread> messageThread;
    std::vector<ClapEventLoop*> loops;
    std::vector<int> attachedFds;
};
#endif

ClapEventLoop::ClapEventLoop (const clap_host_t& hostToUse) : host (hostToUse)
{
#if JUCE_LINUX || JUCE_BSD
    shared = Shared::get();
    fdSupport = static_cast<const clap_host_posix_fd_support_t*> (host.get_extension (&host, CLAP_EXT_POSIX_FD_SUPPORT));

    if (fdSupport != nullptr && fdSupport->register_fd != nullptr && fdSupport->unregister_fd != nullptr)
    {
        timerSupport = static_cast<const clap_host_timer_support_t*> (host.get_extension (&host, CLAP_EXT_TIMER_SUPPORT));

        if (timerSupport != nullptr && (timerSupport->register_timer == nullptr || timerSupport->unregister_timer == nullptr))
            timerSupport = nullptr;

        shared->add (*this);
    }
    else
    {
        fdSupport = nullptr;
    }
#endif
}

ClapEventLoop::~ClapEventLoop()
{
#if JUCE_LINUX || JUCE_BSD
    if (timerRunning)
        timerSupport->unregister_timer (&host, timer);

    if (fdSupport != nullptr)
        shared->remove (*this);
#endif
}

void ClapEventLoop::onFd ([[maybe_unused]] int fd)
{
#if JUCE_LINUX || JUCE_BSD
    if (fdSupport != nullptr)
        shared->onFd (fd);
#endif
}

void ClapEventLoop::onTimer (clap_id timerId)
{
#if JUCE_LINUX || JUCE_BSD
    // X events that Xlib read into its queue while JUCE waited for a reply leave nothing on
    // the connection for the host to see: the timer hands them (and any message) to JUCE.
    if (timerRunning && timerId == timer)
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
#else
    juce::ignoreUnused (timerId);
#endif
}

void ClapEventLoop::editorOpened()
{
    if (++openEditors == 1 && timerSupport != nullptr && ! timerRunning)
        timerRunning = timerSupport->register_timer (&host, 30, &timer);
}

void ClapEventLoop::editorClosed()
{
    if (--openEditors == 0 && timerRunning)
    {
        timerSupport->unregister_timer (&host, timer);
        timerRunning = false;
    }
}
} // namespace quillfern
