#include "core/RequestText.h"

#include "OV/GP/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2::SERVER {

namespace {

bool isIdentifierCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

std::optional<std::string> boundedText(const Message& message, size_t offset, size_t end, size_t maxBytes) {
    end = std::min(end, message.recordSize());
    if (offset >= end) {
        return std::string();
    }
    const size_t available = std::min(end - offset, maxBytes);
    const auto* begin = reinterpret_cast<const char*>(message.data() + offset);
    const void* zero = std::memchr(begin, 0, available);
    if (zero == nullptr) {
        return std::nullopt;
    }
    return std::string(begin, static_cast<const char*>(zero));
}

std::optional<std::string> receivedText(const Message& message, size_t offset, size_t maxBytes) {
    return boundedText(message, offset, receivedEnd(message), maxBytes);
}

std::optional<std::string> receivedTextUTF16(const Message& message, size_t offset, size_t maxUnits) {
    const size_t end = receivedEnd(message);
    if (offset >= end) {
        return std::string();
    }
    const size_t available = std::min((end - offset) / 2, maxUnits);
    std::u16string units;
    for (size_t i = 0; i < available; ++i) {
        const uint8_t* p = message.data() + offset + 2 * i;
        const auto unit = char16_t(p[0] | (p[1] << 8));
        if (unit == 0) {
            return GP::toUtf8(units);
        }
        units.push_back(unit);
    }
    return std::nullopt;
}

std::optional<std::string> pipeNameIdentifier(std::string_view text) {
    std::string identifier;
    for (unsigned char c : text) {
        if (isIdentifierCharacter(c)) {
            identifier += char(c);
        }
    }
    if (identifier.size() > kMaxIdentifierLength) {
        return std::nullopt;
    }
    return identifier;
}

bool isPipeNameIdentifier(std::string_view text) {
    return !text.empty() && text.size() <= kMaxIdentifierLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return isIdentifierCharacter(uint8_t(c)); });
}

bool isForwardPortName(std::string_view text) {
    if (text.empty() || text.size() > kMaxIdentifierLength) {
        return false;
    }
    size_t segmentStart = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            if (i == segmentStart) {
                return false; // a leading, trailing or doubled dot
            }
            segmentStart = i + 1;
        } else if (!isIdentifierCharacter(uint8_t(text[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace OV::QHL2::SERVER
