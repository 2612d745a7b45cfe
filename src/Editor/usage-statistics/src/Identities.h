#pragma once

// The identities every usage event carries: the machine identity, the native identity other programs of the family
// leave in the public documents folder, and the distinct id, a salted hash that stands for the user without naming
// them. Identities that must last are kept in the "Shared" key of the user's settings, so every program of the
// family sends the same ones.

#include <string>
#include <utility>

namespace ov::uret {

inline constexpr const char* kMachineIdValue = "uret-machine-id";
inline constexpr const char* kDistinctIdValue = "uret-distinct-id";
// The native identity file, in the vendor folder of the public documents folder; larger files are not read.
inline constexpr const char* kNativeIdFileName = "tracking.json";
inline constexpr std::size_t kNativeIdFileLimit = 64 * 1024;

// The stored identity valueName: from "Shared", else from the product key; made when neither has it (the machine
// identity computed, any other a new random identifier). A value not found in "Shared" is written there; when that
// write fails the answer is empty.
std::string persistentId(const std::string& valueName);

// The firmware's product UUID when it is a real one (36 characters, not all F), else the hashed hardware text.
std::string computeMachineId();
// The firmware's product UUID as read; empty when it cannot be read.
std::string systemProductUuid();
// The MD5 of "<model identifier>; HD:<disk serial>" in the 8-4-4-4-12 form.
std::string hardwareIdText();
// The serial number of the machine's first disk, trimmed; empty when there is none.
std::string diskSerialNumber();
// The computer's vendor and model as the base library knows them.
std::string modelIdentifier();

// The string member "native-id" of the native identity file; empty when the file is missing, unreadable, too
// large, not JSON, not an object, or the member is not a string.
std::string nativeId();
// The whole native identity file; empty when it cannot be read or is larger than kNativeIdFileLimit.
std::string readNativeIdFile();

// (kind, id): the kind "user" when an account name is known, "machine" with the stored random identity when none
// is, "random" with a new identifier when that cannot be stored; id is "UID" and the SHA-256 in hexadecimal of the
// salt followed by the name with its ASCII letters in lower case.
std::pair<std::string, std::string> distinctId();

// 16 random bytes with the version nibble 4 and the variant bits 10, as lowercase 8-4-4-4-12 text.
std::string randomIdentifier();

} // namespace ov::uret
