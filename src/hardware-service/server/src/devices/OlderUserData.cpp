#include "devices/OlderUserData.h"

#include "OV/DeviceIds.h"

#include <algorithm>

namespace OV::QHL2::OlderUserData {

namespace {

namespace Product = DeviceIds::Product;

struct IdRule {
    uint16_t productId;
    uint8_t minimumVersion;
    uint8_t defaultVersion;
};

constexpr IdRule kRules[] = {
    {Product::kBrakkaMK2, 1, 0},      {Product::kBrakkaQuillMK2, 1, 0},    {Product::kBrakkaStudio, 1, 0},
    {Product::kSpindraDirixD2, 2, 1}, {Product::kSpindraDirixS2MK2, 1, 0}, {Product::kSpindraDirixS4MK2, 2, 1},
    {Product::kSpindraDirixS5, 2, 1}, {Product::kSpindraDirixS8, 3, 2},    {Product::kSpindraDirixX1MK2, 1, 0},
    {Product::kSpindraDirixZ1, 2, 1}, {Product::kSpindraDirixZ2, 2, 1},
};

const IdRule* ruleOf(uint16_t productId) {
    for (const IdRule& rule : kRules) {
        if (rule.productId == productId) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace

void fillRecord(std::span<uint8_t> record) {
    std::fill(record.begin(), record.end(), uint8_t(0xFF));
}

bool hasUserDataIdRule(uint16_t productId) {
    return ruleOf(productId) != nullptr;
}

uint32_t normalizeUserDataId(uint16_t productId, uint32_t id) {
    const IdRule* rule = ruleOf(productId);
    if (rule == nullptr) {
        return id;
    }
    const uint32_t family = uint32_t(productId) << 16;
    if ((id & 0xFFFFFF00u) == family && (id & 0xFFu) >= rule->minimumVersion) {
        return id;
    }
    return family | rule->defaultVersion;
}

void initializeF1UserDataId(std::span<uint8_t, 6> record) {
    record[0] = 1;
    record[1] = 0;
    record[3] = 0;
    record[4] = 0;
    record[5] = 0;
}

void setReportIdByte(std::span<uint8_t> buffer, uint8_t reportId) {
    if (!buffer.empty()) {
        buffer[0] = reportId;
    }
}

} // namespace OV::QHL2::OlderUserData
