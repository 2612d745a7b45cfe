// Every test of this binary writes settings (the drivers' registry values) into a private folder of its own,
// never into the machine's.

#include "OV/TestSupport/SettingsTestFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SettingsSandbox : public ::testing::Environment {
public:
    void SetUp() override { m_folder = std::make_unique<OV::Platform::Testing::SettingsTestFolder>(); }
    void TearDown() override { m_folder.reset(); }

private:
    std::unique_ptr<OV::Platform::Testing::SettingsTestFolder> m_folder;
};

const auto* const g_sandbox = ::testing::AddGlobalTestEnvironment(new SettingsSandbox);

} // namespace
