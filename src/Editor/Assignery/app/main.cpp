// assignery: the mapping editor. Everything happens in its application module and the UI layer's runner.

#include "OV/Assignery/AssigneryAppModule.h"

namespace {

OV::AssigneryAppModule g_module;

} // namespace

int main() {
    OV::UIA::runApplicationModule();
    return g_module.exitStatus();
}
