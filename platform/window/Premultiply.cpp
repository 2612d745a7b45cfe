#include "platform/window/Premultiply.h"

namespace OV::Platform {

// The loops run eight pixels at a time where the processor has AVX2, four otherwise (chosen when the program
// loads). The sanitizer builds build the plain loop: the loader runs the chooser before the sanitizer's runtime is
// set up, and an instrumented chooser crashes the program at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__) &&               \
    !defined(__SANITIZE_THREAD__)
#define OV_PIXEL_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define OV_PIXEL_LOOP
#endif

OV_PIXEL_LOOP void premultiplyPixels(const uint32_t* source, uint32_t* destination, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        destination[i] = premultipliedPixel(source[i]);
    }
}

OV_PIXEL_LOOP bool premultiplyChanged(const uint32_t* source, uint32_t* destination, size_t count) {
    // Compared and written without a branch per pixel, so the loop vectorises; the differences are gathered.
    uint32_t difference = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t pixel = premultipliedPixel(source[i]);
        difference |= pixel ^ destination[i];
        destination[i] = pixel;
    }
    return difference != 0;
}

} // namespace OV::Platform
