#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Root may open any file; while one lives, this thread may only what the file's mode allows.
class WithoutRootsFileAccess {
public:
    WithoutRootsFileAccess()
    {
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, lowered);
    }
    ~WithoutRootsFileAccess() { syscall(SYS_capset, &header_, saved_); }
    WithoutRootsFileAccess(const WithoutRootsFileAccess &) = delete;
    WithoutRootsFileAccess &operator=(const WithoutRootsFileAccess &) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};
