/*
 * Lowers and reads the kernel's RLIMIT_DATA for this process. Nothing is stored here, so the
 * reader reports whatever soft limit is in force, whoever set it.
 */
#include "platform/process/MemoryLimit.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OV_MEMORY_LIMIT_UNSUPPORTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OV_MEMORY_LIMIT_UNSUPPORTED 1
#endif
#endif

namespace OV::Platform {

GP::Status limitDataMemory(std::uint64_t bytes) {
#ifdef OV_MEMORY_LIMIT_UNSUPPORTED
    static_cast<void>(bytes);
    return GP::unexpected(std::errc::operation_not_supported, "limiting the data memory under a sanitizer");
#else
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return GP::unexpectedErrno(errno, "reading the data memory limit");
    const rlim_t wanted = static_cast<rlim_t>(bytes);
    // The hard limit is lowered first and the soft one then cut to it, as setrlimit refuses a soft
    // limit above the hard. With no hard limit, a soft limit of 1 GiB and 4 GiB asked for, hard
    // becomes 4 GiB and soft stays 1 GiB.
    limit.rlim_max = std::min(limit.rlim_max, wanted);
    limit.rlim_cur = std::min(limit.rlim_cur, limit.rlim_max);
    if (::setrlimit(RLIMIT_DATA, &limit) != 0)
        return GP::unexpectedErrno(errno, "setting the data memory limit");
    return {};
#endif
}

std::uint64_t dataMemoryLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return limit.rlim_cur;
}

} // namespace OV::Platform
