#pragma once

// The settings the editor keeps for itself on the way (the folders last used, the selected controller, the labels
// switch at exit, a notice's "do not show again" tick, the factory templates each family has shown): the caller goes
// on whatever the store answers, so a value that cannot be stored (a full disk, a read-only settings folder,
// something in the way of the values file) is said in the log with its name and reason, and the stored value stays
// in force at the next start. Preferences the user sets on the preferences page are stored through the registry's
// store functions instead, which the page answers with a message.

#include <cstdint>
#include <string>

namespace OV {

// True when the value was stored; otherwise one log line "Settings: <name> was not stored: <reason>".
bool storeEditorSetting(const char* name, const std::string& value, int scope);
bool storeEditorSetting(const char* name, std::int32_t value, int scope);
bool storeEditorSetting(const char* name, bool value, int scope);
// A literal is a text, not a flag.
inline bool storeEditorSetting(const char* name, const char* value, int scope) {
    return storeEditorSetting(name, std::string(value), scope);
}

} // namespace OV
