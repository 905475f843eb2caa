#pragma once

#include <csignal>
#include <sys/resource.h>

namespace quillfern::test
{
// Makes every write that would take a file past `bytes` fail with EFBIG, as a full disk
// fails a write, also for root. SIGXFSZ, which would end the process, is ignored meanwhile.
struct ScopedFileSizeLimit
{
    explicit ScopedFileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &before);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        limited.rlim_cur = bytes;
        active = setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &before);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool active = false;
    rlimit before {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace quillfern::test
