#pragma once

// Compiled-in pictures of the screen drawers.

#include <cstdint>

namespace OV::UIA {
class Picture;
}

namespace OV::QHL2 {

// Decodes the compiled-in resource of type "PNG" with the number into the picture; false when there is no such
// resource or it does not decode. Calls are serialised by one process-wide mutex.
bool loadPNGResource(UIA::Picture& picture, int32_t id);

} // namespace OV::QHL2
