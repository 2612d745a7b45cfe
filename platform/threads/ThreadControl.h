#pragma once

#include "OV/GP/Expected.h"

#include <pthread.h>
#include <string>

namespace OV::Platform {

// The longest thread name the system keeps, in bytes.
inline constexpr size_t MaxThreadNameLength = 15;

pthread_t currentThread();

// Names the calling thread with at most the first 15 bytes of name. Fails when the system refused; a thread
// keeps running unnamed then.
GP::Status setCurrentThreadName(const std::string& name);

// Lowers the thread, which must be the calling one (EINVAL for another), a few steps below normal within the normal
// scheduling class (nice 5, the mirror of the raised priority). Threads it starts afterwards inherit that priority
// and still get their share on a busy machine: the idle class would starve them there (an upload's exchange ran out
// of its wait), and a thread without the right could not leave it again. Lowering needs no right.
GP::Status lowerThreadPriority(pthread_t thread);

// Raises the calling thread's scheduling priority a few steps above normal. A process without the right keeps
// the normal priority and gets the error.
GP::Status raiseCurrentThreadPriority();

} // namespace OV::Platform
