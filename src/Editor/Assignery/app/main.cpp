// assignery: the mapping editor. Everything happens in its application module and the UI layer's runner; SIGTERM
// and SIGINT end it as closing its window does.

#include "OV/Assignery/AssigneryAppModule.h"
#include "OV/Assignery/StopSignalWatch.h"

namespace {

OV::AssigneryAppModule g_module;

} // namespace

int main() {
    // Before any other thread: the stop signals are blocked for every thread started after it.
    OV::StopSignalWatch stopSignals;
    g_module.setStopSignalWatch(&stopSignals);
    OV::UIA::runApplicationModule();
    g_module.setStopSignalWatch(nullptr);
    return g_module.exitStatus();
}
