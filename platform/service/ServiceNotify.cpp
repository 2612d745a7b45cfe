#include "platform/service/ServiceNotify.h"

#include "platform/service/SystemdLibrary.h"

#include <algorithm>
#include <cstdlib>

namespace OV::Platform {

bool notifyServiceManager(const std::string& state) {
    // Without a notification socket sd_notify sends nothing: the library (and the six it loads) is not loaded for
    // that, which an unmanaged service would otherwise hold for its whole life.
    const char* socket = std::getenv("NOTIFY_SOCKET");
    if (socket == nullptr || *socket == '\0') {
        return false;
    }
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
