#pragma once

#include <pthread.h>
#include <string>

namespace OV::Platform {

// The longest thread name the system keeps, in bytes.
inline constexpr size_t MaxThreadNameLength = 15;

pthread_t currentThread();

// Names the calling thread with at most the first 15 bytes of name. False when the system refused.
bool setCurrentThreadName(const std::string& name);

// Moves the thread to the idle scheduling class, below every normal thread. Answers 0 or the error number.
int setThreadIdlePriority(pthread_t thread);

} // namespace OV::Platform
