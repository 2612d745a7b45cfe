/*
 * Gives each test a store it can fill and inspect without going through the code under test. The
 * write helpers open a product key by name and store one text or flag, and the read helpers fetch
 * it back as an optional. Tests derive from the fixture, which resets the tracker, key name and
 * allow state on both sides of the test body.
 */
#pragma once

// Shared by the usage statistics' tests: a private settings store, values written straight into it, and a clean
// process-wide state before and after each test.

#include "ProductSettings.h"
#include "Tracker.h"

#include "OV/GP/RegistryKey.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "OV/URET/UsageStatistics.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ov::uret::testing {

inline constexpr const char* kProduct = "Assignery";

inline void writeText(const std::string& keyName, const std::string& name, const std::string& value) {
    OV::GP::RegistryKey key;
    // A failed ASSERT leaves only this helper, not the calling test, which runs on with the value
    // unwritten.
    ASSERT_TRUE(openProductRegistryKey(key, keyName, kUserReadWrite));
    ASSERT_TRUE(key.setString(name, value));
}
inline void writeFlag(const std::string& keyName, const std::string& name, bool value) {
    OV::GP::RegistryKey key;
    ASSERT_TRUE(openProductRegistryKey(key, keyName, kUserReadWrite));
    ASSERT_TRUE(key.setBool(name, value));
}
inline std::optional<std::string> readText(const std::string& keyName, const std::string& name) {
    OV::GP::RegistryKey key;
    std::string value;
    // A key that can't be opened and a value that can't be read both give nullopt, so a test can't
    // tell them apart.
    if (!openProductRegistryKey(key, keyName, kUserRead) || !key.getString(name, value)) {
        return std::nullopt;
    }
    return value;
}
inline std::optional<bool> readFlag(const std::string& keyName, const std::string& name) {
    OV::GP::RegistryKey key;
    bool value = false;
    if (!openProductRegistryKey(key, keyName, kUserRead) || !key.getBool(name, value)) {
        return std::nullopt;
    }
    return value;
}

class UretTest : public ::testing::Test {
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override {
        // Shutdown comes first, while the test's tracker and key name are still in place; the
        // reset then clears what is left for the next test.
        shutdown();
        resetProcessState();
    }

    static void resetProcessState() {
        Tracker::release().reset();
        setProductKeyName(kSharedKeyName);
        resetAllowState();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
    // it exists.
    OV::Platform::Testing::SettingsTestFolder m_settings;
};

} // namespace ov::uret::testing
