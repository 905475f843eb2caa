#include "HostAudioThread.h"

namespace quillfern::test
{
HostAudioThread::HostAudioThread()
{
    std::unique_lock<std::mutex> guard (lock);
    thread = std::thread ([this] {
        std::unique_lock<std::mutex> held (lock);
        threadId = std::this_thread::get_id();
        changed.notify_all();

        for (;;)
        {
            changed.wait (held, [this] { return quit || pending != nullptr; });

            if (pending != nullptr)
            {
                (*pending)();
                pending = nullptr;
                changed.notify_all();
            }
            else if (quit)
                return;
        }
    });
    changed.wait (guard, [this] { return threadId != std::thread::id(); });
}

HostAudioThread::~HostAudioThread()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        quit = true;
    }
    changed.notify_all();
    thread.join();
}

void HostAudioThread::run (const std::function<void()>& job)
{
    std::unique_lock<std::mutex> guard (lock);
    pending = &job;
    changed.notify_all();
    changed.wait (guard, [this] { return pending == nullptr; });
}
} // namespace quillfern::test
