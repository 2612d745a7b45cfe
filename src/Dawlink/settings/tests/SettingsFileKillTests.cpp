// The keyboard settings files saved by processes killed mid-save: each file reads back whole, and the saves leave
// no more than the temporary file of the save that was cut short.

#include "AMSettingsSamples.h"
#include "MK2SettingsSamples.h"
#include "OV/Dawlink/Settings/AMSettingsFile.h"
#include "OV/Dawlink/Settings/MK2SettingsFile.h"
#include "OV/TestSupport/FolderTestSupport.h"
#include "OV/TestSupport/KilledSaves.h"

#include <gtest/gtest.h>

#include <array>

namespace {

namespace fs = std::filesystem;
namespace am = OV::hw::plenara_dirix::mk1_am::cmm;
namespace mk2 = OV::dawcontrol::hw::plenara_dirix::mk2::cmm;
using OV::TestSupport::KilledSaveWriter;

// Two versions of a record, the second with many more templates, so that a save takes a while to write.
template <class Settings> Settings grown(Settings settings, std::size_t copies) {
    const auto templates = settings.templates;
    for (std::size_t i = 0; i < copies; ++i)
        settings.templates.insert(settings.templates.end(), templates.begin(), templates.end());
    return settings;
}

template <class Settings, class Save, class Load>
KilledSaveWriter settingsWriter(const char* label, const char* fileName, std::array<Settings, 2> versions, Save save,
                                Load load) {
    return {label,
            [=](const fs::path& folder, int version) { return bool(save(folder / fileName, versions[version])); },
            [=](const fs::path& folder) -> std::optional<int> {
                const auto loaded = load(folder / fileName);
                for (int version : {0, 1}) {
                    if (loaded && *loaded == versions[version])
                        return version;
                }
                return std::nullopt;
            },
            [=](const std::string& name) { return name == fileName; }};
}

TEST(KeyboardSettingsFiles, SavesKilledMidWayLeaveTheFileWholeAndAtMostOneTemporary) {
    const KilledSaveWriter writers[] = {
        settingsWriter<am::Settings>("A/M settings", "am.dat",
                                     {am::samples::richSettings(), grown(am::samples::richSettings(), 4)},
                                     &OV::dawcontrol::saveAMSettingsFile, &OV::dawcontrol::loadAMSettingsFile),
        settingsWriter<mk2::Settings>("V-OZ2 settings", "mk2.dat",
                                      {mk2::samples::richSettings(), grown(mk2::samples::richSettings(), 4)},
                                      &mk2::saveMK2SettingsFile, &mk2::loadMK2SettingsFile),
    };
    for (const KilledSaveWriter& writer : writers) {
        const OV::TestSupport::ScratchFolder folder;
        OV::TestSupport::killDuringSaves(folder.path(), writer, 30);
    }
}

} // namespace
