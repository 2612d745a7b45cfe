#pragma once

// The settings key of one product of the suite: "Software\Orvanta\" + the product name, opened with the flags of
// RegistryKey (kCurrentUser | kRead to read; with kWrite | kCreate to write, the key created when missing). Every
// program and library that keeps its settings per product opens its key through here.

#include "OV/GP/RegistryKey.h"

#include <cstdint>
#include <string>

namespace OV::GP {

// The product key flags the suite's programs use.
inline constexpr uint32_t kProductKeyUserRead = RegistryKey::kRead | RegistryKey::kCurrentUser;                    // 9
inline constexpr uint32_t kProductKeyUserWrite = kProductKeyUserRead | RegistryKey::kWrite | RegistryKey::kCreate; // 15

// True when the key of the product could be opened with the flags.
bool openProductRegistryKey(RegistryKey& key, const std::string& productName, uint32_t access);

} // namespace OV::GP
