#pragma once

// The system time for time stamps taken at a high rate (a log entry per call): the wall clock in 100-ns ticks since
// 1970-01-01 UTC. Where the processor has a counter of constant rate, a stamp is extrapolated from the thread's last
// reading of the system clock on the same processor, read again every 100 ms of the thread's stamps (CounterClock.h
// gives the rules); a stamp then lies within microseconds of the system clock, and a step of the system clock shows
// within 100 ms. Until the counter's rate is measured (50 ms into a thread's stamps), or without such a counter,
// every stamp reads the system clock.

#include <cstdint>

namespace OV::Platform {

std::int64_t systemTimeTicks();

} // namespace OV::Platform
