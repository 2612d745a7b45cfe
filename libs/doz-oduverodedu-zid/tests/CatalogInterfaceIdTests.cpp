/*
 * Tests how an interface identifier text becomes a GUID. The identifiers are fixed-capacity
 * strings that hold a magic word or a braced GUID text, and InterfaceIdResolver turns either into
 * an InterfaceGuid. The resolver under test gets a callable that supplies the HID class GUID, so
 * the tests choose the answer and can count the queries; the last test also asks the process-wide
 * instance.
 */
#include "OV/DeviceIds.h"
#include "OV/QHL2/InterfaceDescriptor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace OV::QHL2;

namespace {

// value_or gives a default GUID after a failed parse, so the failure is reported with its text and
// the test runs on instead of reading an empty optional.
InterfaceGuid guidOf(std::string_view text) {
    const auto guid = parseBracedGuid(text);
    EXPECT_TRUE(guid.has_value()) << text;
    return guid.value_or(InterfaceGuid{});
}

WindowsInterfaceId windowsId(const std::string& text) {
    return WindowsInterfaceId(text.data(), text.size());
}

// A made-up value: getting it back shows that the answer came from the injected callable.
const InterfaceGuid kTestHidGuid{0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};

} // namespace

TEST(CatalogInterfaceId, MagicWordsHaveTheirLengths) {
    EXPECT_EQ(usbGuidMagic().size(), 14u);
    EXPECT_EQ(hidGuidMagic().size(), 14u);
    EXPECT_EQ(ovdfuGuidMagic().size(), 16u);
    EXPECT_EQ(oviapGuidMagic().size(), 16u);
    EXPECT_EQ(ovbdGuidMagic().size(), 15u);
    EXPECT_EQ(std::string(ovbdGuidMagic().c_str()), "ovbd-guid-magic");
}

TEST(CatalogInterfaceId, FixedCapacityRefusesLongerTexts) {
    WindowsInterfaceId id;
    const std::string guid38 = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    ASSERT_EQ(guid38.size(), 38u);
    id = windowsId(guid38);
    EXPECT_EQ(id.size(), 38u);
    try {
        id.assign(guid38 + "x");
        FAIL() << "a 39-character text was taken";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "count > max_size()");
    }
    // The refused assign must leave the earlier length in place.
    EXPECT_EQ(id.size(), 38u);
    MacInterfaceId mac;
    // Both sides of the limit are tested: 52 characters fit, 53 do not.
    EXPECT_NO_THROW(mac.assign(std::string(52, 'm')));
    EXPECT_THROW(mac.assign(std::string(53, 'm')), std::length_error);
}

TEST(CatalogInterfaceId, ResolvesMagicWordsAndGuidTexts) {
    InterfaceIdResolver resolver([] { return kTestHidGuid; });
    struct Case {
        std::string id;
        bool ok;
        InterfaceGuid guid;
    };
    // Each id here has at most 38 characters, since a longer one would not fit a
    // WindowsInterfaceId and resolve would not be reached.
    const Case cases[] = {
        {"usb-guid-magic", true, guidOf("{A5DCBF10-6530-11D2-901F-00C04FB951ED}")},
        {"hid-guid-magic", true, kTestHidGuid},
        {"ovdfu-guid-magic", true, guidOf(OV::DeviceIds::kOvdfuInterfaceGuid)},
        {"oviap-guid-magic", true, guidOf(OV::DeviceIds::kOviapInterfaceGuid)},
        {"ovbd-guid-magic", true, guidOf(OV::DeviceIds::kOvbdInterfaceGuid)},
        {"{01234567-89ab-cdef-0123-456789ABCDEF}", true,
         InterfaceGuid{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}}},
        // Another case, or a character more or less, is not a magic word, and no GUID text either.
        {"HID-guid-magic", false, {}},
        {"hid-guid-magi", false, {}},
        {"hid-guid-magicc", false, {}},
        {"ovbd-guid-magic ", false, {}},
        {"", false, {}},
        {"01234567-89AB-CDEF-0123-456789ABCDEF", false, {}},
        {"{01234567-89AB-CDEF-0123-456789ABCDE}", false, {}},
        {"{01234567-89AB-CDEF-0123+456789ABCDEF}", false, {}},
        {"{0123456G-89AB-CDEF-0123-456789ABCDEF}", false, {}},
        {"(01234567-89AB-CDEF-0123-456789ABCDEF)", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Preset to a value that no case expects, so a resolve that fails after writing part of
        // its result is noticed.
        InterfaceGuid out{7, 7, 7, {}};
        EXPECT_EQ(resolver.resolve(windowsId(c.id), out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.guid);
        } else {
            EXPECT_EQ(out, (InterfaceGuid{7, 7, 7, {}})); // untouched on failure
        }
    }
    for (std::string_view guid : {OV::DeviceIds::kOvdfuInterfaceGuid, OV::DeviceIds::kOviapInterfaceGuid,
                                  OV::DeviceIds::kOvbdInterfaceGuid, OV::DeviceIds::DriverGuid::kG39}) {
        InterfaceGuid out;
        EXPECT_TRUE(resolver.resolve(windowsId(std::string(guid)), out)) << guid;
    }
}

TEST(CatalogInterfaceId, HidClassIsAskedOncePerProcess) {
    std::atomic<int> queries{0};
    InterfaceIdResolver resolver([&] {
        ++queries;
        return kTestHidGuid;
    });
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 50; ++k) {
                InterfaceGuid out;
                // Mismatches are counted in an atomic and checked after the joins; 6 threads with
                // 50 calls each make 300 resolves for one query.
                if (!resolver.resolve(hidGuidMagic(), out) || !(out == kTestHidGuid))
                    ++wrong;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(queries.load(), 1);
    EXPECT_EQ(wrong.load(), 0);

    // The shared instance has no injected GUID to compare with, so only agreement between two
    // calls and a result other than the default are checked.
    InterfaceGuid first;
    InterfaceGuid second;
    ASSERT_TRUE(InterfaceIdResolver::instance().resolve(hidGuidMagic(), first));
    ASSERT_TRUE(InterfaceIdResolver::instance().resolve(hidGuidMagic(), second));
    EXPECT_EQ(first, second);
    EXPECT_NE(first, InterfaceGuid{});
}
