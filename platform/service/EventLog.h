#pragma once

// The system log as a service's event log: the service opens it under its source name and reports errors there.

#include <cstdint>
#include <string>

namespace OV::Platform {

// Opens the log under the source name (kept for the rest of the process); a second call replaces the name.
void openEventLog(const std::string& sourceName);
bool isEventLogOpen();
// Reports one error event: the event id, then the text, at the error priority. Nothing before openEventLog.
void reportErrorEvent(uint32_t eventId, const std::string& text);
// Writes one line as it stands at the error, warning or debug priority. Nothing before openEventLog.
void reportErrorLine(const std::string& text);
void reportWarningLine(const std::string& text);
void reportDebugLine(const std::string& text);
void closeEventLog();

} // namespace OV::Platform
