#include "OV/HOSTING/PluginError.h"

#include <string_view>

namespace OV::HOSTING {

std::string plugin_error::compose(const char* file, unsigned line, const std::string& message) {
    // The build maps the repository folder away, so the file is relative to it; the extension is not shown.
    std::string_view path = file != nullptr ? file : "";
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        path = path.substr(0, dot);
    }
    return std::string(path) + "(" + std::to_string(line) + "): " + message;
}

plugin_error::plugin_error(const std::string& message, const char* file, unsigned line)
    : std::runtime_error(compose(file, line, message)) {}

} // namespace OV::HOSTING
