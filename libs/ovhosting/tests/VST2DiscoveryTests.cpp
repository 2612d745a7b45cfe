/*
 * Checks that an effect file becomes a list of descriptors and that a stored descriptor can be
 * renewed from its file. Where a test needs a particular effect, it first writes the control block
 * shared with the loaded test effect, then runs discovery or validation on that file and compares
 * the descriptors with what it wrote. The order matters, since the effect is questioned during the
 * call itself. The control block also records what the effect saw at its entry, such as the shell
 * id and the host's product name. Failure shows as an empty list.
 */
#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/PluginDiscovery.h"
#include "OV/HOSTING/VST2/VST2Discovery.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/TestPaths.h"
#include "TestEffectFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace OV::HOSTING;
using namespace OV::HOSTING::VST2;
using OV::HOSTING::Testing::TestEffectFixture;
using OV::HOSTING::Testing::testEffectPath;

// The reference cast throws std::bad_cast for another descriptor class, so a wrong type fails the
// test instead of being read as VST2. The result is valid only while a shared pointer still holds
// the descriptor.
const VST2PluginDescriptor& asVST2(const std::shared_ptr<PluginDescriptor>& descriptor) {
    return dynamic_cast<const VST2PluginDescriptor&>(*descriptor);
}

class VST2DiscoveryTests : public TestEffectFixture {};

TEST_F(VST2DiscoveryTests, APlainFileGivesOneDescriptor) {
    control->uniqueID = 0x54657374;
    const PluginDescriptorList found = discoverVST2Plugins(path(), {"OV FxcensusApp", 0});
    ASSERT_EQ(found.size(), 1u);
    const VST2PluginDescriptor& descriptor = asVST2(found[0]);
    EXPECT_EQ(descriptor.uid.id, 0x54657374u);
    EXPECT_EQ(descriptor.name, "TestEffect") << "the file name without extension";
    EXPECT_EQ(descriptor.vendor, "Test Vendor");
    EXPECT_EQ(descriptor.path, path());
    EXPECT_GT(descriptor.lastWriteTime, 1500000000);
    EXPECT_EQ(descriptor.code, 2);
    EXPECT_EQ(control->currentIdAtEntry, 0) << "discovery asks for no shell member";
    EXPECT_STREQ(control->productAtEntry, "OV FxcensusApp");
    // The descriptors outlive the effect they were read from: discovery has released its instance
    // by the time it returns.
    EXPECT_EQ(control->liveEffects, 0);
}

TEST_F(VST2DiscoveryTests, AShellGivesItsNamedMembers) {
    control->plugCategory = kPlugCategShell;
    control->shellCount = 3;
    control->shell[0] = {101, "Alpha"};
    // A member with an id but an empty name is left out without ending the enumeration, so of 101,
    // 102 and 103 the first and the last remain.
    control->shell[1] = {102, ""};
    control->shell[2] = {103, "Gamma"};
    const PluginDescriptorList found = discoverVST2Plugins(path(), {});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(asVST2(found[0]).uid.id, 101u);
    EXPECT_EQ(found[0]->name, "Alpha");
    EXPECT_EQ(asVST2(found[1]).uid.id, 103u);
    EXPECT_EQ(found[1]->name, "Gamma");
    for (const auto& member : found) {
        EXPECT_EQ(member->path, path());
        EXPECT_EQ(member->vendor, "Test Vendor");
        EXPECT_EQ(member->lastWriteTime, found[0]->lastWriteTime);
    }

    // Validating a member creates it with its own id as the shell id.
    const PluginDescriptorList validated = validateVST2Descriptor(asVST2(found[1]));
    ASSERT_EQ(validated.size(), 1u);
    EXPECT_EQ(control->currentIdAtEntry, 103);
}

TEST_F(VST2DiscoveryTests, AShellWhoseEnumerationThrowsEndsItsList) {
    control->plugCategory = kPlugCategShell;
    control->shellCount = 2;
    control->shell[0] = {101, "Alpha"};
    control->shell[1] = {102, "Beta"};
    control->throwOnOpcode = effShellGetNextPlugin; // the dispatch answers 0: the end of the list
    // The shell is not listed in place of its members either, so a shell without members yields
    // nothing.
    EXPECT_TRUE(discoverVST2Plugins(path(), {}).empty());
}

TEST(VST2DiscoveryFailureTests, AFileThatDoesNotLoadWritesOneLineAndGivesNothing) {
    const auto noEntry = testEffectPath("TestEffectNoEntry.so");
    testing::internal::CaptureStderr();
    const PluginDescriptorList found = discoverVST2Plugins(noEntry, {});
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(found.empty());
    // The message is matched at its start and its end only; what stands between the parentheses
    // after VST2Plugin may change without failing the test.
    EXPECT_THAT(written, testing::StartsWith("Error while discovering VST2 plugins in \"" + noEntry.string() +
                                             "\", exception: libs/ovhosting/VST2/src/VST2Plugin("));
    EXPECT_THAT(written,
                testing::EndsWith("): GetProcAddress(...) failed. Neither 'VSTPluginMain' nor 'main' not found.\n"));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);
}

TEST_F(VST2DiscoveryTests, ValidationRefreshesVersionsFlagsAndVendor) {
    struct Case {
        std::intptr_t vstVersion;
        std::uint32_t storedVst;
    };
    // The stored version is not simply the effect's answer: 2100 and 0 both become 2000, while
    // 2300 and 2400 are kept.
    for (const Case c : {Case{2100, 2000}, Case{2300, 2300}, Case{0, 2000}, Case{2400, 2400}}) {
        control->vstVersion = c.vstVersion;
        VST2PluginDescriptor stored = descriptor("Stored Vendor");
        ASSERT_EQ(validateVST2Descriptor(stored).size(), 1u);
        // The returned list is a temporary that lives until the end of this statement, so the
        // version has to be read here and not through a reference kept for later.
        EXPECT_EQ(asVST2(validateVST2Descriptor(stored)[0]).vstVersion, c.storedVst) << c.vstVersion;
    }

    control->uniqueID = 77;
    control->vendorVersion = 0;
    control->receiveMidiAnswer = -1;
    VST2PluginDescriptor stored = descriptor("Stored Vendor");
    // These values differ from what the effect answers, so the checks below tell kept from
    // replaced: code goes from 5 to 2, while flagA stays set.
    stored.vendorVersion = 0x010203;
    stored.code = 5;
    stored.flagA = true;
    const PluginDescriptorList refreshed = validateVST2Descriptor(stored);
    ASSERT_EQ(refreshed.size(), 1u);
    const VST2PluginDescriptor& copy = asVST2(refreshed[0]);
    EXPECT_EQ(copy.uid.id, 77u);
    EXPECT_EQ(copy.vendor, "Stored Vendor") << "a stored vendor is not asked for";
    EXPECT_EQ(copy.vendorVersion, 0x010203u) << "vendor version 0 keeps the stored one";
    EXPECT_EQ(copy.categoryFlags, kCategoryEffect) << "-1 to receiveVstMidiEvent: no MIDI flag";
    EXPECT_EQ(copy.code, 2);
    EXPECT_TRUE(copy.flagA);
    EXPECT_EQ(stored.code, 5) << "the stored descriptor is not changed";
}

TEST_F(VST2DiscoveryTests, ValidationOfVendorsAndInstrumentFlags) {
    control->flags |= effFlagsIsSynth;
    control->receiveMidiAnswer = 0;
    control->vendorVersion = 0x020100;
    VST2PluginDescriptor maker = descriptor("Orvanta Keys Division");
    maker.categoryFlags = kCategoryEffect;
    const PluginDescriptorList fromMaker = validateVST2Descriptor(maker);
    ASSERT_EQ(fromMaker.size(), 1u);
    EXPECT_EQ(fromMaker[0]->vendor, "Orvanta");
    // effFlagsIsSynth brings the instrument flag and the answer 0 brings MIDI input, which -1
    // withheld in the test above. The effect flag stays beside them.
    EXPECT_EQ(fromMaker[0]->categoryFlags, kCategoryEffect | kCategoryInstrument | kCategoryMidiInput);
    EXPECT_EQ(fromMaker[0]->vendorVersion, 0x020100u);

    control->vendor[0] = '\0';
    // With no stored vendor the effect is asked, and as its answer is empty too, the fallback text
    // is used.
    const PluginDescriptorList unknown = validateVST2Descriptor(descriptor());
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0]->vendor, "Unknown");
}

TEST(VST2ValidationFailureTests, AFileThatNoLongerLoadsGivesNothingQuietly) {
    VST2PluginDescriptor gone(std::filesystem::path(OV_TEST_PLUGIN_DIR) / "Gone.so");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(validateVST2Descriptor(gone).empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The file's extension chooses the discovery, byte for byte.
TEST_F(VST2DiscoveryTests, DispatchByExtension) {
    OV::TestSupport::ScratchFolder folder;
    struct Case {
        const char* name;
        std::size_t found;
    };
    // Only the last extension counts, and its case matters: Synth.dll.txt is a .txt file, and
    // Synth.DLL is not a .dll.
    for (const Case c : {Case{"Synth.dll", 1}, Case{"Synth.so", 1}, Case{"Synth.DLL", 0}, Case{"Synth.So", 0},
                         Case{"my.synth.vst3", 0}, Case{"readme", 0}, Case{"Synth.dll.txt", 0}}) {
        const auto file = folder / c.name;
        // Each name gets a copy of the same loadable effect, so a count of 0 comes from the name
        // and not from the content.
        std::filesystem::copy_file(path(), file);
        EXPECT_EQ(discoverPluginsInFile(file, {}).size(), c.found) << c.name;
    }
    // A path that ends in two dots names a folder and has no extension, so it matches no
    // discovery.
    EXPECT_TRUE(discoverPluginsInFile(folder / "..", {}).empty());
}

TEST_F(VST2DiscoveryTests, RevalidationByDescriptorClass) {
    EXPECT_EQ(revalidateDescriptor(descriptor()).size(), 1u);
    EXPECT_TRUE(revalidateDescriptor(VST3PluginDescriptor(path(), VST3UID{}, "Vendor")).empty());
    // It names its format VST and points to a loadable effect, yet gives nothing: the class of the
    // descriptor decides, not its format name or its path.
    class PlainDescriptor : public PluginDescriptor {
    public:
        bool equals(const PluginDescriptor&) const override { return false; }
        const std::string& formatName() const override { return m_format; }
        std::string versionText() const override { return {}; }
        std::string nameSuffix() const override { return {}; }
        const PluginUID& identifier() const override { return m_uid; }

    private:
        std::string m_format = "VST";
        VST2UID m_uid;
    };
    PlainDescriptor plain;
    plain.path = path();
    EXPECT_TRUE(revalidateDescriptor(plain).empty()) << "neither class";
}

} // namespace
