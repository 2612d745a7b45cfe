#pragma once

// Timestamps of the pipe protocol: signed 64-bit nanosecond counts of the machine's monotonic clock. Client and
// servers run on one machine, so a receiver subtracts a stamp from its own clock to measure transit time.

#include <cstdint>
#include <string>

namespace OV::QHL2 {

class Timestamp {
public:
    enum Style : int {
        Automatic = 0,
        HoursMinutesSeconds = 1,
        MinutesSeconds = 2,
        Seconds = 3,
        Milliseconds = 4,
        Microseconds = 5,
        Nanoseconds = 6, // and any other value
    };

    // Nanoseconds of the monotonic clock.
    static int64_t now();

    // The text of a time span. decimals (capped at 9) give the number pattern "%2.<d>lf". Automatic: at least an
    // hour "hh:mm:ss.dd", at least a minute "mm:ss.dd", at least 0.1 s "<s> s", then "<ms> ms", "<us>µs" and
    // "<n> ns".
    static void formatDuration(int64_t nanoseconds, std::string& text, int style, int decimals);
};

} // namespace OV::QHL2
