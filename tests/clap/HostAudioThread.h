#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quillfern::test
{
/** The host's audio thread: runs one job at a time for the caller, who waits for it. */
class HostAudioThread
{
public:
    HostAudioThread();
    ~HostAudioThread();

    HostAudioThread (const HostAudioThread&) = delete;
    HostAudioThread& operator= (const HostAudioThread&) = delete;

    void run (const std::function<void()>& job);
    std::thread::id id() const noexcept { return threadId; }

private:
    std::mutex lock;
    std::condition_variable changed;
    const std::function<void()>* pending = nullptr;
    bool quit = false;
    std::thread::id threadId;
    std::thread thread;
};
} // namespace quillfern::test
