#pragma once

// Message digests, UUID text and base64 encoding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OV::GP {

// Digest kinds; any other value is no digest.
inline constexpr int32_t kDigestMD5 = 1;    // 16 bytes
inline constexpr int32_t kDigestSHA1 = 2;   // 20 bytes
inline constexpr int32_t kDigestSHA256 = 3; // 32 bytes

// The digest of size bytes at data (null data digests zero bytes); empty for an unknown kind, and when the system's
// digest library cannot be loaded (it is loaded at the first call).
std::vector<uint8_t> digest(const void* data, size_t size, int32_t kind);

// The digest of the text's bytes as lowercase hexadecimal; empty for an unknown kind.
std::string digestHex(std::string_view text, int32_t kind);

using Uuid = std::array<uint8_t, 16>;

// A random (version 4) UUID from the operating system's random source.
Uuid randomUuid();

// The 36-character text of a UUID: 8-4-4-4-12 lowercase hexadecimal groups in the byte order given.
std::string uuidToString(const Uuid& bytes);

// Standard base64 with "=" padding.
std::string base64Encode(const void* data, size_t size);

// Decodes standard base64 with "=" padding; nullopt when the text is not such an encoding.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

} // namespace OV::GP
