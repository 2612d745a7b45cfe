#pragma once

// A scan section in the test's own memory, exactly as large as the scanner maps it (so that a read past its end is
// caught under AddressSanitizer), and the host's side of the blob stack written by hand.

#include "OV/BRAKKA/HOSTING/ScanMediator.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace OV::BRAKKA::HOSTING::Testing {

class ScanSectionFixture {
public:
    ScanSectionFixture() : m_words(std::make_unique<std::uint32_t[]>(ScanSectionLayout::kSectionSize / 4)) {
        std::memset(m_words.get(), 0, ScanSectionLayout::kSectionSize);
    }

    std::uint8_t* section() const { return reinterpret_cast<std::uint8_t*>(m_words.get()); }
    std::uint8_t* data() const { return section() + ScanSectionLayout::kDataOffset; }
    std::uint32_t top() const { return mediatorStackTop(section()); }
    void setTop(std::uint32_t top) const { std::memcpy(section() + ScanSectionLayout::kStackTopOffset, &top, 4); }
    std::uint32_t state() const { return mediatorState(section()); }

    // Appends raw bytes at the stack top and raises it.
    void append(std::string_view bytes) const {
        std::memcpy(data() + top(), bytes.data(), bytes.size());
        setTop(top() + std::uint32_t(bytes.size()));
    }
    void appendWord(std::uint32_t value) const { append(std::string_view(reinterpret_cast<const char*>(&value), 4)); }

    // A path request as the host pushes it: the blob (count K, K bytes; length word N) and the size entry N.
    void pushPath(std::string_view utf8) const {
        const auto k = std::uint32_t(utf8.size());
        appendWord(k);
        append(utf8);
        appendWord(k + 4);
        appendWord(k + 4);
        appendWord(4);
    }

private:
    std::unique_ptr<std::uint32_t[]> m_words;
};

} // namespace OV::BRAKKA::HOSTING::Testing
