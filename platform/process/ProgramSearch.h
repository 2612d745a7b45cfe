#pragma once

#include <string>

namespace OV::Platform {

// The full path of an executable file named `name` in an absolute folder of PATH, or empty. Relative PATH folders are
// never searched, so a program is never picked up from the working folder; a name with '/' finds nothing.
std::string findOnPath(const std::string& name);

} // namespace OV::Platform
