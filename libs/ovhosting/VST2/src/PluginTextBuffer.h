#pragma once

// A buffer that an effect writes a text into. The interface fixes the field's length (64 bytes for an effect's name,
// 128 for a vendor's or a shell member's name), but effects are known to write past it: the buffer has room far
// beyond the field, on the heap, and the text is cut to the field's length.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace OV::HOSTING {

inline constexpr std::size_t kEffectNameBytes = 64;
inline constexpr std::size_t kVendorNameBytes = 128;
inline constexpr std::size_t kShellNameBytes = 128;

class PluginTextBuffer {
public:
    static constexpr std::size_t kRoom = 64 * 1024;

    PluginTextBuffer() : m_bytes(std::make_unique<char[]>(kRoom)) {} // zeroed

    char* data() { return m_bytes.get(); }
    // The text up to its first zero, at most fieldBytes long.
    std::string text(std::size_t fieldBytes) const {
        return std::string(m_bytes.get(), ::strnlen(m_bytes.get(), fieldBytes));
    }

private:
    std::unique_ptr<char[]> m_bytes;
};

} // namespace OV::HOSTING
