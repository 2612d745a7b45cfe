// What the families' editor controllers share outside their templates.

#include "OV/Editor/FamilyControllers.h"

#include "OV/QHL2/HWLog.h"

namespace OV {

void logIgnoredDeviceEvent(std::string_view family, std::string_view event, const std::string& deviceName) {
    static constexpr const char* kChannel = "Subscription";
    if (QHL2::isLogEnabled(QHL2::kLogDetail, kChannel))
        QHL2::logPrint(QHL2::kLogDetail, "%s: %.*s ignores the %.*s of device %s\n", kChannel, int(family.size()),
                       family.data(), int(event.size()), event.data(), deviceName.c_str());
}

} // namespace OV
