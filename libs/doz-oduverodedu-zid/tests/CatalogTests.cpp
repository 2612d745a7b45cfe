/*
 * Checks the device catalog's table and its lookups against fixed expectations. The structure
 * tests walk DeviceCatalog::instance() record by record and compare counts, descriptors, layout
 * texts and selected rows, so adding a product means updating the totals here. One test walks the
 * older catalog in step with the current one to pin down where they differ. The lookup tests then
 * ask by vendor, product and kind, and compare descriptor addresses where identity matters.
 */
#include "OV/DeviceIds.h"
#include "OV/QHL2/DeviceCatalog.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace OV::QHL2;
namespace P = OV::DeviceIds::Product;
using OV::DeviceIds::kVendorId;

namespace {

std::string text(const WindowsInterfaceId& id) {
    return std::string(id.data(), id.size());
}

const ProductRecord* recordNamed(const DeviceCatalog& catalog, const std::string& name) {
    for (const ProductRecord& record : catalog) {
        // Only the first name counts, so an alias such as ds4m3 is not found this way. The result
        // points into the catalog, or is null when no record has the name.
        if (name == record.names.front())
            return &record;
    }
    return nullptr;
}

// Empty text and lower-case digits count as wrong: 1F passes, 1f does not.
bool isUpperHex(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'F'))
            return false;
    }
    return true;
}

// Counts the report heads and items of a layout text; false when a token breaks the grammar.
bool countLayout(const std::string& layout, std::map<char, int>& heads, std::map<char, int>& items) {
    // Tokens are separated by white space. A head such as I-1 opens a report, and items such as B2
    // must come after one. Each token counts once whatever its digits say: I-1 B2 adds one to
    // heads['I'] and one to items['B']. The maps are not cleared, so totals add up over several
    // calls, and tokens before a bad one stay counted.
    std::istringstream in(layout);
    std::string token;
    bool inReport = false;
    while (in >> token) {
        // Three characters are required, so a head without digits, such as I-, falls through to
        // the refusal at the end.
        if (token.size() >= 3 && token[1] == '-' && std::string("IOF").find(token[0]) != std::string::npos) {
            if (!isUpperHex(token.substr(2)))
                return false;
            ++heads[token[0]];
            inReport = true;
        } else if (token.size() >= 2 && std::string("bnBWDN").find(token[0]) != std::string::npos && inReport) {
            if (!isUpperHex(token.substr(1)))
                return false;
            ++items[token[0]];
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(CatalogStructure, HoldsTheCategoriesThenSixtyProductsWithUniqueIds) {
    const DeviceCatalog& catalog = DeviceCatalog::instance();
    ASSERT_EQ(catalog.size(), 64u);
    std::vector<std::string> firstNames;
    std::set<std::uint16_t> productIds;
    int index = 0;
    for (const ProductRecord& record : catalog) {
        firstNames.push_back(record.names.front());
        ASSERT_FALSE(record.interfaces.empty()) << record.names.front();
        // The first four records are categories, not products: product id 0 and a single interface
        // each, the first two with vendor id 0 and the other two with kVendorId.
        if (index < 4) {
            EXPECT_EQ(record.productId, 0);
            ASSERT_EQ(record.interfaces.size(), 1u);
            EXPECT_EQ(record.interfaces[0]->vendorId, index < 2 ? 0 : kVendorId);
            EXPECT_EQ(record.interfaces[0]->productId, 0);
        } else {
            EXPECT_NE(record.productId, 0) << record.names.front();
            // insert reports false for an id already in the set, which names the offending record;
            // the size check after the loop then confirms 60 distinct ids.
            EXPECT_TRUE(productIds.insert(record.productId).second) << "duplicate id of " << record.names.front();
            for (const InterfaceDescriptor* descriptor : record.interfaces) {
                EXPECT_EQ(descriptor->productId, record.productId) << record.names.front();
                EXPECT_EQ(descriptor->vendorId, kVendorId) << record.names.front();
            }
        }
        ++index;
    }
    EXPECT_EQ(productIds.size(), 60u);
    EXPECT_EQ(firstNames[0], "USB Devices");
    EXPECT_EQ(firstNames[3], "OV HID Devices");
    EXPECT_EQ(firstNames[4], "Orbel 2 DJ");
    EXPECT_EQ(firstNames[40], "VQ3305");
    EXPECT_EQ(firstNames[60], "Spindra Dirix X1 MK3");
    EXPECT_EQ(firstNames[63], "Kestrel Eval");
}

TEST(CatalogStructure, DescriptorsByKindAndIdentifier) {
    std::map<std::uint32_t, int> productKinds;
    std::map<std::string, int> vendorUsbIds;
    std::set<std::string> guidTexts;
    std::set<const InterfaceDescriptor*> distinct;
    int categoryDescriptors = 0;
    for (const ProductRecord& record : DeviceCatalog::instance()) {
        for (const InterfaceDescriptor* descriptor : record.interfaces) {
            // Collects addresses, not contents, so two records that shared one descriptor would
            // lower the total.
            distinct.insert(descriptor);
            const std::string id = text(descriptor->windowsId);
            if (record.productId == 0) {
                ++categoryDescriptors;
                EXPECT_TRUE(id == "usb-guid-magic" || id == "hid-guid-magic") << id;
                continue;
            }
            ++productKinds[descriptor->kind];
            // Vendor interfaces are grouped by magic word, with all GUID texts under one key; the
            // 17, 2 and 29 expected below add up to the 48 of kVendorUSB.
            if (descriptor->kind == kVendorUSB)
                ++vendorUsbIds[id.front() == '{' ? "guid" : id];
            if (id.front() == '{') {
                EXPECT_TRUE(parseBracedGuid(id).has_value()) << id;
                // Taken from every product kind, not just kVendorUSB, and repeated texts collapse,
                // so the size of this set is not tied to the 29 counted under "guid".
                guidTexts.insert(id);
            }
            const std::string mac(descriptor->macId.data(), descriptor->macId.size());
            EXPECT_EQ(mac, descriptor->kind == kHID              ? "IOHIDDevice"
                           : descriptor->kind == kLegacyAudioUSB ? std::string(OV::DeviceIds::kLegacyAudioClassName)
                                                                 : "IOUSBDevice");
        }
    }
    // Equal contents are still one descriptor per record.
    EXPECT_EQ(distinct.size(), 109u);
    EXPECT_EQ(categoryDescriptors, 4);
    EXPECT_EQ(productKinds[kLegacyAudioUSB], 14);
    EXPECT_EQ(productKinds[kHID], 40);
    EXPECT_EQ(productKinds[kVendorUSB], 48);
    EXPECT_EQ(productKinds[kVendorUSB2], 3);
    EXPECT_EQ(vendorUsbIds["ovdfu-guid-magic"], 17);
    EXPECT_EQ(vendorUsbIds["ovbd-guid-magic"], 2);
    EXPECT_EQ(vendorUsbIds["guid"], 29);
    EXPECT_EQ(guidTexts.size(), 39u);
}

TEST(CatalogStructure, LayoutTextsFollowTheGrammarAndTotals) {
    std::map<char, int> heads;
    std::map<char, int> items;
    int withLayout = 0;
    for (const ProductRecord& record : DeviceCatalog::instance()) {
        bool hasHid = false;
        for (const InterfaceDescriptor* descriptor : record.interfaces)
            hasHid |= descriptor->kind == kHID;
        // A layout has to be present exactly when a product has a HID interface; category records
        // carry none, whatever the kind of their interface.
        if (record.productId == 0 || !hasHid) {
            EXPECT_EQ(record.hidLayout, nullptr) << record.names.front();
            continue;
        }
        ASSERT_NE(record.hidLayout, nullptr) << record.names.front();
        ++withLayout;
        EXPECT_TRUE(countLayout(record.hidLayout, heads, items)) << record.names.front();
    }
    // Equal to the 40 HID descriptors counted in the test above, so each of these products has
    // exactly one HID interface.
    EXPECT_EQ(withLayout, 40);
    // Totals over all 40 layouts, 93 + 218 + 241 = 552 report heads; adding or removing a token in
    // one layout text moves them.
    EXPECT_EQ(heads['I'], 93);
    EXPECT_EQ(heads['O'], 218);
    EXPECT_EQ(heads['F'], 241);
    EXPECT_EQ(items['B'], 485);
    EXPECT_EQ(items['W'], 204);
    EXPECT_EQ(items['D'], 85);
    EXPECT_EQ(items['b'], 52);
    EXPECT_EQ(items['n'], 37);
    EXPECT_EQ(items['N'], 1);

    const DeviceCatalog& catalog = DeviceCatalog::instance();
    EXPECT_STREQ(recordNamed(catalog, "Spindra Dirix F1")->hidLayout, "I-1 b20 B1 W8 O-80 B50 F-D0 B6 W14 B11 F-F0 B8");
    EXPECT_STREQ(recordNamed(catalog, "Spindra Audio 2 MK2")->hidLayout, "I-1 B2");
    EXPECT_STREQ(recordNamed(catalog, "Brakka Quill MK1")->hidLayout,
                 "I-1 b20 n2 I-20 W20 O-80 B4E O-E0 W4 B100 F-F8 W2 B6");
}

TEST(CatalogStructure, RowsKeepTheirDescriptiveData) {
    const DeviceCatalog& catalog = DeviceCatalog::instance();
    const ProductRecord* ad3 = recordNamed(catalog, "Spindra Dirix V4 AD3");
    ASSERT_NE(ad3, nullptr);
    EXPECT_EQ(std::vector<std::string>(ad3->names.begin(), ad3->names.end()),
              (std::vector<std::string>{"Spindra Dirix V4 AD3", "ds4m3", "DS4-MK3", "VQ3402"}));
    ASSERT_EQ(ad3->interfaces.size(), 3u);
    // Two vendor interfaces follow the HID one, and their order matters: a lookup by kind returns
    // the first match.
    EXPECT_EQ(ad3->interfaces[0]->kind, kHID);
    EXPECT_EQ(text(ad3->interfaces[1]->windowsId), "ovdfu-guid-magic");
    EXPECT_EQ(text(ad3->interfaces[2]->windowsId), "ovbd-guid-magic");
    EXPECT_EQ(ad3->limit, 0);
    EXPECT_EQ(ad3->traits, 5);
    EXPECT_EQ(ad3->audio, (AudioDescription{{0, 4, 2, 1, 1, 2}}));
    EXPECT_EQ(ad3->display, (DisplayDescription{2, 2, 0x21, 320, 240, 3}));

    const ProductRecord* orbel = recordNamed(catalog, "Orbel 8 DJ");
    ASSERT_NE(orbel, nullptr);
    EXPECT_EQ(orbel->hidLayout, nullptr);
    EXPECT_TRUE(orbel->display.isEmpty());
    EXPECT_FALSE(orbel->audio.isEmpty());

    const ProductRecord* brakka = recordNamed(catalog, "Brakka MK1");
    ASSERT_NE(brakka, nullptr);
    EXPECT_EQ(brakka->names.size(), 6u); // display name and five aliases
    EXPECT_TRUE(brakka->audio.isEmpty());

    // Products of one driver share its interface text.
    EXPECT_EQ(text(recordNamed(catalog, "Plenara Dirix S25 MK1")->interfaces[0]->windowsId),
              text(recordNamed(catalog, "Plenara Dirix S88 MK1")->interfaces[0]->windowsId));
    EXPECT_NE(text(recordNamed(catalog, "Plenara Dirix S88 MK1")->interfaces[0]->windowsId),
              text(recordNamed(catalog, "Plenara Dirix S49 MK2")->interfaces[0]->windowsId));
}

TEST(CatalogStructure, OlderCatalogDiffersOnlyInTheThirdKeyboardsAndTheMissingRow) {
    const DeviceCatalog& current = DeviceCatalog::instance();
    const DeviceCatalog& older = DeviceCatalog::olderInstance();
    ASSERT_EQ(older.size(), 63u);
    EXPECT_EQ(recordNamed(older, "Spindra Dirix X1 MK3"), nullptr);
    EXPECT_EQ(older.find(kVendorId, P::kSpindraDirixX1MK3, 0), nullptr);
    EXPECT_NE(current.find(kVendorId, P::kSpindraDirixX1MK3, 0), nullptr);

    // Only these three keyboards may differ; the numbers are their traits in the older catalog.
    const std::map<std::string, int> olderTraits{
        {"Plenara Dirix S49 MK3", 6}, {"Plenara Dirix S61 MK3", 22}, {"Plenara Dirix S88 MK3", 22}};
    auto currentIt = current.begin();
    for (const ProductRecord& record : older) {
        // The current catalog has one extra row, so its iterator steps over that row to keep both
        // walks on the same product. The name assertion below stops the test if they drift apart;
        // otherwise each later row would be compared with its neighbour.
        if (std::string(currentIt->names.front()) == "Spindra Dirix X1 MK3")
            ++currentIt;
        const ProductRecord& now = *currentIt++;
        const std::string name = record.names.front();
        ASSERT_EQ(name, now.names.front());
        EXPECT_EQ(std::vector<std::string>(record.names.begin(), record.names.end()),
                  std::vector<std::string>(now.names.begin(), now.names.end()));
        EXPECT_EQ(record.productId, now.productId);
        EXPECT_EQ(record.limit, now.limit);
        EXPECT_EQ(record.audio, now.audio);
        ASSERT_EQ(record.interfaces.size(), now.interfaces.size());
        for (std::size_t i = 0; i < record.interfaces.size(); ++i) {
            EXPECT_EQ(record.interfaces[i]->kind, now.interfaces[i]->kind);
            EXPECT_EQ(record.interfaces[i]->vendorId, now.interfaces[i]->vendorId);
            EXPECT_EQ(record.interfaces[i]->productId, now.interfaces[i]->productId);
            EXPECT_EQ(record.interfaces[i]->windowsId, now.interfaces[i]->windowsId);
        }
        const auto changed = olderTraits.find(name);
        // A row not listed above must match in traits, display and layout too; the listed ones go
        // on to the values of the older catalog.
        if (changed == olderTraits.end()) {
            EXPECT_EQ(record.traits, now.traits) << name;
            EXPECT_EQ(record.display, now.display) << name;
            EXPECT_STREQ(record.hidLayout, now.hidLayout) << name;
            continue;
        }
        EXPECT_EQ(record.traits, changed->second) << name;
        EXPECT_EQ(record.display, (DisplayDescription{2, 1, 0x60, 1280, 480, 3})) << name;
        ASSERT_NE(record.hidLayout, nullptr);
        EXPECT_STRNE(record.hidLayout, now.hidLayout) << name;
        // Fresh maps for each keyboard, so 19 is the number of report heads in that one layout.
        std::map<char, int> heads;
        std::map<char, int> items;
        ASSERT_TRUE(countLayout(record.hidLayout, heads, items));
        EXPECT_EQ(heads['I'] + heads['O'] + heads['F'], 19) << name;
    }
}

TEST(CatalogProductRecord, TakesOverBothListsAndCopiesTheRest) {
    // The record keeps the descriptor's address, as the check of front() shows, so a descriptor
    // must outlive its record; here both are locals and the descriptor is declared first.
    InterfaceDescriptor descriptor{kHID, kVendorId, 7, hidGuidMagic(), MacInterfaceId("IOHIDDevice")};
    std::vector<const char*> names{"Name", "alias"};
    std::vector<const InterfaceDescriptor*> interfaces{&descriptor};
    const ProductRecord record(std::move(names), std::move(interfaces), 7, 31, 4, "I-1 B2");
    // The constructor leaves the moved-from lists empty, whatever the library's moves would do.
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(interfaces.empty());
    EXPECT_EQ(record.names.size(), 2u);
    EXPECT_EQ(record.interfaces.front(), &descriptor);
    EXPECT_EQ(record.limit, 31);
    EXPECT_EQ(record.traits, 4);
    EXPECT_TRUE(record.audio.isEmpty());
    EXPECT_TRUE(record.display.isEmpty());
}

// One lookup with its expected answer. When found is false, the two expected fields are not read.
// expectedWindowsId is a borrowed pointer, so its text must live as long as the table.
struct LookupCase {
    const char* what;
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::uint32_t kind;
    bool found;
    std::uint32_t expectedKind;
    const char* expectedWindowsId; // null: not checked
};

TEST(CatalogLookup, AnswersByVendorProductAndKind) {
    // Kept as named strings because the table stores their c_str pointers; a temporary would leave
    // those dangling before the loop runs.
    const std::string g10(OV::DeviceIds::DriverGuid::kG10);
    const std::string g15(OV::DeviceIds::DriverGuid::kG15);
    // Kind 0 stands for any kind and gives the first descriptor, while a vendor or product of 0
    // finds nothing, so these lookups do not reach the category records.
    const LookupCase cases[] = {
        {"vendor 0 with the category kind", 0, P::kBrakkaMK3, kHID, false, 0, nullptr},
        {"product 0 with the category kind", kVendorId, 0, kGenericUSB, false, 0, nullptr},
        {"product 0 with kind HID", kVendorId, 0, kHID, false, 0, nullptr},
        {"vendor and product 0, kind 0", 0, 0, 0, false, 0, nullptr},
        {"foreign vendor", 0x1234, P::kBrakkaMK3, kVendorUSB, false, 0, nullptr},
        {"foreign vendor, kind 0", 0x1234, P::kBrakkaMK3, 0, false, 0, nullptr},
        {"unknown product", kVendorId, 0xFFFF, 0, false, 0, nullptr},
        {"kind 0 gives the first descriptor", kVendorId, P::kBrakkaMK3, 0, true, kVendorUSB, g15.c_str()},
        {"kind 0 when HID comes first", kVendorId, P::kBrakkaPlus, 0, true, kHID, "hid-guid-magic"},
        {"a kind the product lacks", kVendorId, P::kBrakkaMK3, kVendorUSB2, false, 0, nullptr},
        {"only a legacy audio interface", kVendorId, P::kOrbel2DJ, kVendorUSB, false, 0, nullptr},
        {"the legacy audio interface itself", kVendorId, P::kOrbel2DJ, kLegacyAudioUSB, true, kLegacyAudioUSB, nullptr},
        {"two vendor interfaces: the first wins", kVendorId, P::kBrakkaPlus, kVendorUSB, true, kVendorUSB,
         "ovdfu-guid-magic"},
        {"the same for the other such product", kVendorId, P::kSpindraDirixV4AD3, kVendorUSB, true, kVendorUSB,
         "ovdfu-guid-magic"},
        {"second kind of a keyboard", kVendorId, P::kPlenaraDirixS61MK3, kVendorUSB2, true, kVendorUSB2, g10.c_str()},
        {"HID behind the vendor interface", kVendorId, P::kKestrelEval, kHID, true, kHID, "hid-guid-magic"},
        {"a kind no record has", kVendorId, P::kKestrelEval, 9, false, 0, nullptr},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        const InterfaceDescriptor* found = findCatalogRecord(c.vendorId, c.productId, c.kind);
        // A wrong hit or miss ends the test here, so a null after this line is an expected miss.
        ASSERT_EQ(found != nullptr, c.found);
        if (!found)
            continue;
        EXPECT_EQ(found->kind, c.expectedKind);
        EXPECT_EQ(found->productId, c.productId);
        if (c.expectedWindowsId) {
            EXPECT_EQ(text(found->windowsId), c.expectedWindowsId);
        }
    }
}

TEST(CatalogLookup, EveryProductAnswersWithItsFirstDescriptor) {
    for (const ProductRecord& record : DeviceCatalog::instance()) {
        if (record.productId == 0)
            continue;
        // Pointer equality: the free function must hand out the descriptor stored in
        // DeviceCatalog::instance(), not an equal copy.
        EXPECT_EQ(findCatalogRecord(kVendorId, record.productId, 0), record.interfaces.front()) << record.names.front();
    }
}

TEST(CatalogLookup, ConcurrentFirstUseSeesOneCatalog) {
    // The first lookups of a process may come from several device threads at once; all see the same descriptor.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element without a lock and
    // nothing reallocates; the joins make the results visible to this thread.
    std::vector<const InterfaceDescriptor*> seen(8, nullptr);
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back(
            [&seen, i] { seen[i] = DeviceCatalog::olderInstance().find(kVendorId, P::kSpindraDirixS8, kHID); });
    }
    for (std::thread& t : threads)
        t.join();
    // Needed because eight null results would also agree with each other.
    ASSERT_NE(seen[0], nullptr);
    for (const InterfaceDescriptor* d : seen)
        EXPECT_EQ(d, seen[0]);
    EXPECT_EQ(seen[0]->kind, kHID);
}
