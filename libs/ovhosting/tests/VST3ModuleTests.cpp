// The VST3 module cache and module information: one module and use count per canonical path, unloading with the
// last use, the failures' texts, the bundle's module-information file, the compatibility lists and class-id texts.

#include "OV/HOSTING/VST3/VST3Modules.h"
#include "TestVST3Fixture.h"
#include "kit/ClassIdText.h"
#include "kit/Module.h"
#include "kit/ModuleInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace OV::HOSTING {
namespace {

using ::testing::HasSubstr;
using Testing::testBundleLibrary;
using Testing::testBundlePath;
using Testing::testModulePath;

class VST3ModuleTests : public Testing::TestVST3Fixture {};

// Runs in the test module's folder, so that a relative path names the module.
class InFolder {
public:
    // The old folder is stored before the change. If the change throws, the object was never
    // completed, its destructor does not run and the current folder is still the old one.
    explicit InFolder(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

// The use count follows getModule and releaseModule calls, not the pointers handed out, so each
// successful getModule needs its own releaseModule, by whichever form of the path.
TEST_F(VST3ModuleTests, TwoFormsOfOnePathShareOneModuleAndOneUseCount) {
    // Must live as long as the relative paths are used, since they are resolved against the
    // process's current folder.
    const InFolder folder(testModulePath().parent_path());
    auto absolute = VST3Modules::getModule(testModulePath());
    auto relative = VST3Modules::getModule("./OvTestModule.vst3");
    EXPECT_EQ(absolute, relative);
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 2);
    EXPECT_EQ(control->initDllCalls, 1);
    VST3Modules::releaseModule("OvTestModule.vst3");
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 1);
    // Dropping both pointers changes no count. The one use left, 2 - 1 = 1, keeps the module
    // loaded until releaseModule is called again.
    absolute.reset();
    relative.reset();
    EXPECT_EQ(control->exitDllCalls, 0) << "one use left keeps the module";
    VST3Modules::releaseModule(testModulePath());
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 0);
    EXPECT_EQ(control->exitDllCalls, 1) << "the last use unloads it";
}

TEST_F(VST3ModuleTests, FailuresThrowTheirTextsAndLeaveTheCacheAsItWas) {
    try {
        VST3Modules::getModule("/nonexistent/Missing.vst3");
        FAIL() << "no error";
    } catch (const plugin_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("VST3Modules("));
        EXPECT_THAT(error.what(), HasSubstr("): canonical module path /nonexistent/Missing.vst3 does not exist."));
    }
    VST3Modules::releaseModule("/nonexistent/Missing.vst3"); // nothing to give up, no error

    control->initDllFails = true;
    // The inner try checks the text and throws the error on, because EXPECT_THROW can check only
    // the type and needs to see the exception itself.
    EXPECT_THROW(
        {
            try {
                VST3Modules::getModule(testModulePath());
            } catch (const plugin_error& error) {
                EXPECT_THAT(error.what(), HasSubstr("): Create VST3 module failed"));
                throw;
            }
        },
        plugin_error);
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 0);
    // The entry failure has to be switched off, or the call would stop there and never reach the
    // missing factory.
    control->initDllFails = false;
    control->factoryMissing = true;
    EXPECT_THROW(VST3Modules::getModule(testModulePath()), plugin_error);
    // The count spans both failures: a module whose entry was refused gets no exit call, and the
    // one that was entered gets exactly one.
    EXPECT_EQ(control->exitDllCalls, 1) << "a module without factory is let go as it was entered";
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 0);
}

// Two threads use the absolute path and two the relative one, 200 rounds each, so 800 pairs of get
// and release compete for a single cache entry.
TEST_F(VST3ModuleTests, FourThreadsGettingAndReleasingKeepOneCountPerPath) {
    // The current folder belongs to the whole process, so the threads share it. It is declared
    // before them and therefore restored only after they have been joined.
    const InFolder folder(testModulePath().parent_path());
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            const std::filesystem::path path =
                t % 2 == 0 ? testModulePath() : std::filesystem::path("OvTestModule.vst3");
            for (int i = 0; i < 200; ++i) {
                auto module = VST3Modules::getModule(path);
                ASSERT_NE(module, nullptr);
                // The local pointer is still held here, so the last use may be given up while a
                // thread keeps the module loaded until its round ends.
                VST3Modules::releaseModule(path);
            }
        });
    }
    // Destroying a jthread joins it, so the counts below are read when no thread is running.
    threads.clear();
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 0);
    // How often the library was loaded depends on the timing of the threads, so only the balance
    // of entry and exit calls can be checked.
    EXPECT_EQ(control->initDllCalls, control->exitDllCalls);
}

// A holder that kept the module after its last use was given up keeps it loaded, and the next use takes that
// module again rather than loading the library a second time beside it.
TEST_F(VST3ModuleTests, AModuleStillHeldAfterItsLastUseIsTakenAgainNotLoadedTwice) {
    auto held = VST3Modules::getModule(testModulePath());
    VST3Modules::releaseModule(testModulePath());
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 0);
    EXPECT_EQ(control->exitDllCalls, 0) << "the holder keeps it loaded";
    auto again = VST3Modules::getModule(testModulePath());
    EXPECT_EQ(again.get(), held.get());
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 1);
    EXPECT_EQ(control->initDllCalls, 1);
    // Both pointers go first, so that the use count alone is what keeps the module loaded at the
    // next check.
    held.reset();
    again.reset();
    EXPECT_EQ(control->exitDllCalls, 0) << "the use still keeps it";
    VST3Modules::releaseModule(testModulePath());
    EXPECT_EQ(control->exitDllCalls, 1);
    EXPECT_EQ(VST3Modules::useCount(testModulePath()), 0);
}

TEST_F(VST3ModuleTests, ABundleLoadsFromItsFolderOrItsLibraryAndFindsItsModuleInformation) {
    const std::string info = (testBundlePath() / "Contents" / "Resources" / "moduleinfo.json").string();
    EXPECT_EQ(findModuleInfoFile(testBundlePath()), info);
    // The library lies inside the bundle, so the search also has to climb from it to the Contents
    // folder.
    EXPECT_EQ(findModuleInfoFile(testBundleLibrary()), info);
    EXPECT_EQ(getBundleContentsFolder(testBundleLibrary()), testBundlePath() / "Contents");
    // This function looks for a Contents folder above the given path. The bundle folder lies
    // outside its own Contents, so it gives nothing, although findModuleInfoFile accepts either
    // path.
    EXPECT_EQ(getBundleContentsFolder(testBundlePath()), std::nullopt);
    EXPECT_EQ(findModuleInfoFile(testModulePath()), std::nullopt) << "a single-file module has none";

    const VST3ModuleUse use(testBundlePath());
    ASSERT_NE(use.module(), nullptr);
    EXPECT_EQ(use.module()->getFactory().info().vendor, "OV Test Vendor");
}

TEST(VST3ModuleInfo, CompatibilityKeepsWellFormedIdsAndTheFirstEntryOfANewId) {
    const std::string info = (testBundlePath() / "Contents" / "Resources" / "moduleinfo.json").string();
    ::testing::internal::CaptureStderr();
    // Malformed ids are reported on the error stream and skipped rather than thrown, so the output
    // is captured around this call and compared whole: a second message would fail the test.
    const CompatibilityMap map = compatibilityFromModuleInfo(info);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "Error while converting plugin CID to PluginUID NOT-A-CLASS-ID\n");
    ASSERT_EQ(map.size(), 1u) << "the entry with a malformed new id is skipped";
    const auto& [newId, oldIds] = *map.begin();
    EXPECT_EQ(VST3::classIdText(newId.cid), TestVST3::kSplitIdText);
    // The old ids are compared by position, so their order in the list is checked as well as their
    // number.
    ASSERT_EQ(oldIds.size(), 2u);
    EXPECT_EQ(VST3::classIdText(oldIds[0].cid), TestVST3::kOldIdText);
    EXPECT_EQ(VST3::classIdText(oldIds[1].cid), "123456789ABCDEF04F56544553540008");

    // A missing file and unusable JSON both end in an empty result, not in an exception. The null
    // error output in the parse calls means that the return value alone tells of the failure.
    EXPECT_FALSE(readModuleInfoCompatibility("/nonexistent/moduleinfo.json"));
    EXPECT_FALSE(Steinberg::ModuleInfoLib::parseJson(R"({"Compatibility": [{"New": "x"}]})", nullptr));
    EXPECT_FALSE(Steinberg::ModuleInfoLib::parseCompatibilityJson("[{", nullptr));
}

TEST(VST3ClassIdText, TextsAreInComOrder) {
    const VST3::ClassId bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // COM order reverses the first group of four bytes and the next two groups of two: 1 2 3 4
    // becomes 04030201, 5 6 becomes 0605 and 7 8 becomes 0807. The last eight bytes stay in order.
    EXPECT_EQ(VST3::classIdText(bytes), "0403020106050807090A0B0C0D0E0F10");
    // Lower-case digits are accepted, although classIdText writes upper case.
    EXPECT_EQ(VST3::classIdFromText("0403020106050807090a0b0c0d0e0f10"), bytes);
    // Exactly 32 hex digits are needed. The cases are an empty text, 31 digits, 33 digits, and 32
    // characters of which two are not hex.
    for (const char* bad : {"", "0403020106050807090A0B0C0D0E0F1", "0403020106050807090A0B0C0D0E0F100",
                            "0403020106050807090A0B0C0D0E0FXX"})
        EXPECT_EQ(VST3::classIdFromText(bad), std::nullopt) << bad;
}

} // namespace
} // namespace OV::HOSTING
