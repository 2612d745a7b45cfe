#pragma once

// Texts read from requests and from other services' replies: read only within the bytes that were received, and
// only when they end in a terminating zero there. Identifiers that become part of pipe names keep only ASCII
// letters, digits, '_' and '-' and are bounded in length.

#include "OV/QHL2/Message.h"
#include "OV/QHL2/SERVER/core/RequestWords.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace OV::QHL2::SERVER {

inline constexpr size_t kMaxIdentifierLength = 64;

// The 8-bit text at offset, ending in a zero within the received bytes and within maxBytes (zero included). No
// byte received at the offset gives the empty text; no zero within those bounds gives nothing.
std::optional<std::string> receivedText(const Message& message, size_t offset, size_t maxBytes);
// The same within [offset, end) of the record, for reply areas.
std::optional<std::string> boundedText(const Message& message, size_t offset, size_t end, size_t maxBytes);
// UTF-16 units at offset, ending in a zero unit as above, converted to UTF-8. Invalid UTF-16 raises the
// conversion error of the strict conversion.
std::optional<std::string> receivedTextUTF16(const Message& message, size_t offset, size_t maxUnits);

// The identifier made of the text's letters, digits, '_' and '-' (everything else is dropped); nothing when that
// is longer than kMaxIdentifierLength.
std::optional<std::string> pipeNameIdentifier(std::string_view text);
// The text is an identifier as it stands: not empty, only letters, digits, '_' and '-', not too long.
bool isPipeNameIdentifier(std::string_view text);
// A forward port from a device description file: identifiers joined by single dots (the form of a bundle
// identifier such as "com.example.Agent"), at most kMaxIdentifierLength bytes in all.
bool isForwardPortName(std::string_view text);

} // namespace OV::QHL2::SERVER
