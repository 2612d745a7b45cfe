// assignery: the mapping editor. Everything happens in its application module and the UI layer's runner; SIGTERM
// and SIGINT end it as closing its window does. Its one argument is a file to open; "--help" prints the usage and
// any other option is refused, before a window or a connection is made.

#include "OV/Assignery/AssigneryAppModule.h"
#include "OV/Assignery/StopSignalWatch.h"
#include "OV/GP/CommandLine.h"

namespace {

OV::AssigneryAppModule g_module;

constexpr OV::GP::ProgramUsage kUsage{"assignery", "usage: assignery [FILE]\n"
                                                   "  the mapping editor; FILE: a configuration (.qcc), a template "
                                                   "collection or a template to open\n"};

} // namespace

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv)) {
        return kUsage.help();
    }
    if (const char* option = OV::GP::firstOption(argc, argv)) {
        return kUsage.refuseArgument(option);
    }
    // Before any other thread: the stop signals are blocked for every thread started after it.
    OV::StopSignalWatch stopSignals;
    g_module.setStopSignalWatch(&stopSignals);
    OV::UIA::runApplicationModule();
    g_module.setStopSignalWatch(nullptr);
    return g_module.exitStatus();
}
