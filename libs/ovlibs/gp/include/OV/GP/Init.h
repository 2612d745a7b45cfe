#pragma once

// Start-up and shut-down of the base library, and the process identity it keeps: the four-character
// application code, the vendor display name and the locale name that selects the localisation catalogues.

#include <cstdint>

namespace OV::GP {

// Builds a four-character code with its first character in the most significant byte: fourCC('O','v','M','M').
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

// Application code before the program set its own.
inline constexpr uint32_t kUnsetApplicationCode = fourCC('?', '?', '?', '?');

// Starts the library once per process: stores the identity, collects the machine facts, builds the file-type
// table, starts device notifications (unless turned off) and the first volume scan. Returns false (after shutting down
// again) when one of those steps fails. A vendor name of null keeps the current one.
bool Init_GP(uint32_t applicationCode, const char* vendorName);

// Whether Init_GP starts the library's own device-notification listener: on until turned off. A program that hears
// of device changes another way (the services, through their device backend and control handler) turns it off
// before Init_GP, and the listener's thread and descriptors are never made.
void setUseDeviceNotifications(bool use);

// Stops the library; harmless after a failed start or when called twice.
void shutdownGP();

// Sets the locale name (at most 15 characters kept). Null or empty picks one from the user's language:
// "DEU", "SPA", "FRA", "ITA", "JPN", otherwise "ENG".
void setGPLocale(const char* locale);

// The stored locale name; empty before the first setGPLocale.
const char* currentLocaleName();

// Stores the vendor display name, keeping at most 255 bytes. Null is ignored.
void setVendorName(const char* name);
void setApplicationCode(uint32_t code);

// The vendor display name ("Orvanta" until set); always terminated, never null.
const char* vendorName();
uint32_t applicationCode();

} // namespace OV::GP
