// Devicehost: the hardware service. Without arguments it runs in the foreground as the service; "-install" and
// "-remove" install and remove its systemd unit.

#include "OV/VAR1/ProcessEntry.h"

#include "platform/process/FreeMemory.h"

int main(int argc, char** argv) {
    // The start-up builds the models on the service thread; in the main pool the heap grows in large steps, and
    // the threads that mostly wait keep no pools of their own.
    OV::Platform::useOneAllocatorPool();
    return OV::VAR1::processEntry(argc, argv);
}
