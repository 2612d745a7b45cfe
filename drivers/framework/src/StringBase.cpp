/*
 * Keeps a 16-bit string in one pool block with a terminating zero, which the count leaves out.
 * Running out of memory is reported through driverPrint and not to the caller.
 */
#include "OV/Drivers/StringBase.h"

#include "OV/Drivers/DebugPrint.h"

#include <cstring>

namespace OV::Drivers {

StringBase<unsigned short>::~StringBase() {
    poolFree(m_buffer);
}

// Builds the joined text in a new block and frees the old one last, so text may point into this
// string's own buffer, and a failed allocation leaves the string as it was. Adding 2 characters to
// 2 asks for 2 + 2 + 1 = 5 characters.
void StringBase<unsigned short>::append(const unsigned short* text, size_t count) {
    const size_t characters = m_count + count + 1;
    auto* buffer = static_cast<unsigned short*>(poolAllocate(characters * sizeof(unsigned short)));
    if (buffer == nullptr) {
        driverPrint("StringBase<unsigned short>::append: Out of memory in StringBase::append (0x%08X bytes)!\n",
                    unsigned(characters));
        return;
    }
    if (m_count > 0) {
        std::memcpy(buffer, m_buffer, m_count * sizeof(unsigned short));
    }
    if (count > 0) {
        std::memcpy(buffer + m_count, text, count * sizeof(unsigned short));
    }
    buffer[m_count + count] = 0;
    poolFree(m_buffer);
    m_buffer = buffer;
    m_count += count;
}

// Unlike append, this frees the old block before allocating, so text must not point into it, and a
// failure leaves the string empty.
void StringBase<unsigned short>::clone(const unsigned short* text, size_t count) {
    poolFree(m_buffer);
    m_buffer = nullptr;
    m_count = 0;
    auto* buffer = static_cast<unsigned short*>(poolAllocate((count + 1) * sizeof(unsigned short)));
    if (buffer == nullptr) {
        driverPrint("StringBase<unsigned short>::clone: Out of memory in StringBase::clone (0x%08X bytes)!\n",
                    unsigned(count + 1));
        return;
    }
    if (count > 0) {
        std::memcpy(buffer, text, count * sizeof(unsigned short));
    }
    buffer[count] = 0;
    m_buffer = buffer;
    m_count = count;
}

// result has to be a separate object from a and b, since clone frees its block before a is read.
void StringBase<unsigned short>::concat(StringBase& result, const StringBase& a, const StringBase& b) {
    result.clone(a.m_buffer, a.m_count);
    result.append(b.m_buffer, b.m_count);
}

std::u16string StringBase<unsigned short>::text() const {
    return m_buffer == nullptr ? std::u16string() : std::u16string(m_buffer, m_buffer + m_count);
}

} // namespace OV::Drivers
