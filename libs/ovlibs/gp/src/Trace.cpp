/*
 * Writes a trace message as one line of debug output, led by its category name, when the category
 * is unnamed or switched on by a leading '+'.
 */
#include "OV/GP/Trace.h"

#include "OV/GP/StringUtils.h"

#include "platform/debugout/DebugOutput.h"

#include <string_view>

namespace OV::GP {

bool isTraceEnabled(const char* category) {
    return category == nullptr || category[0] == '\0' || category[0] == '+';
}

void trace(const char* category, const char* message, size_t length) {
    if (!isTraceEnabled(category))
        return;
    std::string_view name = category == nullptr ? std::string_view() : std::string_view(category);
    // The '+' is just the switch: "+net" is shown as "net: ".
    if (!name.empty() && name.front() == '+')
        name.remove_prefix(1);

    std::u16string line;
    if (!name.empty()) {
        line = toWide(name);
        line += u": ";
    }
    // length counts bytes, so message needs no terminating zero.
    if (message != nullptr)
        line += toWide(std::string_view(message, length));
    line += u'\n';
    Platform::writeDebugOutput(wideToUtf8(line));
}

} // namespace OV::GP
