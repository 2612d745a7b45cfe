/*
 * Reads a monotonic nanosecond clock and turns durations into text. formatDuration builds a printf
 * pattern from the wanted decimals, then uses the requested unit or, for Automatic, picks one by
 * magnitude.
 */
#include "OV/QHL2/Timestamp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace OV::QHL2 {

namespace {

// The values must match the pattern's conversions in type and order; text beyond 127 characters is
// cut.
std::string formatText(const std::string& pattern, auto... values) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern.c_str(), values...);
    return buffer;
}

} // namespace

// Counts from the steady clock's own epoch, so only differences between two values mean anything,
// not the time of day.
int64_t Timestamp::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Timestamp::formatDuration(int64_t nanoseconds, std::string& text, int style, int decimals) {
    // "%2.<d>lf": width 2, d decimals.
    const int d = std::clamp(decimals, 0, 9);
    const std::string number = "%2." + std::to_string(d) + "lf";
    const double seconds = double(nanoseconds) / 1e9;

    auto hoursMinutesSeconds = [&] {
        const double remainder = std::fabs(std::fmod(seconds, 60.0));
        const int hours = int(seconds / 3600.0);
        const int minutes = int(std::fabs(std::fmod(seconds, 3600.0)) / 60.0);
        // Width 2 pads with a space at most, so the leading zero is part of the pattern: 3725.5 s
        // with two decimals gives 01:02:05.50.
        const std::string pattern = (remainder < 10.0 ? "%02d:%02d:0" : "%02d:%02d:") + number;
        return formatText(pattern, hours, minutes, remainder);
    };
    auto minutesSeconds = [&] {
        const double remainder = std::fabs(std::fmod(seconds, 60.0));
        // Minutes are not wrapped at 60, so 3725.5 s gives 62:05.50.
        const int minutes = int(seconds / 60.0);
        const std::string pattern = (remainder < 10.0 ? "%02d:0" : "%02d:") + number;
        return formatText(pattern, minutes, remainder);
    };
    auto inSeconds = [&] { return formatText(number + " s", seconds); };
    auto inMilliseconds = [&] { return formatText(number + " ms", double(nanoseconds) / 1e6); };
    auto inMicroseconds = [&] { return formatText(number + "\xC2\xB5s", double(nanoseconds) / 1e3); };
    auto inNanoseconds = [&] { return formatText("%ld ns", long(nanoseconds)); };

    switch (style) {
    case Automatic:
        // Tested from the largest unit down: 0.1 s is still shown in seconds, 150000 ns with two
        // decimals as 0.15 ms. Negative durations fail each test and come out in nanoseconds.
        if (seconds >= 3600.0) {
            text = hoursMinutesSeconds();
        } else if (seconds >= 60.0) {
            text = minutesSeconds();
        } else if (seconds >= 0.1) {
            text = inSeconds();
        } else if (nanoseconds > 99999) {
            text = inMilliseconds();
        } else if (nanoseconds > 99) {
            text = inMicroseconds();
        } else {
            text = inNanoseconds();
        }
        break;
    case HoursMinutesSeconds:
        text = hoursMinutesSeconds();
        break;
    case MinutesSeconds:
        text = minutesSeconds();
        break;
    case Seconds:
        text = inSeconds();
        break;
    case Milliseconds:
        text = inMilliseconds();
        break;
    case Microseconds:
        text = inMicroseconds();
        break;
    // Also takes any style not listed above; decimals has no effect here.
    default:
        text = inNanoseconds();
        break;
    }
}

} // namespace OV::QHL2
