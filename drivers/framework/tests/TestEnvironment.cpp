// Every test of this binary writes settings (the drivers' registry values) into a private folder of its own,
// never into the machine's.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class SettingsSandbox : public ::testing::Environment {
public:
    void SetUp() override {
        const char* tmp = std::getenv("OV_TEST_TMP");
        if (tmp == nullptr || *tmp == '\0') {
            tmp = std::getenv("TMPDIR");
        }
        m_folder = std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") /
                   ("ovdrvsettings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        ::setenv("OV_SETTINGS_DIR", m_folder.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

const auto* const g_sandbox = ::testing::AddGlobalTestEnvironment(new SettingsSandbox);

} // namespace
