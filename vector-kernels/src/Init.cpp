// The library's one export.

#include "Kernels.h"

using namespace OV::BrakkaLibAVX;

// Fills a caller-owned table with the version number and the kernels' addresses, then returns
// true, so callers reach the kernels through pointers. The table is written at once and must be
// valid storage. addFloats and multiplyFloats share one signature, so the compiler would not
// notice them swapped.
extern "C" __attribute__((visibility("default"))) bool init(VectorKernelTable* table) {
    // Member by member: the padding after the version keeps the caller's bytes.
    table->version = kVectorKernelTableVersion;
    table->copyFloats = copyFloats;
    table->fillFloats = fillFloats;
    table->scaleFloats = scaleFloats;
    table->scaleFloatsTo = scaleFloatsTo;
    table->offsetFloats = offsetFloats;
    table->addFloats = addFloats;
    table->multiplyAddFloats = multiplyAddFloats;
    table->multiplyFloats = multiplyFloats;
    table->clipFloats = clipFloats;
    table->fastExp2Floats = fastExp2Floats;
    table->blendFloats = blendFloats;
    table->minMaxFloats = minMaxFloats;
    table->peakAbsFloats = peakAbsFloats;
    table->peakAbsFloats2 = peakAbsFloats2;
    table->sumAbsFloats = sumAbsFloats;
    return true;
}
