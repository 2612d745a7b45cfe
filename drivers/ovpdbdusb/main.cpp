// The ovpdbdusb driver program: the driver framework with this build's table.

#include "OV/Drivers/DriverProgram.h"

int main(int argc, char** argv) {
    return OV::Drivers::runDriverProgram(OV::Drivers::ovpdbdusbBuild(), argc, argv);
}
