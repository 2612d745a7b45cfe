// Dawlink, the agent: the hardware server of the keyboards and groove boxes it owns, on its own main port.

#include "OV/HWS2/ForegroundAgent.h"

int main(int argc, char** argv) {
    return OV::HWS2::agentProcessEntry(argc, argv);
}
