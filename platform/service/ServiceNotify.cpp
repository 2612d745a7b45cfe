#include "platform/service/ServiceNotify.h"

#include "platform/service/SystemdLibrary.h"

#include <algorithm>

namespace OV::Platform {

bool notifyServiceManager(const std::string& state) {
    const SystemdLibrary& library = systemdLibrary();
    return library.notify != nullptr && library.notify(0, state.c_str()) > 0;
}

std::string statusAssignment(const std::string& text) {
    std::string line = "STATUS=" + text;
    std::replace(line.begin(), line.end(), '\n', ' ');
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

} // namespace OV::Platform
