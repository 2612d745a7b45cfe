#pragma once

// Handing memory the process no longer uses back to the system.

namespace OV::Platform {

// Returns the free pages the allocator keeps for later use to the system, so that a burst of short-lived work
// (many clients that came and went) does not leave the process holding its peak. Costs a walk of the heap: call it
// once a burst is over, not per release.
void returnFreeMemoryToSystem();

} // namespace OV::Platform
