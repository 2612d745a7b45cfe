#pragma once

// Handing memory the process no longer uses back to the system, and keeping the allocator's pools few.

namespace OV::Platform {

// Returns the free pages the allocator keeps for later use to the system, so that a burst of short-lived work
// (many clients that came and went) does not leave the process holding its peak. Costs a walk of the heap: call it
// once a burst is over, not per release.
void returnFreeMemoryToSystem();

// Lets every thread allocate from the process's one main pool. The allocator otherwise gives threads pools of their
// own, which grow a page per system call and keep their free memory apart: right for many threads allocating at
// once, wasteful for a service whose threads mostly wait. Call it before the second thread starts.
void useOneAllocatorPool();

} // namespace OV::Platform
