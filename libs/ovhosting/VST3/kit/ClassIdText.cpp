/*
 * Converts class ids between their 16 stored bytes and 32-digit texts. Both directions swap the
 * same leading bytes, so a text parsed here prints back as the same digits in upper case.
 */
#include "ClassIdText.h"

#include <cstdio>
#include <cstring>

namespace VST3 {

std::string classIdText(const ClassId& id) {
    char text[33];
    // Stored bytes 78 56 34 12 at the front print as "12345678"; the 33 characters hold 32 digits
    // and the closing zero.
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X%02X", id[3], id[2],
                  id[1], id[0], id[5], id[4], id[7], id[6], id[8], id[9], id[10], id[11], id[12], id[13], id[14],
                  id[15]);
    return text;
}

std::string classIdText(const char* tuid) {
    return classIdText(classIdOf(tuid));
}

ClassId classIdOf(const char* tuid) {
    ClassId id{};
    // Copies 16 raw bytes, zeros included, so tuid must point at a binary id and not at a text.
    std::memcpy(id.data(), tuid, id.size());
    return id;
}

std::optional<ClassId> classIdFromText(std::string_view text) {
    if (text.size() != 32)
        return std::nullopt;
    std::array<std::uint8_t, 16> inTextOrder{};
    for (std::size_t i = 0; i < 32; ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // The digits "A5" make the byte 0x0A first, then 0xA5.
        inTextOrder[i / 2] = std::uint8_t(inTextOrder[i / 2] << 4 | digit);
    }
    const auto& t = inTextOrder;
    return ClassId{t[3], t[2], t[1],  t[0],  t[5],  t[4],  t[7],  t[6],
                   t[8], t[9], t[10], t[11], t[12], t[13], t[14], t[15]};
}

} // namespace VST3
