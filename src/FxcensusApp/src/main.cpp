// FxcensusApp: the plug-in scanner that an outside plug-in host starts to discover and validate plug-in files. It
// reads its work from the host's shared memory, not from its command line: of that, it answers "--help" with its
// usage and refuses any other option; plain arguments are left unread.

#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"
#include "OV/GP/CommandLine.h"

namespace {

OV::BRAKKA::HOSTING::FxcensusMainModule g_module;

} // namespace

int main(int argc, char** argv) {
    constexpr OV::GP::ProgramUsage usage{"FxcensusApp", "usage: FxcensusApp\n"
                                                        "  the plug-in scanner a plug-in host starts; it takes its "
                                                        "requests from the host's shared memory\n"};
    if (OV::GP::asksForHelp(argc, argv)) {
        return usage.help();
    }
    if (const char* option = OV::GP::firstOption(argc, argv)) {
        return usage.refuseArgument(option);
    }
    OV::UIA::runApplicationModule();
    return 0;
}
