#pragma once

// Naming and priority of threads.

#include <string>
#include <thread>

namespace OV::GP {

using ThreadHandle = std::thread::native_handle_type;
ThreadHandle currentThreadHandle();
// Lowest scheduling priority: a few steps below normal threads (threads started by the thread inherit it), for the
// calling thread (this system lowers no other thread: another handle is refused); a failure is reported on stderr
// and the thread keeps running.
void setThreadPriorityLowest(ThreadHandle thread);
// Names the calling thread (cut to the 15 bytes the system keeps); a failure is ignored.
void setThreadName(std::string name);

} // namespace OV::GP
