#pragma once

// What the server models of the older controllers use for the user-data records they keep themselves: the fill
// that marks a record "nothing read yet", the id normalisation before a write, the id initialisers of the three
// models that use one instead, and the report-id byte of a buffer.

#include <cstdint>
#include <span>

namespace OV::QHL2::OlderUserData {

// Every byte 0xFF.
void fillRecord(std::span<uint8_t> record);

// An id is kept when its high 24 bits are the model's family id (product id << 16, byte 2 zero) and its version
// byte is at least the model's minimum; otherwise it becomes the family id with the model's default version. An
// id of a product without a rule is returned as it is.
uint32_t normalizeUserDataId(uint16_t productId, uint32_t id);
// Whether the product has a normalisation rule.
bool hasUserDataIdRule(uint16_t productId);

// The F1's six-byte id record: bytes 0-1 the 16-bit value 1, byte 2 kept, bytes 3-5 zero.
void initializeF1UserDataId(std::span<uint8_t, 6> record);
// The S2 MK1's and S4 MK1's 32-bit id.
inline void initializeUserDataWordId(uint32_t& id) {
    id = 1;
}

// Stores the byte as the report id of a report buffer (its first byte); an empty buffer is left alone.
void setReportIdByte(std::span<uint8_t> buffer, uint8_t reportId);

} // namespace OV::QHL2::OlderUserData
