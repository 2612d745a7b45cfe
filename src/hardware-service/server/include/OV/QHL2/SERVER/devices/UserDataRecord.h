#pragma once

// The user data the Rove and the X1 MK3 keep in the device: feature report 0xD0 of 32 bytes after the id. Bytes 1-4
// hold a little-endian id (the model's product id in the high 16 bits, byte 2 zero, byte 1 the data version),
// byte 5 the unit number; the rest is kept as read. The caller holds the device mutex around read and write.

#include <array>
#include <cstdint>
#include <string>

namespace OV::QHL2 {

class HIDDevice;

struct UserDataLayout {
    static constexpr uint8_t kReportId = 0xD0;
    static constexpr size_t kSize = 32;      // after the report id
    static constexpr size_t kIdOffset = 0;   // within the 32 bytes
    static constexpr size_t kUnitOffset = 4; // within the 32 bytes
};

class UserDataRecord {
public:
    // category: the model's log category; readFailureLogged: whether a failed read is logged.
    UserDataRecord(uint16_t productId, const char* category, bool readFailureLogged);

    // Reads the report; an id of the family (any version) is taken with its unit number (above 3 counts as 0).
    void read(HIDDevice& device, uint8_t& unitNumber);
    // Writes the copy with the family id (version 1 unless it is 2 or more) and the unit number, unless nothing
    // changed. False when nothing was written.
    bool write(HIDDevice& device, uint8_t unitNumber);
    // Back to "nothing read yet".
    void clear() { m_copy.fill(0xFF); }
    const std::array<uint8_t, UserDataLayout::kSize>& copy() const { return m_copy; }

private:
    uint32_t familyId() const { return uint32_t(m_productId) << 16; }
    bool inFamily(uint32_t id) const { return (id & 0xFFFFFF00u) == familyId(); }

    uint16_t m_productId;
    const char* m_category;
    bool m_readFailureLogged;
    std::array<uint8_t, UserDataLayout::kSize> m_copy{};
};

} // namespace OV::QHL2

namespace OV::QHL2 {

// The unit-number change of the models that keep it in their user data: only 0-3 and 255 are taken, an unchanged
// value does nothing. On a change it traces format (category, serial, old, new) under "Device" and stores the
// value; the caller then writes the user data. Answers whether the value changed.
bool changeUnitNumber(uint8_t& stored, uint8_t unit, const char* format, const std::string& serial);

} // namespace OV::QHL2
