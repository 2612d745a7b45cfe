#pragma once

// Loads a VST3 test module next to the host under test: the fixture holds its own reference to the module's
// library, so the control block it resets is the one the host's plug-ins see.

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST3/VST3Plugin.h"
#include "OV/TestSupport/TestPaths.h"
#include "TestVST3Control.h"
#include "platform/library/SharedLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace OV::HOSTING::Testing {

inline std::filesystem::path testModulePath() {
    return std::filesystem::path(OV_TEST_PLUGIN_DIR) / "OvTestModule.vst3";
}
inline std::filesystem::path testBundlePath() {
    return std::filesystem::path(OV_TEST_PLUGIN_DIR) / "OvTestBundle.vst3";
}
inline std::filesystem::path testBundleLibrary() {
    return testBundlePath() / "Contents" / "x86_64-linux" / "OvTestBundle.vst3";
}

inline VST3UID::ClassId classId(const std::uint8_t (&bytes)[16]) {
    VST3UID::ClassId id{};
    std::copy(std::begin(bytes), std::end(bytes), id.begin());
    return id;
}

class TestVST3Fixture : public ::testing::Test {
protected:
    void SetUp() override { open(testModulePath(), testModulePath()); }

    // path: what the host is given; library: the file the fixture opens for the control block.
    void open(const std::filesystem::path& path, const std::filesystem::path& library) {
        m_path = path;
        ASSERT_TRUE(m_library.open(library.string())) << m_library.error();
        m_reset = m_library.function<TestVST3::ResetFunction>("ovTestVST3Reset");
        m_resize = m_library.function<TestVST3::ResizeFunction>("ovTestVST3ResizeView");
        m_performEdit = m_library.function<TestVST3::PerformEditFunction>("ovTestVST3PerformEdit");
        m_restart = m_library.function<TestVST3::RestartFunction>("ovTestVST3Restart");
        ASSERT_NE(m_reset, nullptr);
        control = m_reset();
        control->viewMakesWindow = false;
    }

    VST3PluginDescriptor descriptor(const std::uint8_t (&id)[16] = TestVST3::kSplitId) const {
        return VST3PluginDescriptor(m_path, VST3UID(classId(id)), {});
    }
    std::unique_ptr<VST3Plugin> load(const std::uint8_t (&id)[16] = TestVST3::kSplitId) {
        return std::make_unique<VST3Plugin>(descriptor(id), HostIdentity{"OV Tests", 0});
    }

    // What the plug-in does through the host objects it was given.
    std::int32_t performEdit(std::uint32_t id, double value) { return m_performEdit(id, value); }
    std::int32_t restart(std::int32_t flags) { return m_restart(flags); }
    std::int32_t resizeView(std::int32_t width, std::int32_t height) { return m_resize(width, height); }

    const std::filesystem::path& path() const { return m_path; }

    TestVST3::Control* control = nullptr;

private:
    Platform::SharedLibrary m_library;
    std::filesystem::path m_path;
    TestVST3::ResetFunction m_reset = nullptr;
    TestVST3::ResizeFunction m_resize = nullptr;
    TestVST3::PerformEditFunction m_performEdit = nullptr;
    TestVST3::RestartFunction m_restart = nullptr;
};

} // namespace OV::HOSTING::Testing
