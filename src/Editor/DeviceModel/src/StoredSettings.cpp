/*
 * Writes an editor setting to the registry under a name and a scope, with one overload per value
 * type. The overloads pass the outcome of the write to one helper, which logs a failure and gives
 * the caller true or false.
 */
#include "OV/Editor/StoredSettings.h"

#include "OV/GP/Registry.h"
#include "OV/QHL2/HWLog.h"

namespace OV {

namespace {

bool said(const char* name, const GP::Status& stored) {
    if (stored)
        return true;
    QHL2::logPrint(QHL2::kLogError, "%s: %s was not stored: %s\n", "Settings", name, stored.error().message().c_str());
    return false;
}

} // namespace

bool storeEditorSetting(const char* name, const std::string& value, int scope) {
    return said(name, GP::registryStoreString(name, value, scope));
}

bool storeEditorSetting(const char* name, std::int32_t value, int scope) {
    return said(name, GP::registryStoreInt(name, value, scope));
}

bool storeEditorSetting(const char* name, bool value, int scope) {
    return said(name, GP::registryStoreBool(name, value, scope));
}

} // namespace OV
