#include "OV/GP/ResourceLists.h"

#include "OV/GP/InternedString.h"
#include "OV/GP/ResourceRegistry.h"

#include "ChildProcessOutput.h"
#include "OV/TestSupport/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OV::GP;

namespace {

InternedString intern(const std::string& text) {
    return InternedString::fromString(text);
}

std::string bytesOf(ByteRange range) {
    return std::string(reinterpret_cast<const char*>(range.data), std::size_t(range.size));
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint16_t bigEndian16(const std::uint8_t* p) {
    return std::uint16_t(p[0] << 8 | p[1]);
}

bool alreadyRegistered() {
    try {
        ResourceRegistry::findByName(intern("DefaultStyles.txt"));
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// Registers everything once in this process and answers how long that took (0 when it had run before).
std::chrono::microseconds registerOnce() {
    if (alreadyRegistered())
        return std::chrono::microseconds(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(registerEmbeddedResources(), 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
}

TEST(ResourceListsTest, TableHoldsTheListedEntriesInRegistrationOrder) {
    const auto table = embeddedResourceTable();
    ASSERT_EQ(table.size(), 390u);

    struct Expected {
        int list;
        const char* type;
        std::int32_t number;
        const char* name;
    };
    const Expected head[] = {
        {1, "PFnt", 21, "PFNT_QHL2_ZEFFA_STANDARD_07_55"},
        {1, "PFnt", 22, "PFNT_QHL2_ZEFFA_STANDARD_07_65"},
        {1, "PFnt", 23, "PFNT_QHL2_ZEFFA_STANDARD_09_65"},
        {2, "TTFd", 11, "TTFD_QHL2_BRAKKA_NORMAL"},
        {2, "TTFd", 12, "TTFD_QHL2_BRAKKA_NORMAL_BOLD"},
        {2, "TTFd", 13, "TTFD_QHL2_BRAKKA_SMALL_BOLD"},
        {2, "TTFd", 14, "TTFD_QHL2_BRAKKA_SMALL"},
        {2, "TTFd", 15, "TTFD_QHL2_BRAKKA_MONO"},
        {2, "TTFd", 16, "TTFD_QHL2_BRAKKA_TALL"},
        {2, "TTFd", 17, "TTFD_QHL2_BRAKKA_QUILL_NORMAL"},
        {2, "TTFd", 18, "TTFD_QHL2_BRAKKA_STUDIO_NORMAL"},
        {2, "TTFd", 19, "TTFD_QHL2_BRAKKA_STUDIO_MONO"},
        {3, "PNG", 13001, "BSTMIDIBox"},
        {3, "PNG", 13002, "BSTMIDINav"},
        {3, "PNG", 13003, "BSTMIDICalibration"},
        {3, "PNG", 13004, "BSTSleepLeft"},
        {3, "PNG", 13005, "BSTSleepRight"},
        {4, "PNG", 13040, "BC3SleepLeft"},
        {4, "PNG", 13041, "BC3SleepRight"},
        {4, "PNG", 13052, "B3PControllerLeft"},
        {4, "PNG", 13053, "B3PControllerRight"},
        {5, "PNG", 13050, "DS4m3SleepLeft"},
        {5, "PNG", 13051, "DS4m3SleepRight"},
        {5, "PNG", 13021, "DS5SleepLeft"},
        {5, "PNG", 13022, "DS5SleepRight"},
        {5, "PNG", 13013, "DS8MIDICalibration"},
        {5, "PNG", 13014, "DS8SleepLeft"},
        {5, "PNG", 13015, "DS8SleepRight"},
        {5, "PNG", 13016, "DS8MIDISideoverlay"},
        {5, "PNG", 13017, "DD2Sleep"},
        {6, "TTFd", 1, "TTFD_AX_STANDARDJ"},
        {6, "TTFd", 2, "TTFD_AX_R039014J"},
        {6, "TTFd", 3, "TTFD_AX_PIXO0557"},
        {7, "STYLESHEET", 1, "DefaultStyles.txt"},
    };
    for (std::size_t i = 0; i < std::size(head); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].list, head[i].list);
        EXPECT_STREQ(table[i].type, head[i].type);
        EXPECT_EQ(table[i].number, head[i].number);
        EXPECT_STREQ(table[i].name, head[i].name);
    }

    // List 7: the 23 style sheets numbered from 1, then the 333 widget pictures numbered from 1 (pictures 5 to 320
    // lie under "midimapping/"), then the editor's icon 1.
    std::map<std::string, int> perType;
    for (std::size_t i = 33; i + 1 < table.size(); ++i) {
        const EmbeddedResource& r = table[i];
        ASSERT_EQ(r.list, 7);
        const bool sheet = i < 33 + 23;
        ASSERT_STREQ(r.type, sheet ? "STYLESHEET" : "PICTURE");
        EXPECT_EQ(r.number, ++perType[r.type]) << r.name;
        const std::string name = r.name;
        if (sheet) {
            EXPECT_EQ(name.substr(name.size() - 4), ".txt");
        } else {
            EXPECT_EQ(name.substr(name.size() - 4), ".png");
            EXPECT_EQ(name.rfind("midimapping/", 0) == 0, r.number >= 5 && r.number <= 320) << name;
        }
    }
    EXPECT_STREQ(table[33 + 22].name, "SpindraDirixZ2.txt");
    EXPECT_STREQ(table[33 + 23].name, "bottom_bar.png");
    EXPECT_STREQ(table[33 + 23 + 4].name, "midimapping/Checkbox.png");
    EXPECT_STREQ(table[table.size() - 2].name, "tree_bg.png");
    EXPECT_EQ(table.back().list, 7);
    EXPECT_STREQ(table.back().type, "ICON");
    EXPECT_EQ(table.back().number, 1);
    EXPECT_STREQ(table.back().name, "AssigneryIcon.png");
    EXPECT_EQ(perType["PICTURE"], 333);
}

TEST(ResourceListsTest, RegistrationMakesEveryEntryFindableByNameAndByNumber) {
    const auto elapsed = registerOnce();
    if (elapsed.count() > 0) {
        std::cout << "registration of " << embeddedResourceTable().size() << " resources took " << elapsed.count()
                  << " us\n";
        RecordProperty("registration_us", std::to_string(elapsed.count()));
    }
    for (const EmbeddedResource& r : embeddedResourceTable()) {
        SCOPED_TRACE(r.name);
        const ByteRange byName = ResourceRegistry::findByName(intern(r.name));
        const ByteRange byId = ResourceRegistry::findById(intern(r.type), r.number);
        EXPECT_EQ(byName.data, r.data);
        EXPECT_EQ(byName.size, r.size);
        EXPECT_EQ(byId.data, r.data);
        EXPECT_EQ(byId.size, r.size);
        EXPECT_GT(r.size, 0u);
    }
    EXPECT_GE(resourceMapByName().size(), 390u);

    // Found by name and by type and number alike.
    EXPECT_EQ(bytesOf(ResourceRegistry::findByName(intern("DefaultStyles.txt"))),
              bytesOf(ResourceRegistry::findById(intern("STYLESHEET"), 1)));
    // The same number under different types is a different resource.
    EXPECT_NE(ResourceRegistry::findById(intern("TTFd"), 1).data,
              ResourceRegistry::findById(intern("PICTURE"), 1).data);
    EXPECT_NE(bytesOf(ResourceRegistry::findById(intern("TTFd"), 1)),
              bytesOf(ResourceRegistry::findById(intern("PICTURE"), 1)));
    // A picture is named with its folder.
    EXPECT_NO_THROW(ResourceRegistry::findByName(intern("midimapping/s4_knob.png")));
    EXPECT_THROW(ResourceRegistry::findByName(intern("s4_knob.png")), std::runtime_error);
}

TEST(ResourceListsTest, RunningAListAgainReportsAndSkipsItsEntries) {
    registerOnce();
    const std::size_t names = resourceMapByName().size();
    const std::size_t ids = resourceMapById().size();
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(registerPixelFonts());
    EXPECT_NO_THROW(registerEmbeddedResources()); // once per process: nothing happens
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(report, "resource already registered: PFnt 21 PFNT_QHL2_ZEFFA_STANDARD_07_55\n"
                      "resource already registered: PFnt 22 PFNT_QHL2_ZEFFA_STANDARD_07_65\n"
                      "resource already registered: PFnt 23 PFNT_QHL2_ZEFFA_STANDARD_09_65\n");
    EXPECT_EQ(resourceMapByName().size(), names);
    EXPECT_EQ(resourceMapById().size(), ids);
}

// The conflicting entries stay registered for good, so the registration runs in a child: later tests of this process
// find the listed entries themselves.
TEST(ResourceListsTest, AnEarlierConflictingRegistrationSkipsOnlyThatEntry) {
    if (alreadyRegistered())
        GTEST_SKIP() << "the lists ran earlier in this process";
    const auto child = OV::GP::Testing::runInChildProcess([] {
        static const std::uint8_t other[] = {1, 2, 3};
        const std::size_t namesBefore = resourceMapByName().size(); // other tests may have registered their own
        ResourceRegistry::add(intern("XTST"), intern("DD2Sleep"), 1, ByteRange{other, sizeof other});
        ResourceRegistry::add(intern("PNG"), intern("SomeOtherPicture"), 13001, ByteRange{other, sizeof other});
        testing::internal::CaptureStderr();
        EXPECT_EQ(registerEmbeddedResources(), 0);
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(report, "resource already registered: PNG 13001 BSTMIDIBox\n"
                          "resource already registered: PNG 13017 DD2Sleep\n");
        EXPECT_EQ(ResourceRegistry::findByName(intern("DD2Sleep")).data, other);
        EXPECT_THROW(ResourceRegistry::findById(intern("PNG"), 13017), std::runtime_error);
        // BSTMIDIBox's name went in before its number was found taken.
        EXPECT_NE(ResourceRegistry::findByName(intern("BSTMIDIBox")).data, other);
        EXPECT_EQ(ResourceRegistry::findById(intern("PNG"), 13001).data, other);
        EXPECT_EQ(resourceMapByName().size(), namesBefore + 390u + embeddedScaleTwinTable().size() + 2u - 1u);
        EXPECT_NO_THROW(ResourceRegistry::findByName(intern("tree_bg.png")));
        if (testing::Test::HasFailure())
            _exit(1);
    });
    EXPECT_EQ(child.exitCode, 0) << child.output;
}

// Each block is a complete file of its kind.
TEST(ResourceListsTest, BlocksAreCompleteFilesOfTheirKind) {
    for (const EmbeddedResource& r : embeddedResourceTable()) {
        SCOPED_TRACE(r.name);
        const std::string type = r.type;
        const std::uint8_t* p = r.data;
        if (type == "TTFd") {
            // TrueType: version 1.0, then a table directory; the last table ends at the end of the file.
            ASSERT_GE(r.size, 12u);
            EXPECT_EQ(bigEndian32(p), 0x00010000u);
            const unsigned tables = bigEndian16(p + 4);
            ASSERT_GE(r.size, 12u + 16u * tables);
            std::uint64_t end = 0;
            for (unsigned t = 0; t < tables; ++t) {
                const std::uint8_t* record = p + 12 + 16 * t;
                end = std::max<std::uint64_t>(end, std::uint64_t(bigEndian32(record + 8)) + bigEndian32(record + 12));
            }
            EXPECT_LE(end, r.size);
            EXPECT_LT(r.size - end, 4u);
        } else if (type == "PNG" || type == "PICTURE" || type == "ICON") {
            static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
            ASSERT_GE(r.size, 8u + 25u + 12u);
            EXPECT_EQ(std::memcmp(p, signature, 8), 0);
            EXPECT_EQ(std::memcmp(p + 12, "IHDR", 4), 0);
            EXPECT_GT(bigEndian32(p + 16), 0u);
            EXPECT_GT(bigEndian32(p + 20), 0u);
            EXPECT_EQ(std::memcmp(p + r.size - 8, "IEND", 4), 0);
            // The device-screen pictures fit the screens they are drawn on.
            static const std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> screenSizes = {
                {"BSTMIDINav", {16, 48}},           {"BSTMIDICalibration", {480, 233}},
                {"DS8MIDICalibration", {480, 272}}, {"DS8MIDISideoverlay", {40, 272}},
                {"DS4m3SleepLeft", {320, 240}},     {"DS4m3SleepRight", {320, 240}},
                {"DD2Sleep", {320, 240}},           {"BSTSleepLeft", {480, 272}},
                {"DS8SleepRight", {480, 272}},      {"B3PControllerLeft", {480, 272}}};
            if (const auto size = screenSizes.find(r.name); size != screenSizes.end()) {
                EXPECT_EQ(bigEndian32(p + 16), size->second.first);
                EXPECT_EQ(bigEndian32(p + 20), size->second.second);
            }
            if (type == "ICON") {
                EXPECT_EQ(bigEndian32(p + 16), 48u);
                EXPECT_EQ(bigEndian32(p + 20), 48u);
            }
        } else if (type == "STYLESHEET") {
            const std::string text = bytesOf({p, r.size});
            EXPECT_EQ(text.find('\0'), std::string::npos);
            EXPECT_TRUE(text.rfind("/*", 0) == 0 || text.rfind("//", 0) == 0) << "a sheet opens with its comment";
        } else {
            ASSERT_EQ(type, "PFnt");
        }
    }
}

// The pixel fonts: 32-bit top-down TGA, a marker row that splits 256 glyphs, ink opaque black on transparent black.
TEST(ResourceListsTest, PixelFontsHaveAMarkerRowAnd256Glyphs) {
    const std::map<std::int32_t, int> glyphRows = {{21, 11}, {22, 11}, {23, 16}};
    for (const EmbeddedResource& r : embeddedResourceTable()) {
        if (std::string(r.type) != "PFnt")
            continue;
        SCOPED_TRACE(r.name);
        const std::uint8_t* p = r.data;
        ASSERT_GE(r.size, 18u);
        EXPECT_EQ(p[2], 2);
        EXPECT_EQ(p[16], 32);
        EXPECT_EQ(p[17], 0x28);
        const int width = p[12] | p[13] << 8;
        const int height = p[14] | p[15] << 8;
        EXPECT_EQ(height, glyphRows.at(r.number) + 1);
        ASSERT_EQ(r.size, 18u + std::uint64_t(width) * height * 4);
        auto pixel = [&](int x, int y) {
            const std::uint8_t* q = p + 18 + (std::size_t(y) * width + x) * 4;
            return std::uint32_t(q[3]) << 24 | std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
        };
        // Glyph c starts at the c-th marked column (glyph 0 at column 0).
        std::vector<int> starts = {0};
        for (int x = 1; x < width; ++x)
            if (pixel(x, 0) != 0)
                starts.push_back(x);
        ASSERT_EQ(starts.size(), 256u);
        starts.push_back(width);
        auto inkIn = [&](int code) {
            int ink = 0;
            for (int y = 1; y < height; ++y)
                for (int x = starts[std::size_t(code)]; x < starts[std::size_t(code) + 1]; ++x) {
                    const std::uint32_t v = pixel(x, y);
                    EXPECT_TRUE(v == 0 || v == 0xff000000) << std::hex << v;
                    ink += v == 0xff000000 ? 1 : 0;
                }
            return ink;
        };
        EXPECT_EQ(inkIn(' '), 0);
        EXPECT_GT(inkIn('A'), 5);
        EXPECT_GT(inkIn('g'), 5);
        EXPECT_GT(inkIn(0xe9), 5); // e with acute accent
        // A descender reaches the bottom part of its cell.
        bool lowInk = false;
        for (int x = starts['g']; x < starts['g' + 1]; ++x)
            lowInk = lowInk || pixel(x, height - 2) == 0xff000000 || pixel(x, height - 1) == 0xff000000;
        EXPECT_TRUE(lowInk);
    }
}

std::string sourceText(const std::string& relative) {
    std::ifstream in(std::string(OV_TEST_SOURCE_DIR) + "/resources/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A family's style sheet is the shared device-picture sheet followed by the family's own, joined byte for byte;
// a sheet kept as one source is that file.
TEST(ResourceListsTest, FamilySheetsJoinTheSharedLookAndTheirOwnRules) {
    const std::string shared = sourceText("stylesheets/DevicePictures.txt");
    ASSERT_FALSE(shared.empty());
    for (const char* family : {"PlenaraDirix.txt", "Brakka.txt", "SpindraDirixS5.txt", "SpindraDirixZ2.txt"}) {
        SCOPED_TRACE(family);
        const std::string own = sourceText(std::string("stylesheets/families/") + family);
        ASSERT_FALSE(own.empty());
        const std::string joined = shared + (shared.back() == '\n' ? "" : "\n") + own;
        const auto table = embeddedResourceTable();
        const auto entry = std::find_if(table.begin(), table.end(),
                                        [family](const EmbeddedResource& r) { return std::string(r.name) == family; });
        ASSERT_NE(entry, table.end());
        EXPECT_EQ(bytesOf({entry->data, entry->size}), joined);
    }
}

// Every widget picture has its scale-2 twin: a PNG of twice its size, registered by its "@2x" name under the type
// "PICTURE@2x" and the picture's number. The device-screen pictures and the icon have none.
TEST(ResourceListsTest, EveryWidgetPictureHasATwinOfTwiceItsSize) {
    registerOnce();
    std::map<std::string, const EmbeddedResource*> pictures;
    for (const EmbeddedResource& r : embeddedResourceTable())
        if (std::string(r.type) == "PICTURE")
            pictures[r.name] = &r;
    const auto twins = embeddedScaleTwinTable();
    ASSERT_EQ(twins.size(), pictures.size());
    const auto sizeOf = [](const EmbeddedResource& r) {
        EXPECT_GE(r.size, 24u) << r.name;
        return std::pair{bigEndian32(r.data + 16), bigEndian32(r.data + 20)};
    };
    for (const EmbeddedResource& twin : twins) {
        SCOPED_TRACE(twin.name);
        std::string name = twin.name;
        const std::size_t at = name.rfind("@2x.png");
        ASSERT_NE(at, std::string::npos);
        name.erase(at, 3);
        ASSERT_EQ(pictures.count(name), 1u);
        const EmbeddedResource& picture = *pictures[name];
        EXPECT_STREQ(twin.type, "PICTURE@2x");
        EXPECT_EQ(twin.number, picture.number);
        const auto [width, height] = sizeOf(picture);
        const auto [twinWidth, twinHeight] = sizeOf(twin);
        EXPECT_EQ(twinWidth, 2 * width);
        EXPECT_EQ(twinHeight, 2 * height);
        EXPECT_EQ(ResourceRegistry::findByName(intern(twin.name)).data, twin.data);
        EXPECT_EQ(ResourceRegistry::findById(intern("PICTURE@2x"), twin.number).data, twin.data);
    }
}

// A program that links the start-up object answers every lookup as if the entries had been registered before main,
// whatever its first use of the registry: a lookup, or an explicit run of lists (the agent runs the hardware
// library's lists itself), which must not wait for the run it starts. A list run after the registration finds its
// entries taken and says so, as it would have after a registration before main.
TEST(ResourceListsTest, ProgramsCarryingTheResourcesFindThemAsIfRegisteredBeforeMain) {
    const std::string probe = std::string(OV_TEST_BIN_DIR) + "/ovresprobe";
    const auto& table = embeddedResourceTable();
    std::uint64_t sheetSize = 0;
    std::uint64_t knobSize = 0;
    for (const EmbeddedResource& r : table) {
        if (std::string(r.name) == "DefaultStyles.txt")
            sheetSize = r.size;
        if (std::string(r.name) == "midimapping/s4_knob.png")
            knobSize = r.size;
    }
    const std::string registered = std::to_string(390 + embeddedScaleTwinTable().size());
    const std::string answers = registered + " " + registered + "\nDefaultStyles.txt " + std::to_string(sheetSize) +
                                "\nmidimapping/s4_knob.png " + std::to_string(knobSize) + "\ns4_knob.png -\n";
    const std::string fontsTaken = "resource already registered: PFnt 21 PFNT_QHL2_ZEFFA_STANDARD_07_55\n"
                                   "resource already registered: PFnt 22 PFNT_QHL2_ZEFFA_STANDARD_07_65\n"
                                   "resource already registered: PFnt 23 PFNT_QHL2_ZEFFA_STANDARD_09_65\n";
    const struct {
        const char* firstUse; // the probe's first argument, "" for none
        std::string expected;
    } cases[] = {
        {"", answers},
        {"--first-use=hardware-lists", answers},
        {"--first-use=all-lists", answers},
        {"--first-use=pixel-fonts", fontsTaken + answers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstUse);
        // Standard error is unbuffered and comes first; a probe that waits for itself is ended.
        const std::string command =
            "timeout 60 " + probe + " " + c.firstUse + " DefaultStyles.txt midimapping/s4_knob.png s4_knob.png 2>&1";
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
        ASSERT_NE(pipe, nullptr);
        std::string output;
        std::array<char, 256> buffer{};
        while (std::fgets(buffer.data(), int(buffer.size()), pipe.get()) != nullptr)
            output += buffer.data();
        EXPECT_EQ(output, c.expected) << "built " << probe << "?";
    }
}

} // namespace
