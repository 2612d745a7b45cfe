#pragma once

// Notices from a service to the service manager that started it (systemd's notify protocol): readiness, stopping,
// a status text and a failure's error number. Without a listening service manager (no NOTIFY_SOCKET) or without
// libsystemd every notice is a no-op.

#include <string>

namespace OV::Platform {

// Sends the newline-separated assignments ("READY=1", "STOPPING=1", "STATUS=...", "ERRNO=..."). Answers true when
// a service manager received them.
bool notifyServiceManager(const std::string& state);

// One "STATUS=" assignment; line breaks in the text become blanks, so that it stays one assignment.
std::string statusAssignment(const std::string& text);

} // namespace OV::Platform
