#pragma once

// The system time for time stamps taken at a high rate (a log entry per call): the wall clock in 100-ns ticks since
// 1970-01-01 UTC. Where the processor's time-stamp counter runs at a constant rate, a stamp is the counter scaled to
// ticks from its thread's last reading of the system clock, which is read again every 100 ms of the thread's stamps;
// the rate is measured against the steady clock over the process's life so far, from 50 ms on. A stamp then lies
// within a few microseconds of the system clock; before the rate is known, or without such a counter, every stamp
// reads the system clock.

#include <cstdint>

namespace OV::Platform {

std::int64_t systemTimeTicks();

} // namespace OV::Platform
