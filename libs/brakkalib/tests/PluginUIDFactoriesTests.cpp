/*
 * Checks the text forms of plug-in ids, the category derived from a descriptor's flags, and the
 * process-wide table of id factories. The registration test may run after other code has already
 * registered the factories, so it compares the table before and after a repeated call instead of
 * expecting it to start empty.
 */
#include "OV/BRKCOMMON/HOSTING/PluginUIDFactories.h"

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/PluginUIDFactory.h"

#include <gtest/gtest.h>

namespace OV::BRKCOMMON::HOSTING {
namespace {

using namespace OV::HOSTING;

TEST(PluginUIDFactoriesTests, IdTexts) {
    // The 32-bit id is printed as a signed decimal, so 0xFFFFFFFF gives -1 and 0x80000000 gives
    // the smallest 32-bit value.
    EXPECT_EQ(vst2UidText(VST2UID(0xFFFFFFFF)), "-1");
    EXPECT_EQ(vst2UidText(VST2UID(1234)), "1234");
    EXPECT_EQ(vst2UidText(VST2UID(0x80000000)), "-2147483648");
    EXPECT_EQ(vst2UidText(VST2UID(0)), "0");

    VST3UID uid;
    for (std::size_t i = 0; i < 16; ++i)
        uid.cid[i] = std::uint8_t(i + 1);
    // The first four bytes are printed in reverse, then two pairs are each swapped, and the last
    // eight keep their order: 01 02 03 04 becomes 04030201, 05 06 becomes 0605 and 07 08 becomes
    // 0807.
    EXPECT_EQ(vst3UidText(uid), "0403020106050807090A0B0C0D0E0F10");
    uid.cid.fill(0xAB);
    EXPECT_EQ(vst3UidText(uid), "ABABABABABABABABABABABABABABABAB");

    // An id of the other format must fail with an exception and not be printed as if it were its
    // own.
    EXPECT_THROW(vst2UidText(VST3UID()), std::bad_cast);
    EXPECT_THROW(vst3UidText(VST2UID()), std::bad_cast);
}

TEST(PluginUIDFactoriesTests, Categories) {
    struct Case {
        std::uint32_t flags;
        const char* category; // nullptr: none
    };
    // Bit 0 is decisive: 3 has both low bits set and still gives "INSTR". Without it bit 1 gives
    // "FX", also beside other bits as in 0x12, and 0x10 alone gives no category.
    const Case cases[] = {{3, "INSTR"}, {1, "INSTR"}, {2, "FX"}, {0x12, "FX"}, {0x10, nullptr}, {0, nullptr}};
    for (const auto& c : cases) {
        VST3PluginDescriptor descriptor;
        descriptor.categoryFlags = c.flags;
        const auto category = descriptorCategory(descriptor);
        if (c.category) {
            ASSERT_TRUE(category.has_value()) << c.flags;
            EXPECT_EQ(category->get(), c.category);
        } else {
            EXPECT_FALSE(category.has_value()) << c.flags;
        }
    }
    // The texts are process-wide: every call hands out the same one.
    VST2PluginDescriptor a, b;
    a.categoryFlags = b.categoryFlags = 1;
    // Compares addresses, not texts.
    EXPECT_EQ(&descriptorCategory(a)->get(), &descriptorCategory(b)->get());
}

TEST(PluginUIDFactoriesTests, RegistrationRunsOnce) {
    auto countOf = [](std::int32_t kind) {
        int n = 0;
        for (const auto& factory : registeredPluginUIDFactories())
            n += factory.kind == kind;
        return n;
    };
    EXPECT_TRUE(registerPluginUIDFactories());
    const auto size = registeredPluginUIDFactories().size();
    EXPECT_TRUE(registerPluginUIDFactories());
    EXPECT_EQ(registeredPluginUIDFactories().size(), size);
    EXPECT_EQ(countOf(1), 1);
    EXPECT_EQ(countOf(2), 1);
    for (const auto& factory : registeredPluginUIDFactories()) {
        if (factory.kind == 1) {
            EXPECT_EQ(factory.uidText(VST2UID(7)), "7");
        } else if (factory.kind == 2) {
            EXPECT_EQ(factory.uidText(VST3UID()), std::string(32, '0'));
        }
    }
}

} // namespace
} // namespace OV::BRKCOMMON::HOSTING
