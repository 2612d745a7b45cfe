#include "OV/GP/ResourceRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using OV::GP::ByteRange;
using OV::GP::InternedString;
using OV::GP::ResourceId;
namespace ResourceRegistry = OV::GP::ResourceRegistry;

InternedString intern(const std::string& text) {
    return InternedString::fromString(text);
}

// The registry is process-wide: every test registers names and numbers of its own.
const std::uint8_t kFirst[] = {1, 2, 3};
const std::uint8_t kSecond[] = {4, 5};

void expectRange(ByteRange found, const std::uint8_t* data, std::uint64_t size) {
    EXPECT_EQ(found.data, data);
    EXPECT_EQ(found.size, size);
}

void expectError(const std::function<void()>& call, const char* message) {
    try {
        call();
        ADD_FAILURE() << "no error, expected \"" << message << '"';
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

TEST(ResourceRegistry, IdKeyHashIsFnvOfTheIdPlusTheScaledTypeHash) {
    const struct {
        std::int32_t id;
        const char* type;
        std::uint64_t hash;
    } cases[] = {
        {0, "PNG", 0x98b4f1cadb7e13f5ULL},   {1, "PNG", 0xf8ba45c285485764ULL},
        {-1, "TTFd", 0xbd7e7117e0013951ULL}, {0x12345678, "STYLESHEET", 0xa58dfd0798b0b365ULL},
        {1, "", 0x949981f02f95d764ULL},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OV::GP::ResourceIdHash{}(ResourceId{c.id, intern(c.type)}), c.hash) << c.id << ' ' << c.type;
    }
}

TEST(ResourceRegistry, FindsARegisteredResourceByNameAndByTypeAndNumber) {
    auto& entry = ResourceRegistry::add(intern("test.png"), intern("test/found.png"), 9001, {kFirst, sizeof kFirst});
    EXPECT_EQ(entry.first.id, 9001);
    EXPECT_TRUE(entry.first.type == intern("test.png"));
    expectRange(entry.second, kFirst, sizeof kFirst);

    // Keys are interned handles: the same texts interned again find the entry.
    expectRange(ResourceRegistry::findByName(intern(std::string("test/") + "found.png")), kFirst, sizeof kFirst);
    expectRange(ResourceRegistry::findById(intern("test.png"), 9001), kFirst, sizeof kFirst);
    EXPECT_EQ(OV::GP::resourceMapByName().count(intern("test/found.png")), 1u);
}

TEST(ResourceRegistry, OneNumberMayExistUnderSeveralTypes) {
    ResourceRegistry::add(intern("test.ttf"), intern("test/one.ttf"), 1, {kFirst, sizeof kFirst});
    ResourceRegistry::add(intern("test.css"), intern("test/one.css"), 1, {kSecond, sizeof kSecond});
    expectRange(ResourceRegistry::findById(intern("test.ttf"), 1), kFirst, sizeof kFirst);
    expectRange(ResourceRegistry::findById(intern("test.css"), 1), kSecond, sizeof kSecond);
}

TEST(ResourceRegistry, DuplicatesAreRefused) {
    ResourceRegistry::add(intern("test.dup"), intern("test/dup-a"), 7, {kFirst, sizeof kFirst});

    // The same name under another type and number.
    expectError(
        [] {
            ResourceRegistry::add(intern("test.other"), intern("test/dup-a"), 8, {kSecond, 2});
        },
        "resource already registered");
    expectRange(ResourceRegistry::findByName(intern("test/dup-a")), kFirst, sizeof kFirst);
    expectError([] { ResourceRegistry::findById(intern("test.other"), 8); }, "resource not found");

    // A new name with a type and number that are taken: refused, but the name stays registered.
    expectError(
        [] {
            ResourceRegistry::add(intern("test.dup"), intern("test/dup-b"), 7, {kSecond, 2});
        },
        "resource already registered");
    expectRange(ResourceRegistry::findByName(intern("test/dup-b")), kSecond, 2);
    expectRange(ResourceRegistry::findById(intern("test.dup"), 7), kFirst, sizeof kFirst);
}

TEST(ResourceRegistry, UnknownKeysAreNotFoundAndChangeNothing) {
    ResourceRegistry::add(intern("test.known"), intern("test/known"), 3, {kFirst, sizeof kFirst});
    const std::size_t byName = OV::GP::resourceMapByName().size();
    const std::size_t byId = OV::GP::resourceMapById().size();

    expectError([] { ResourceRegistry::findByName(intern("test/unknown")); }, "resource not found");
    expectError([] { ResourceRegistry::findByName(intern("test/KNOWN")); }, "resource not found");
    expectError([] { ResourceRegistry::findById(intern("test.known"), 4); }, "resource not found");
    expectError([] { ResourceRegistry::findById(intern("test.unknown"), 3); }, "resource not found");
    EXPECT_EQ(OV::GP::resourceMapByName().size(), byName);
    EXPECT_EQ(OV::GP::resourceMapById().size(), byId);
}

TEST(ResourceRegistry, AnEmptyResourceIsKeptAsRegistered) {
    ResourceRegistry::add(intern("test.empty"), intern("test/empty"), 0, {kFirst, 0});
    expectRange(ResourceRegistry::findByName(intern("test/empty")), kFirst, 0);
    expectRange(ResourceRegistry::findById(intern("test.empty"), 0), kFirst, 0);
}

} // namespace
