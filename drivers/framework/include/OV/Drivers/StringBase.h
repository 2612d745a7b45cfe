#pragma once

// A counted string of 16-bit characters in the driver pool: a zero-terminated buffer and its character count.

#include "OV/Drivers/Pool.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace OV::Drivers {

template <typename Char> class StringBase;

template <> class StringBase<unsigned short> {
public:
    StringBase() = default;
    ~StringBase();
    StringBase(const StringBase&) = delete;
    StringBase& operator=(const StringBase&) = delete;

    // Appends count characters of text; on allocation failure the old content stays and a message is printed.
    void append(const unsigned short* text, size_t count);
    // Takes a terminated copy of count characters; on failure the string is left empty.
    void clone(const unsigned short* text, size_t count);
    // A new string: a followed by b.
    static void concat(StringBase& result, const StringBase& a, const StringBase& b);

    const unsigned short* buffer() const { return m_buffer; }
    size_t count() const { return m_count; }
    std::u16string text() const;

    // The framework's counted-string view: Length count*2, MaximumLength count*2+2.
    uint16_t length() const { return uint16_t(m_count * 2); }
    uint16_t maximumLength() const { return uint16_t(m_count * 2 + 2); }

private:
    unsigned short* m_buffer = nullptr;
    size_t m_count = 0;
};

} // namespace OV::Drivers
