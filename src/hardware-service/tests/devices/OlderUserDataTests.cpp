#include "devices/OlderUserData.h"

#include "OV/DeviceIds.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace OV::QHL2::Testing {
namespace {

namespace Product = DeviceIds::Product;

struct IdCase {
    std::string name;
    uint16_t product;
    uint32_t id;
    uint32_t expected;
};

class NormalizeUserDataId : public ::testing::TestWithParam<IdCase> {};

TEST_P(NormalizeUserDataId, KeepsOwnIdsFromTheMinimumVersion) {
    EXPECT_EQ(OlderUserData::normalizeUserDataId(GetParam().product, GetParam().id), GetParam().expected);
}

constexpr uint32_t family(uint16_t product) {
    return uint32_t(product) << 16;
}

INSTANTIATE_TEST_SUITE_P(
    Models, NormalizeUserDataId,
    ::testing::Values(IdCase{"MK2Version1Kept", Product::kBrakkaMK2, family(Product::kBrakkaMK2) | 1,
                             family(Product::kBrakkaMK2) | 1},
                      IdCase{"MK2Version0BecomesDefault0", Product::kBrakkaMK2, family(Product::kBrakkaMK2),
                             family(Product::kBrakkaMK2)},
                      IdCase{"S8Version2BecomesDefault2", Product::kSpindraDirixS8,
                             family(Product::kSpindraDirixS8) | 2, family(Product::kSpindraDirixS8) | 2},
                      IdCase{"S8Version3Kept", Product::kSpindraDirixS8, family(Product::kSpindraDirixS8) | 3,
                             family(Product::kSpindraDirixS8) | 3},
                      IdCase{"D2Version1BecomesDefault1", Product::kSpindraDirixD2,
                             family(Product::kSpindraDirixD2) | 0, family(Product::kSpindraDirixD2) | 1},
                      IdCase{"Z2ForeignIdReplaced", Product::kSpindraDirixZ2, family(Product::kSpindraDirixZ1) | 5,
                             family(Product::kSpindraDirixZ2) | 1},
                      IdCase{"X1MK2Byte2SetIsForeign", Product::kSpindraDirixX1MK2,
                             family(Product::kSpindraDirixX1MK2) | 0x0103, family(Product::kSpindraDirixX1MK2)},
                      IdCase{"BlankMemoryReplaced", Product::kSpindraDirixS5, 0xFFFFFFFF,
                             family(Product::kSpindraDirixS5) | 1},
                      IdCase{"ProductWithoutRuleUnchanged", Product::kSpindraDirixS2MK3, 0x12345678, 0x12345678}),
    [](const auto& info) { return info.param.name; });

TEST(OlderUserData, FillsInitialisersAndReportIdByte) {
    std::array<uint8_t, 12> record{};
    OlderUserData::fillRecord(record);
    EXPECT_EQ(record,
              (std::array<uint8_t, 12>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    std::array<uint8_t, 6> f1 = {9, 9, 9, 9, 9, 9};
    OlderUserData::initializeF1UserDataId(f1);
    EXPECT_EQ(f1, (std::array<uint8_t, 6>{1, 0, 9, 0, 0, 0})) << "byte 2 kept";
    uint32_t word = 0xFFFFFFFF;
    OlderUserData::initializeUserDataWordId(word);
    EXPECT_EQ(word, 1u);
    std::array<uint8_t, 3> buffer{};
    OlderUserData::setReportIdByte(buffer, 0xD0);
    EXPECT_EQ(buffer[0], 0xD0);
    OlderUserData::setReportIdByte({}, 0xD0); // nothing to write
}

} // namespace
} // namespace OV::QHL2::Testing
