// Devicehost: the hardware service. Without arguments it runs in the foreground as the service; "-install" and
// "-remove" install and remove its systemd unit.

#include "OV/VAR1/ProcessEntry.h"

int main(int argc, char** argv) {
    return OV::VAR1::processEntry(argc, argv);
}
