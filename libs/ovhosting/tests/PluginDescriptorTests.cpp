/*
 * Checks the descriptors of VST2 and VST3 plug-ins: how a packed version number becomes text, what
 * the constructors fill in, and what copying and equality cover. The tests work on plain objects
 * and load no plug-in; the paths are only strings. The last test goes through the base class,
 * where the identifier is handed out as an independent copy that still knows its concrete type.
 */
#include "OV/HOSTING/PluginDescriptor.h"

#include <gtest/gtest.h>

#include <memory>

namespace OV::HOSTING {
namespace {

// Puts b3 in the highest byte: packed(0, 1, 2, 3) is 0x00010203. The widening comes before the
// shift because a byte would be promoted to a signed int, which a shift by 24 can overflow.
std::uint32_t packed(std::uint8_t b3, std::uint8_t b2, std::uint8_t b1, std::uint8_t b0) {
    return std::uint32_t(b3) << 24 | std::uint32_t(b2) << 16 | std::uint32_t(b1) << 8 | b0;
}

TEST(PluginDescriptorTests, VersionTextsOfBothFormats) {
    struct Case {
        std::uint32_t version;
        const char* vst2;
        const char* vst3;
    };
    // VST2 reads the lower three bytes and VST3 the upper three, so packed(1, 2, 3, 0) is "2.3.0"
    // in one and "1.2.3" in the other. In these cases a leading number of 0 gives "1.0.0":
    // packed(0, 1, 2, 3) would otherwise read "0.1.2" as VST3.
    const Case cases[] = {
        {0, "1.0.0", "1.0.0"},
        {packed(0, 1, 2, 3), "1.2.3", "1.0.0"},
        {packed(1, 0, 0, 0), "1.0.0", "1.0.0"},
        {packed(0, 255, 0, 0), "255.0.0", "1.0.0"},
        {packed(1, 2, 3, 0), "2.3.0", "1.2.3"},
        {packed(0, 255, 255, 255), "255.255.255", "1.0.0"},
        {packed(255, 255, 255, 255), "255.255.255", "255.255.255"},
    };
    for (const auto& c : cases) {
        VST2PluginDescriptor vst2;
        VST3PluginDescriptor vst3;
        vst2.vendorVersion = vst3.vendorVersion = c.version;
        EXPECT_EQ(vst2.versionText(), c.vst2) << std::hex << c.version;
        EXPECT_EQ(vst3.versionText(), c.vst3) << std::hex << c.version;
    }
}

TEST(PluginDescriptorTests, DefaultsAndConstructors) {
    const VST2PluginDescriptor vst2("/plugins/My Synth.x64.dll");
    // Only the last extension is cut from the file name, so the ".x64" stays. The VST3 descriptor
    // below takes no name from its path.
    EXPECT_EQ(vst2.name, "My Synth.x64");
    EXPECT_EQ(vst2.uid.id, 0u);
    EXPECT_EQ(vst2.code, 2);
    EXPECT_TRUE(vst2.flagC);
    EXPECT_FALSE(vst2.flagA);
    EXPECT_FALSE(vst2.flagB);
    EXPECT_EQ(vst2.lastWriteTime, 0);
    EXPECT_EQ(vst2.formatName(), "VST");
    EXPECT_EQ(vst2.nameSuffix(), " (VST)");

    VST3UID::ClassId classId{};
    // One byte that is not zero, so the comparison below cannot succeed with an identifier left at
    // its default.
    classId[3] = 7;
    const VST3PluginDescriptor vst3("/plugins/Fx.vst3", VST3UID(classId), "Vendor");
    EXPECT_EQ(vst3.vendor, "Vendor");
    EXPECT_EQ(vst3.name, "");
    EXPECT_EQ(vst3.uid.cid, classId);
    EXPECT_TRUE(vst3.compatibleIds.empty());
    EXPECT_EQ(vst3.formatName(), "VST3");
    EXPECT_EQ(vst3.nameSuffix(), " (VST3)");
}

TEST(PluginDescriptorTests, CopiesKeepEveryFieldAndTheCompatibleIds) {
    VST3PluginDescriptor original;
    original.flagB = true;
    original.flagC = false;
    original.code = -4;
    original.compatibleIds.push_back(VST3UID(VST3UID::ClassId{1}));
    const VST3PluginDescriptor copy(original);
    // Emptying the source after the copy shows that the copy has a list of its own.
    original.compatibleIds.clear();
    EXPECT_TRUE(copy.flagB);
    EXPECT_FALSE(copy.flagC);
    EXPECT_EQ(copy.code, -4);
    ASSERT_EQ(copy.compatibleIds.size(), 1u);
    EXPECT_EQ(copy.compatibleIds[0].cid[0], 1);
}

TEST(PluginDescriptorTests, EqualityLooksAtClassIdentifierVendorAndCodeOnly) {
    // The paths, and with them the names, differ from the start; version, category and flagA are
    // then changed on one side only. None of this may affect equality.
    VST2PluginDescriptor a("/a/One.dll");
    VST2PluginDescriptor b("/b/Two.dll");
    a.uid.id = b.uid.id = 0x41424344;
    a.vendor = b.vendor = "Vendor";
    a.vendorVersion = 5;
    a.categoryFlags = kCategoryInstrument;
    a.flagA = true;
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(b.equals(a));

    // From here one compared field differs at a time and is put back before the next, so each
    // failure has a single cause. The vendor comparison is case-sensitive.
    b.vendor = "VENDOR";
    EXPECT_FALSE(a.equals(b));
    b.vendor = "Vendor";
    b.code = 3;
    EXPECT_FALSE(a.equals(b));
    b.code = 2;
    b.uid.id = 1;
    EXPECT_FALSE(a.equals(b));

    // Both are at their defaults, so only the class can make them unequal, and it must do so from
    // either side.
    VST3PluginDescriptor c;
    VST2PluginDescriptor d;
    EXPECT_FALSE(c.equals(d));
    EXPECT_FALSE(d.equals(c));
    EXPECT_TRUE(c.equals(VST3PluginDescriptor()));
}

TEST(PluginDescriptorTests, MakerPluginsByVendorPrefix) {
    struct Case {
        const char* vendor;
        bool maker;
    };
    // The match is case-sensitive and anchored at the start: a longer vendor name passes, while a
    // shortened one or one with a word in front does not.
    const Case cases[] = {
        {"Orvanta", true}, {"Orvanta Instruments", true}, {"Orvant", false}, {"orvanta", false},
        {"", false},       {"The Orvanta", false},
    };
    for (const auto& c : cases) {
        VST2PluginDescriptor descriptor;
        descriptor.vendor = c.vendor;
        EXPECT_EQ(descriptor.isMakerPlugin(), c.maker) << c.vendor;
    }
}

TEST(PluginDescriptorTests, UidHandsOutADeepCopyOfTheConcreteIdentifier) {
    VST2PluginDescriptor vst2;
    vst2.uid.id = 77;
    // The call goes through the base because in the derived class the name uid means the data
    // member.
    const PluginDescriptor& base = vst2;
    PluginUIDCopy copy = base.uid();
    vst2.uid.id = 78;
    EXPECT_EQ(copy.as<VST2UID>().id, 77u);
    EXPECT_EQ(copy.type(), typeid(VST2UID));
    // Asking for the wrong identifier type throws instead of returning a misread object.
    EXPECT_THROW((void)copy.as<VST3UID>(), std::bad_cast);

    const PluginUIDCopy second = copy;
    // Replacing the first copy with another kind must not reach the second, so the two cannot
    // share one identifier.
    copy = PluginUIDCopy(VST3UID());
    EXPECT_EQ(second.as<VST2UID>().id, 77u);
    EXPECT_EQ(copy.get().kind(), 2u);
}

} // namespace
} // namespace OV::HOSTING
