/*
 * Checks the identifiers of the two plug-in formats: their bytes, equality and ordering, and the
 * registry of factories chosen by kind. Equality and order take the class into account before the
 * value, so identifiers of both formats can be sorted together. The registry is shared by the
 * process, and what a test adds to it is not removed here.
 */
#include "OV/HOSTING/PluginUID.h"
#include "OV/HOSTING/PluginUIDFactory.h"

#include <gtest/gtest.h>

namespace OV::HOSTING {
namespace {

// Bytes not given stay zero. At most 16 may be passed, because the copy does not check the room in
// the array.
VST3UID classId(std::initializer_list<std::uint8_t> leading) {
    VST3UID uid;
    std::copy(leading.begin(), leading.end(), uid.cid.begin());
    return uid;
}

TEST(PluginUIDTests, BytesAndKinds) {
    const VST2UID vst2(0x41424344);
    // The lowest byte comes first: 0x41424344 starts with 0x44.
    EXPECT_EQ(vst2.bytes(), (std::vector<std::uint8_t>{0x44, 0x43, 0x42, 0x41}));
    EXPECT_EQ(vst2.kind(), 1u);
    const VST3UID vst3 = classId({1, 2, 3});
    EXPECT_EQ(vst3.bytes().size(), 16u);
    EXPECT_EQ(vst3.bytes()[2], 3);
    EXPECT_EQ(vst3.kind(), 2u);
    EXPECT_EQ(VST3UID().bytes(), std::vector<std::uint8_t>(16, 0));
}

TEST(PluginUIDTests, EqualityNeedsTheSameClassAndValue) {
    EXPECT_TRUE(VST2UID(5).equals(VST2UID(5)));
    EXPECT_FALSE(VST2UID(5).equals(VST2UID(6)));
    // Both values are all zero, so only the class tells them apart; the next line checks the other
    // direction.
    EXPECT_FALSE(VST2UID(0).equals(VST3UID()));
    EXPECT_FALSE(VST3UID().equals(VST2UID(0)));
    EXPECT_TRUE(classId({9, 8}).equals(classId({9, 8})));
    EXPECT_FALSE(classId({9, 8}).equals(classId({9, 7})));
}

TEST(PluginUIDTests, OrderAcrossAndWithinKinds) {
    // Every VST2 id orders before every VST3 id, whatever the values.
    EXPECT_TRUE(VST2UID(0xFFFFFFFF).less(VST3UID()));
    EXPECT_FALSE(VST3UID().less(VST2UID(0)));
    // VST2 ids are unsigned.
    EXPECT_TRUE(VST2UID(1).less(VST2UID(0x80000000)));
    // An identifier is never less than itself, which sorted containers rely on.
    EXPECT_FALSE(VST2UID(3).less(VST2UID(3)));
    // VST3 bytes compare as signed 8-bit values.
    EXPECT_TRUE(classId({0xFF}).less(classId({0x01})));
    // As a signed byte 0xFF is -1 and sorts before 1. In the next check the first bytes tie and
    // 0x80, which is -128, sorts before 127.
    EXPECT_FALSE(classId({0x01}).less(classId({0xFF})));
    EXPECT_TRUE(classId({0x01, 0x80}).less(classId({0x01, 0x7F})));
    EXPECT_TRUE(classId({0x01, 0x02}).less(classId({0x01, 0x03})));
    EXPECT_FALSE(classId({0x01}).less(classId({0x01})));
}

TEST(PluginUIDTests, FactoryRegistryKeepsTheFirstOfEachKind) {
    const std::int32_t kind = 9001; // a kind no other test registers
    PluginUIDFactory first(
        kind, [](const PluginUID&) { return std::string("first"); },
        [](const PluginDescriptor&) { return std::nullopt; });
    // The move is real: registering empties the argument, so its callables can't be used
    // afterwards.
    registerPluginUIDFactory(std::move(first));
    EXPECT_FALSE(first.uidText);

    PluginUIDFactory second(
        kind, [](const PluginUID&) { return std::string("second"); },
        [](const PluginDescriptor&) { return std::nullopt; });
    registerPluginUIDFactory(std::move(second));
    EXPECT_FALSE(second.uidText) << "the argument's callables are released either way";
    EXPECT_FALSE(second.subCategory);

    int found = 0;
    for (const auto& factory : registeredPluginUIDFactories()) {
        // The registry may also hold factories registered elsewhere, so only this test's kind is
        // looked at.
        if (factory.kind != kind)
            continue;
        ++found;
        EXPECT_EQ(factory.uidText(VST2UID(1)), "first");
    }
    // Exactly one entry: the second registration neither replaced the first nor was added beside
    // it.
    EXPECT_EQ(found, 1);
}

} // namespace
} // namespace OV::HOSTING
