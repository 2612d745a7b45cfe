// VST3 discovery and validation with the test modules, and the VST3 branches of the discovery dispatch: one
// validated descriptor per audio-module class in factory order, category flags, compatible ids from the module
// information or the compatibility class, failures on standard error.

#include "OV/HOSTING/PluginDiscovery.h"
#include "OV/HOSTING/VST3/VST3Discovery.h"
#include "TestVST3Fixture.h"
#include "kit/ClassIdText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace OV::HOSTING {
namespace {

using namespace TestVST3;
using ::testing::HasSubstr;

// Adds typed access to the descriptors that discovery returns through their base class.
class VST3DiscoveryTests : public Testing::TestVST3Fixture {
protected:
    // The cast is to a reference, so a descriptor of another type throws std::bad_cast and fails
    // the test at once instead of giving null. The result refers into the shared object, so the
    // list that holds it must stay alive.
    static const VST3PluginDescriptor& vst3(const std::shared_ptr<PluginDescriptor>& descriptor) {
        return dynamic_cast<const VST3PluginDescriptor&>(*descriptor);
    }
};

TEST_F(VST3DiscoveryTests, AModuleGivesOneValidatedDescriptorPerAudioModuleClassInFactoryOrder) {
    ::testing::internal::CaptureStderr();
    const PluginDescriptorList found = discoverVST3Plugins(path());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "") << "a class that cannot be created only gives no descriptor";
    ASSERT_EQ(found.size(), 3u) << "the controller and compatibility classes and the broken class give none";
    struct Expected {
        const std::uint8_t* id;
        const char* name;
        std::uint32_t flags;
    };
    // The rows stand in factory order, which the comparison by index relies on. The second class
    // belongs to two categories and must carry both flags.
    const Expected expected[] = {{kSplitId, "OV Test Split", kCategoryEffect},
                                 {kSingleId, "OV Test Single", kCategoryInstrument | kCategoryEffect},
                                 {kLowerCaseId, "OV Test Lower", kCategoryMidiInput}};
    for (std::size_t i = 0; i < found.size(); ++i) {
        const VST3PluginDescriptor& descriptor = vst3(found[i]);
        // The length comes from the descriptor's id, so each expected array must hold at least
        // that many bytes.
        EXPECT_TRUE(std::equal(descriptor.uid.cid.begin(), descriptor.uid.cid.end(), expected[i].id)) << i;
        EXPECT_EQ(descriptor.name, expected[i].name);
        EXPECT_EQ(descriptor.categoryFlags, expected[i].flags) << descriptor.name;
        EXPECT_EQ(descriptor.vendor, "OV Test Vendor") << "validation gives the factory's vendor";
        EXPECT_EQ(descriptor.path, path());
        EXPECT_GT(descriptor.lastWriteTime, 0);
        EXPECT_EQ(descriptor.vstVersion, 0u);
        EXPECT_EQ(descriptor.code, 2);
    }
    // The file module has no module information: its compatibility class gives the split class's older id.
    EXPECT_EQ(control->compatibilityCreated, 1);
    ASSERT_EQ(vst3(found[0]).compatibleIds.size(), 1u);
    EXPECT_EQ(VST3::classIdText(vst3(found[0]).compatibleIds[0].cid), kOldIdText);
    EXPECT_TRUE(vst3(found[1]).compatibleIds.empty());
    // The descriptors in the list are still alive here, so they keep no object of the module in
    // use.
    EXPECT_EQ(control->liveObjects, 0);
    EXPECT_EQ(control->initDllCalls, control->exitDllCalls) << "discovery gives its module use up";
}

TEST_F(VST3DiscoveryTests, ABundlesModuleInformationListsCompatibilityWithoutTheCompatibilityClass) {
    // The folder that is searched and the library inside it are different paths for a bundle, so
    // the fixture needs both.
    open(Testing::testBundlePath(), Testing::testBundleLibrary());
    ::testing::internal::CaptureStderr();
    const PluginDescriptorList found = discoverPluginsInFile(path(), HostIdentity{});
    ::testing::internal::GetCapturedStderr(); // the malformed old id's line
    ASSERT_EQ(found.size(), 3u);
    // The compatibility class is never created, so both ids of the first class come from the
    // module information.
    EXPECT_EQ(control->compatibilityCreated, 0);
    ASSERT_EQ(vst3(found[0]).compatibleIds.size(), 2u);
    EXPECT_EQ(VST3::classIdText(vst3(found[0]).compatibleIds[0].cid), kOldIdText);
}

TEST_F(VST3DiscoveryTests, AModuleThatDoesNotLoadGivesNothingAndOneLine) {
    // The library itself can be opened; its own initialisation reports the failure. Discovery must
    // catch this and return an empty list instead of throwing.
    control->initDllFails = true;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(discoverVST3Plugins(path()).empty());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(errors, HasSubstr("Error while discovering VST3 plugins in \"" + path().string() + "\", exception: "));
    EXPECT_THAT(errors, HasSubstr("): Create VST3 module failed\n"));
    // One line break means one report for the whole module, not one for each class.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
}

TEST_F(VST3DiscoveryTests, ValidationRefreshesACopyOrGivesNothing) {
    VST3PluginDescriptor stored = descriptor(kSingleId);
    // Outdated texts that the check has to replace with what the module says now.
    stored.name = "old name";
    stored.vendor = "old vendor";
    const PluginDescriptorList fresh = revalidateDescriptor(stored);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(vst3(fresh[0]).name, "OV Test Single");
    EXPECT_EQ(vst3(fresh[0]).vendor, "OV Test Vendor");
    EXPECT_EQ(stored.name, "old name") << "the stored descriptor stays as it was";
    // A class that cannot be created gives an empty list and no exception.
    EXPECT_TRUE(validateVST3Descriptor(descriptor(kBrokenId)).empty());
}

TEST_F(VST3DiscoveryTests, TheDispatchSendsOnlyTheExactExtensionToVST3Discovery) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ov-vst3-dispatch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Each copy has the same contents as the working module, so a different result can come only
    // from the file name.
    const auto copy = [&](const char* name) {
        // Overwriting lets the test run even when an earlier run left a folder with the same name
        // behind.
        std::filesystem::copy_file(path(), folder / name, std::filesystem::copy_options::overwrite_existing);
        return folder / name;
    };
    EXPECT_EQ(discoverPluginsInFile(copy("my.synth.vst3"), HostIdentity{}).size(), 3u) << "only the last dot counts";
    // The extension is compared with its case, so the capital letters keep a loadable module from
    // being tried.
    EXPECT_TRUE(discoverPluginsInFile(copy("Synth.VST3"), HostIdentity{}).empty());
    EXPECT_TRUE(discoverPluginsInFile(copy("readme"), HostIdentity{}).empty());
    // Reached even when a check above has failed, because the EXPECT macros do not leave the test.
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace OV::HOSTING
