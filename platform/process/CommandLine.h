#pragma once

// The arguments this process was started with, as the system keeps them (/proc/self/cmdline).

#include <string>
#include <vector>

namespace OV::Platform {

// The program's arguments without the program itself; empty when they cannot be read.
std::vector<std::string> processArguments();

} // namespace OV::Platform
