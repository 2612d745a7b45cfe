#include "platform/crash/CrashTime.h"

#include <clocale>
#include <locale.h>
#include <stdexcept>

namespace OV::Platform {
namespace {

// The user's time locale, or the C locale where the environment names one that is not installed.
class TimeLocale {
public:
    TimeLocale() {
        m_handle = ::newlocale(LC_TIME_MASK, "", nullptr);
        if (m_handle == nullptr)
            m_handle = ::newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~TimeLocale() {
        if (m_handle != nullptr)
            ::freelocale(m_handle);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    locale_t get() const { return m_handle; }

private:
    locale_t m_handle = nullptr;
};

} // namespace

std::string formatLocalDateTime(std::time_t when) {
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr)
        throw std::runtime_error("Could not determine the local time");
    const TimeLocale locale;
    if (locale.get() == nullptr)
        throw std::runtime_error("Could not determine the local time");
    char date[128];
    const std::size_t dateLength = ::strftime_l(date, sizeof date, "%x", &local, locale.get());
    if (dateLength == 0)
        return {};
    char time[64];
    const std::size_t timeLength = ::strftime_l(time, sizeof time, "%H:%M:%S", &local, locale.get());
    return std::string(date, dateLength) + " " + std::string(time, timeLength);
}

} // namespace OV::Platform
