#pragma once

#include <ctime>
#include <string>

namespace OV::Platform {

// The local time as the user's locale writes its date (LC_TIME's date format), a blank and the time in 24-hour
// form with seconds. When the date comes out empty the time is left out too. Throws std::runtime_error when the
// local time cannot be determined.
std::string formatLocalDateTime(std::time_t when);

} // namespace OV::Platform
