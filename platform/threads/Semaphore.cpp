/*
 * Wraps an unnamed POSIX semaphore shared by the threads of this process. Both waits go round
 * again when a signal interrupts them (EINTR).
 */
#include "platform/threads/Semaphore.h"

#include <cerrno>
#include <ctime>
#include <stdexcept>

namespace OV::Platform {

Semaphore::Semaphore(unsigned initial) {
    if (::sem_init(&m_semaphore, 0, initial) != 0) {
        throw std::runtime_error("a semaphore could not be made");
    }
}

Semaphore::~Semaphore() {
    ::sem_destroy(&m_semaphore);
}

void Semaphore::post() {
    ::sem_post(&m_semaphore);
}

void Semaphore::wait() {
    while (::sem_wait(&m_semaphore) != 0 && errno == EINTR) {
    }
}

bool Semaphore::waitFor(std::chrono::milliseconds time) {
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Adding to the nanosecond part first carries whole seconds over: 300 ms past the second plus
    // 900 ms is 1.2 s, so tv_sec grows by 1 and tv_nsec becomes 200000000.
    const auto total = std::chrono::nanoseconds(deadline.tv_nsec) + std::chrono::nanoseconds(time);
    deadline.tv_sec += time_t(std::chrono::duration_cast<std::chrono::seconds>(total).count());
    deadline.tv_nsec = long((total % std::chrono::seconds(1)).count());
    for (;;) {
        if (::sem_clockwait(&m_semaphore, CLOCK_MONOTONIC, &deadline) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false; // ETIMEDOUT
        }
    }
}

} // namespace OV::Platform
