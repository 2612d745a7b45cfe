#pragma once

#include <cstddef>
#include <cstdint>

namespace OV::GP {

// CityHash64, version 1.1, 64-bit, without seed: the hash the interned strings store for their text. The bytes may
// be anything, zero bytes included; a length of 0 gives the algorithm's constant for the empty input.
std::uint64_t cityHash64(const char* data, std::size_t length);

} // namespace OV::GP
