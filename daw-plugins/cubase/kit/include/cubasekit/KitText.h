#pragma once

// Texts that cross the kit: a host fills a caller's buffer with a zero-terminated text and the plug-in fills the
// host's fixed-size records.

#include <cstring>
#include <string>

namespace Steinberg {

// The text in a buffer the host filled: up to its first zero byte, never past size bytes.
inline std::string textFromBuffer(const char* buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return {};
    }
    return std::string(buffer, ::strnlen(buffer, static_cast<size_t>(size)));
}

// Copies the text into a fixed field of size bytes, cut to size - 1 bytes and always zero-terminated.
template <size_t Size> void copyToField(char (&field)[Size], const char* text) {
    static_assert(Size > 0);
    const size_t length = text != nullptr ? ::strnlen(text, Size - 1) : 0;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

} // namespace Steinberg
