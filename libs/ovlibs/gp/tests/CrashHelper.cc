// A program that crashes on purpose, for the crash handler tests.
//   ovgp_crash_helper <scenario> <mode> <application name>
// Scenarios: worker (one worker thread writes to a bad address), two-workers (two threads do so at the same
// moment), terminate (a worker thread lets an exception escape), disabled (the handler is installed and turned
// off before the fault), none (no handler at all), full-disk (as worker, with no file allowed to grow past 4 KB, as
// on a disk that fills while the dump is written). Before faulting it prints "worker <thread id>" for each
// faulting thread.

#include "OV/GP/CrashHandler.h"

#include <barrier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

void announceAndFault(std::barrier<>* together) {
    std::printf("worker %ld\n", long(::syscall(SYS_gettid)));
    std::fflush(stdout);
    if (together != nullptr)
        together->arrive_and_wait();
    // Read through a volatile pointer so that the compiler cannot see (or warn about) the bad address.
    volatile int* volatile bad = reinterpret_cast<volatile int*>(0x10);
    *bad = 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const std::string scenario = argv[1];
    const auto mode = uint32_t(std::strtoul(argv[2], nullptr, 10));
    if (scenario != "none")
        OV::GP::installCrashHandler(argv[3], mode);
    if (scenario == "disabled")
        OV::GP::disableCrashHandler();

    if (scenario == "two-workers") {
        std::barrier<> together(2);
        std::thread first(announceAndFault, &together);
        std::thread second(announceAndFault, &together);
        first.join();
        second.join();
    } else if (scenario == "terminate") {
        std::thread worker([] {
            std::printf("worker %ld\n", long(::syscall(SYS_gettid)));
            std::fflush(stdout);
            throw std::runtime_error("escaped");
        });
        worker.join();
    } else {
        if (scenario == "full-disk") {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::thread worker(announceAndFault, nullptr);
        worker.join();
    }
    return 0;
}
