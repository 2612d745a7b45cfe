// The settings readers on any bytes: the A/M settings document (readAMSettings), the template text that clients send
// (templateFromJson) and the V-OZ2 settings file (readMK2Settings). None may crash, hang or touch memory it does not
// own, and a text the writer made, read and written again, gives the same bytes.

#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/MK2SettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace cmm = OV::hw::plenara_dirix::mk1_am::cmm;
namespace mk2 = OV::dawcontrol::hw::plenara_dirix::mk2::cmm;

namespace {

// The V-OZ2 reader raises on what it refuses; a file it takes is written again and must read back to those bytes.
void readMK2(const std::string& text) {
    std::string written;
    try {
        std::istringstream stream(text);
        mk2::Settings settings;
        mk2::readMK2Settings(stream, settings);
        written = mk2::mk2SettingsToJson(settings);
    } catch (const std::exception&) {
        return;
    }
    std::istringstream again(written);
    mk2::Settings reread;
    mk2::readMK2Settings(again, reread); // raises, and so ends the run, when the writer made what the reader refuses
    if (mk2::mk2SettingsToJson(reread) != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream stream(text);
    if (const auto settings = cmm::readAMSettings(stream)) {
        const std::string written = cmm::settingsToJson(*settings);
        std::istringstream again(written);
        const auto reread = cmm::readAMSettings(again);
        if (!reread || cmm::settingsToJson(*reread) != written)
            std::abort();
    }
    if (const auto templateRecord = cmm::templateFromJson(text)) {
        const std::string written = cmm::templateToJson(*templateRecord);
        const auto reread = cmm::templateFromJson(written);
        if (!reread || cmm::templateToJson(*reread) != written)
            std::abort();
    }
    readMK2(text);
    return 0;
}
