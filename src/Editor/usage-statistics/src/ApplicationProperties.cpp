#include "ApplicationProperties.h"

#include "OV/URET/Keys.h"
#include "OV/URET/UsageStatistics.h"

#include "OV/UIA/AppModule.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/Monitors.h"

#include <algorithm>

namespace ov::uret {

namespace {

uint64_t extent(int32_t low, int32_t high) {
    return static_cast<uint64_t>(std::max<int64_t>(int64_t{high} - int64_t{low}, 0));
}

} // namespace

ScreenProperties screenProperties() {
    if (OV::UIA::monitorList().empty()) {
        OV::UIA::refreshMonitorList();
    }
    ScreenProperties screens;
    for (const OV::UIA::MonitorInfo& monitor : OV::UIA::monitorList()) {
        screens.resolutions.emplace_back(extent(monitor.bounds.left, monitor.bounds.right),
                                         extent(monitor.bounds.top, monitor.bounds.bottom));
    }
    screens.count = screens.resolutions.size();
    return screens;
}

Value::Map applicationProperties(const OV::UIA::IApplication* application) {
    Value::Map properties;
    if (dynamic_cast<const OV::UIA::Application*>(application) == nullptr) {
        return properties;
    }
    const ScreenProperties screens = screenProperties();
    Value::List resolutions;
    for (const auto& [width, height] : screens.resolutions) {
        resolutions.emplace_back(Value::List{Value(width), Value(height)});
    }
    properties[keys::kScreenCount] = screens.count;
    properties[keys::kScreenResolutions] = std::move(resolutions);
    properties[keys::kPlugInType] = OV::UIA::hostTypeName(OV::UIA::hostKind());
    return properties;
}

} // namespace ov::uret
