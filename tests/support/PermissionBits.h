#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace quillfern::test
{
// Tests may run as root, who reads any file whatever its permission bits. These run
// code as a user bound by them: without the capabilities that override the bits.

// Runs fn on the calling thread with those capabilities out of its effective set
// (capabilities are per thread), then restores them.
template <typename Function>
void withPermissionBitsEnforced (Function&& fn)
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    syscall (SYS_capget, &header, saved);

    __user_cap_data_struct reduced[2] { saved[0], saved[1] };
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall (SYS_capset, &header, reduced);

    fn();

    syscall (SYS_capset, &header, saved);
}

// Runs fn on a thread of its own whose bounding set lacks those capabilities, so
// that processes it starts lack them as well, even when they run as root.
template <typename Function>
void withChildProcessesBoundByPermissionBits (Function&& fn)
{
    std::thread thread ([&] {
        prctl (PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl (PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
        fn();
    });
    thread.join();
}
} // namespace quillfern::test
