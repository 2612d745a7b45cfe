// Prints what its own command line asks for, one field a line: flags, currentKind, fileName and the three extra
// arguments, each text between brackets.

#include "OV/UIA/CommandLineInfo.h"

#include <cstdio>

int main() {
    OV::UIA::CLI::CommandLineInfo info;
    info.parse();
    std::printf("%u\n%u\n[%s]\n", info.flags, info.currentKind, info.fileName.c_str());
    for (const std::string& extra : info.extraArguments) {
        std::printf("[%s]\n", extra.c_str());
    }
    return 0;
}
