#include "OV/GP/Init.h"

#include "platform/locale/Language.h"

#include <atomic>
#include <cstring>
#include <string>

namespace OV::GP {

namespace {

// The identity is written during start-up on the main thread and read from any thread afterwards.
struct Identity {
    std::atomic<uint32_t> applicationCode{kUnsetApplicationCode};
    char vendorName[256] = "Orvanta";
    char localeName[16] = "";
};

Identity& identity() {
    static Identity instance;
    return instance;
}

// Copies at most size - 1 bytes of text and always terminates the buffer.
void copyTerminated(char* buffer, size_t size, const char* text) {
    const size_t length = strnlen(text, size - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// The catalogue locale for the user's language; "ENG" for every language without its own catalogue.
const char* localeForLanguage(const std::string& language) {
    static constexpr struct {
        const char* language;
        const char* locale;
    } kLocales[] = {{"de", "DEU"}, {"es", "SPA"}, {"fr", "FRA"}, {"it", "ITA"}, {"ja", "JPN"}};
    for (const auto& entry : kLocales)
        if (language == entry.language)
            return entry.locale;
    return "ENG";
}

} // namespace

void setGPLocale(const char* locale) {
    if (locale == nullptr || *locale == '\0')
        locale = localeForLanguage(Platform::userLanguage());
    copyTerminated(identity().localeName, sizeof(Identity::localeName), locale);
}

const char* currentLocaleName() {
    return identity().localeName;
}

void setVendorName(const char* name) {
    if (name != nullptr)
        copyTerminated(identity().vendorName, sizeof(Identity::vendorName), name);
}

void setApplicationCode(uint32_t code) {
    identity().applicationCode.store(code, std::memory_order_relaxed);
}

const char* vendorName() {
    return identity().vendorName;
}

uint32_t applicationCode() {
    return identity().applicationCode.load(std::memory_order_relaxed);
}

} // namespace OV::GP
