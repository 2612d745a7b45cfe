// FxcensusApp: the plug-in scanner that an outside plug-in host starts to discover and validate plug-in files.

#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"

namespace {

OV::BRAKKA::HOSTING::FxcensusMainModule g_module;

} // namespace

int main() {
    OV::UIA::runApplicationModule();
    return 0;
}
