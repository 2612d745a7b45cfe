#include "WindowImplSystem.h"

#include "platform/window/Premultiply.h"

namespace OV::UIA::DETAIL {

uint32_t premultiply(uint32_t pixel) {
    return Platform::premultipliedPixel(pixel);
}

void premultiplyPixels(const uint32_t* source, uint32_t* destination, size_t count) {
    Platform::premultiplyPixels(source, destination, count);
}

} // namespace OV::UIA::DETAIL
