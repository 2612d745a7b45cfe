/*
 * Checks that opening a product key for reading does not create it while opening for writing does,
 * and that a value set through one key object is read back through another.
 */
#include "OV/GP/ProductRegistryKey.h"

#include "OV/GP/Registry.h"

#include "OV/TestSupport/SettingsTestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace OV::GP;
using OV::Platform::Testing::SettingsTestFolder;

TEST(ProductRegistryKey, OpensTheProductKeyBelowTheMakersKeyAndCreatesItOnlyForWriting) {
    SettingsTestFolder folder;
    RegistryKey reader;
    EXPECT_FALSE(openProductRegistryKey(reader, "QWL", kProductKeyUserRead)) << "a missing key is not made to read";
    EXPECT_FALSE(std::filesystem::exists(folder.user() / "Software" / "Orvanta" / "QWL"));

    RegistryKey writer;
    ASSERT_TRUE(openProductRegistryKey(writer, "QWL", kProductKeyUserWrite));
    EXPECT_EQ(writer.path(), "Software\\Orvanta\\QWL");
    ASSERT_TRUE(writer.setString("EditorPath", "/usr/bin/ed it"));
    writer.close();

    ASSERT_TRUE(openProductRegistryKey(reader, "QWL", kProductKeyUserRead));
    std::string value;
    ASSERT_TRUE(reader.getString("EditorPath", value));
    EXPECT_EQ(value, "/usr/bin/ed it");
    reader.close();
    // Runs while the settings folder still exists, as the folder object is destroyed only when the
    // test returns.
    shutdownRegistry();
}
