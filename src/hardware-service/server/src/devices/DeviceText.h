#pragma once

// Texts that devices hand over: UTF-16 units to UTF-8, and the lower-casing of device paths.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace OV::QHL2 {

// Converts little-endian UTF-16 units, up to the first NUL; unpaired surrogates are skipped.
std::string utf16LEToUtf8(std::span<const uint8_t> bytes);

// The path with every ASCII letter lower-cased (paths are compared and passed on this way).
std::string lowerCasePath(std::string_view path);

} // namespace OV::QHL2
