// The settings readers on any bytes: the settings document (readAMSettings) and the template text that clients send
// (templateFromJson). Neither may crash, hang or touch memory it does not own, and a text the writer made, read and
// written again, gives the same bytes.

#include "OV/Dawlink/Settings/AMSettingsJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace cmm = OV::hw::plenara_dirix::mk1_am::cmm;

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
    return 0;
}
