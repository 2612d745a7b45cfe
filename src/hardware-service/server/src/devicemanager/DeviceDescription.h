#pragma once

// Device description files: "<common files>/Orvanta/Hardware/Devices/<class name>.ndd", XML whose root
// "ov-hardware-controller" (version 2 or more) may name, in a "forward-port-name" child, the port of another
// server that serves the class's devices.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace OV::QHL2::SERVER {

// Files larger than this are not parsed (they count as unreadable).
inline constexpr std::uintmax_t kMaxDeviceDescriptionSize = 1024 * 1024;

std::filesystem::path deviceDescriptionPath(const std::string& className);

// Whether something stands at the path (a file or a folder). Not found counts as absent; any other error is
// logged as a warning and counts as absent too.
bool isDeviceDescriptionPresent(const std::filesystem::path& path);

// The first non-empty "forward-port-name" directly under a valid root, as the file holds it; none when the file
// cannot be read or parsed, the root or its version do not fit, or no such element has text.
std::optional<std::string> readForwardPortName(const std::filesystem::path& path);

} // namespace OV::QHL2::SERVER
