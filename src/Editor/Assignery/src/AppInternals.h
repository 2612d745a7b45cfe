#pragma once

// What the application's source files share: its trace lines and the names of its settings.

#include "OV/GP/Trace.h"

#include <string_view>

namespace OV {

// The name of the selected controller, kept for the next start and across a restart of the hardware service.
inline constexpr const char* kSelectedController = "SelectedController";
// Whether the device pictures show every control's label; stored as soon as it changes and at exit.
inline constexpr const char* kShowAllLabelsSetting = "ShowAllLabels";

// A trace line of the category "AX.App", written only while that category is enabled.
inline void traceApp(std::string_view line) {
    constexpr const char* kAppTrace = "AX.App";
    if (GP::isTraceEnabled(kAppTrace))
        GP::trace(kAppTrace, line.data(), line.size());
}

} // namespace OV
