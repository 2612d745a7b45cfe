// The platform's replace-by-rename writers saved by processes killed mid-save: the replacement file under every
// writer of shared files, and the settings store's values file.

#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/KilledSaves.h"
#include "OV/TestSupport/SettingsTestFolder.h"
#include "platform/process/ReplacementFile.h"
#include "platform/settings/SettingsKey.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace OV::Platform;
using OV::TestSupport::KilledSaveWriter;

// Two versions of different sizes, each byte telling its version and place, so that a mix of both shows.
std::array<std::vector<std::uint8_t>, 2> twoVersions() {
    std::array<std::vector<std::uint8_t>, 2> versions;
    for (int version : {0, 1}) {
        // Version 0 is 1048576 bytes long and version 1 is 786432. At the same place their bytes
        // differ by 101 modulo 256, so a short file, a long tail or a mixed block matches neither.
        versions[version].resize(version == 0 ? 1u << 20 : 3u << 18);
        for (std::size_t i = 0; i < versions[version].size(); ++i)
            versions[version][i] = static_cast<std::uint8_t>(i * 7 + version * 101);
    }
    return versions;
}

// Compares whole contents; anything but an exact copy, an empty read included, gives no version.
std::optional<int> versionOf(const std::array<std::vector<std::uint8_t>, 2>& versions,
                             const std::vector<std::uint8_t>& bytes) {
    for (int version : {0, 1}) {
        if (bytes == versions[version])
            return version;
    }
    return std::nullopt;
}

// The returned functions keep a reference to the versions, so the array has to outlive the writer.
KilledSaveWriter replacementFileWriter(const std::array<std::vector<std::uint8_t>, 2>& versions) {
    return {"replacement file",
            [&versions](const fs::path& folder, int version) {
                auto file = ReplacementFile::create(folder / "shared.dat");
                if (!file)
                    return false;
                // In blocks, as the file writers hand their text over.
                const auto& bytes = versions[version];
                // Both sizes are multiples of 65536, which makes 16 blocks for version 0 and 12
                // for version 1, so a save has many points at which it can be interrupted before
                // the commit.
                for (std::size_t at = 0; at < bytes.size(); at += 65536)
                    file->write(bytes.data() + at, std::min<std::size_t>(65536, bytes.size() - at));
                return file->commit().has_value();
            },
            [&versions](const fs::path& folder) -> std::optional<int> {
                std::ifstream in(folder / "shared.dat", std::ios::binary);
                // A missing file reads as no bytes and so matches no version.
                return versionOf(versions, {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
            },
            [](const std::string& name) { return name == "shared.dat"; }};
}

// Saves and loads through the public key interface. The folder argument is ignored because the
// store finds the hive itself; the versions are again held by reference.
KilledSaveWriter settingsStoreWriter(const std::array<std::vector<std::uint8_t>, 2>& versions) {
    return {"settings store",
            [&versions](const fs::path&, int version) {
                // The key is opened anew for each save, so no state is carried from one save to
                // the next.
                auto key = SettingsKey::create(SettingsHive::User, "Product");
                return key && key->setValue("Data", SettingsValue::binary(versions[version])).has_value();
            },
            [&versions](const fs::path&) -> std::optional<int> {
                auto key = SettingsKey::open(SettingsHive::User, "Product", SettingsAccess::Read);
                if (!key)
                    return std::nullopt;
                auto value = key->getValue("Data");
                // A missing or refused value counts as no version, just as a damaged one does.
                return value ? versionOf(versions, value->data) : std::nullopt;
            },
            [](const std::string& name) { return name == SettingsStore::valuesFileName; }};
}

TEST(KilledSaves, EachKilledSaveLeavesTheFileWholeAndAtMostOneTemporaryBesideIt) {
    const auto versions = twoVersions();
    {
        // Each writer gets its own scope, so the first folder object is gone before the settings
        // folder is set up.
        const OV::TestSupport::ScratchFolder folder;
        OV::TestSupport::killDuringSaves(folder.path(), replacementFileWriter(versions), 30);
    }
    {
        const Testing::SettingsTestFolder settings;
        // Makes the key's folder up front, so that it is there before the first save begins.
        ASSERT_TRUE(SettingsKey::create(SettingsHive::User, "Product"));
        OV::TestSupport::killDuringSaves(settings.user() / "Product", settingsStoreWriter(versions), 30);
    }
}

} // namespace
