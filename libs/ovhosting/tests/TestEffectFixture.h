#pragma once

// Loads a test effect file next to the host under test: the fixture holds its own reference to the file, so the
// effect's control block stays the one the host's plug-ins see, and resets it to the plain effect.

#include "OV/HOSTING/PluginDescriptor.h"
#include "OV/HOSTING/VST2/VST2Plugin.h"
#include "OV/TestSupport/TestEffectControl.h"
#include "OV/TestSupport/TestPaths.h"
#include "platform/library/SharedLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace OV::HOSTING::Testing {

inline std::filesystem::path testEffectPath(const char* file = "TestEffect.so") {
    return std::filesystem::path(OV_TEST_PLUGIN_DIR) / file;
}

class TestEffectFixture : public ::testing::Test {
protected:
    void SetUp() override { open(testEffectPath()); }

    void open(const std::filesystem::path& path) {
        m_path = path;
        ASSERT_TRUE(m_library.open(path.string())) << m_library.error();
        m_reset = m_library.function<TestEffect::Control* (*)()>("ovTestEffectReset");
        ASSERT_NE(m_reset, nullptr);
        reset();
    }

    // Back to the plain effect.
    void reset() { control = m_reset(); }

    VST2PluginDescriptor descriptor(const std::string& vendor = {}, std::uint32_t id = 0) const {
        VST2PluginDescriptor result(m_path);
        result.vendor = vendor;
        result.uid.id = id;
        return result;
    }

    std::unique_ptr<VST2Plugin> load(const std::string& vendor = {}, const HostIdentity& host = {}) {
        return std::make_unique<VST2Plugin>(descriptor(vendor), host);
    }

    // The host callback, as the effects call it.
    std::intptr_t ask(VST2::AEffect* effect, std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                      void* pointer = nullptr, float option = 0.0f) {
        return vst2HostCallback(effect, opcode, index, value, pointer, option);
    }

    const std::filesystem::path& path() const { return m_path; }

    TestEffect::Control* control = nullptr;

private:
    OV::Platform::SharedLibrary m_library;
    TestEffect::Control* (*m_reset)() = nullptr;
    std::filesystem::path m_path;
};

} // namespace OV::HOSTING::Testing
