#pragma once

// The usage statistics' settings in the user's settings store, under "Software\Orvanta\<key name>": the product
// key named by init ("Shared" before and after), the user's transfer permission with its cache, and the settings
// that default to the build's values.

#include "OV/GP/ProductRegistryKey.h"
#include "OV/GP/RegistryKey.h"

#include <cstdint>
#include <string>

namespace ov::uret {

inline constexpr const char* kSharedKeyName = "Shared";
inline constexpr uint32_t kUserRead = OV::GP::kProductKeyUserRead;       // 9
inline constexpr uint32_t kUserReadWrite = OV::GP::kProductKeyUserWrite; // 15, created when missing

// The product key name: the product name after init, "Shared" before and after shutdown.
std::string productKeyName();
void setProductKeyName(const std::string& name);

// Opens "Software\Orvanta\" + a key name with kUserRead or kUserReadWrite.
using OV::GP::openProductRegistryKey;

// The cached permission: 0 not read yet, 1 no value stored, 2 stored no, 3 stored yes.
enum AllowState : int { kAllowUnread = 0, kAllowUnset = 1, kAllowNo = 2, kAllowYes = 3 };
void resetAllowState();
// Stores the user's choice in the cache and, when it changed, as "uret-allow-transfer" in the product key.
void storeAllowTransfer(bool allowed);

// A text setting read from the product key, then from "Shared"; fallback when neither has it.
std::string readTextSetting(const char* name, const std::string& fallback);

// The settings that default to the build's values.
std::string configurationLocation(); // "uret-configuration-location"
std::string defaultProjectToken();   // "uret-project-token"
std::string secondProjectToken();    // "uret-second-project-token"
std::string distinctIdSalt();        // "uret-distinct-id-salt"

} // namespace ov::uret
