#pragma once

// A counting semaphore on the system's own: post adds one and wakes a waiter, and never waits itself, whatever the
// waiters are doing. A condition variable's notify may wait: the C library's condition variables let a signalling
// thread wait until earlier waiters that were woken or timed out have left the wait, so on a loaded machine a
// thread handing work to a waiting thread can stall for as long as the woken thread waits for a processor. A
// thread that must stay responsive (a port's receive thread) hands work over with post instead.
//
// Any thread may post and wait; the semaphore must outlive every call on it.

#include <chrono>
#include <semaphore.h>

namespace OV::Platform {

class Semaphore {
public:
    explicit Semaphore(unsigned initial = 0);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds one; a waiting thread takes it. Never waits.
    void post();
    // Takes one, waiting for a post as long as it takes.
    void wait();
    // Takes one, waiting up to the time given on the steady clock; false when none came in time.
    bool waitFor(std::chrono::milliseconds time);

private:
    sem_t m_semaphore;
};

} // namespace OV::Platform
