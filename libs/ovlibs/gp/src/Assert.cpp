#include "OV/GP/Assert.h"
#include "OV/GP/Check.h"

#include "OV/GP/MessageBox.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace OV::GP {

namespace {

// Counts down once per process: the first failure takes it from 1 to 0 and is the only one reported.
std::atomic<int32_t>& reportGuard() {
    static std::atomic<int32_t> guard{1};
    return guard;
}

// A text is shown only when it is ASCII and shorter than 1024 characters; otherwise it is left out (null).
const char* usableText(const char* text) {
    if (text == nullptr)
        return nullptr;
    const size_t length = strnlen(text, 1024);
    if (length >= 1024)
        return nullptr;
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return nullptr;
    return text;
}

[[noreturn]] void blockForever() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(24));
}

} // namespace

void assertionFailed(const char* file, unsigned line, const char* message) {
    file = usableText(file);
    message = usableText(message);

    if (reportGuard().fetch_sub(1) <= 0) {
        // Another failure is being reported: this caller stops here without a second box.
        reportGuard().fetch_add(1);
        blockForever();
    }

    char text[1024];
    const char* shownFile = file != nullptr ? file : "(null)";
    if (message != nullptr)
        std::snprintf(text, sizeof text, "Error %s:%d\n\n%s", shownFile, int(line), message);
    else
        std::snprintf(text, sizeof text, "Error %s:%d", shownFile, int(line));

    showMessageBox(text, std::strlen(text), kMessageBoxButtonsOk, kMessageBoxNoDefault, 0, nullptr);

    std::fflush(nullptr);
    std::_Exit(1);
}

void checkFailed(const char* file, unsigned line, const char* condition) {
    char message[1024];
    std::snprintf(message, sizeof message, "Check failed: %s", condition != nullptr ? condition : "(null)");
    assertionFailed(file, line, message);
}

} // namespace OV::GP
