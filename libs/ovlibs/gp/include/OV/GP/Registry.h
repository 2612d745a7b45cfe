#pragma once

// The product settings: one process-wide accessor over the product's keys "Software\Orvanta\<product>" in the
// user hive and "SOFTWARE\Orvanta\<product>" in the machine hive (64-bit view, and the 32-bit view when that key
// exists), reached through the global functions below. Every function takes the registry mutex, a process-wide
// recursive mutex that RegistryKey shares.
//
// Scopes:
//   0      reads the user key;                              writes the user key
//   1      reads the machine key, then the 32-bit key;      writes the machine key (refused when forced read-only)
//   2      reads the user key, then both machine keys;      writes the machine key, through the elevated writer
//                                                           when the machine key could only be opened for reading
//   other  reads nothing (not found);                       writes the machine key
// The first place that has the value wins.
//
// Encodings: texts are stored as text values and handed over as UTF-8 (reads also take expandable texts, not
// expanded, and the first text of a multi-text value); integers and flags are 32-bit numbers, flags written 1 or 0
// and read as "not 0"; a float is stored as the 32-bit number holding its IEEE-754 single-precision bit pattern.
// A number read takes the first place whose value has at most 4 bytes, whatever its type (fewer bytes are
// zero-extended; a longer value counts as not found there).

#include "OV/GP/Expected.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace OV::GP {

inline constexpr int kRegistryScopeUser = 0;
inline constexpr int kRegistryScopeMachine = 1;
inline constexpr int kRegistryScopeUserThenMachine = 2;

namespace DETAIL {

// The product settings accessor. Names are value names of the product key; a null name is the key's unnamed
// value.
class IRegistryImpl {
public:
    virtual ~IRegistryImpl();

    // Readers: true with the value when found; false with the default otherwise.
    virtual bool getFloat(const char* name, float defaultValue, float& value, int scope) = 0;
    virtual bool getBool(const char* name, bool defaultValue, bool& value, int scope) = 0;
    virtual bool getInt(const char* name, int32_t defaultValue, int32_t& value, int scope) = 0;
    // True when found; a value that is not text counts as found and leaves `value` unchanged.
    virtual bool getString(const char* name, std::string& value, int scope) = 0;

    virtual bool setFloat(const char* name, float value, int scope) = 0;
    virtual bool setBool(const char* name, bool value, int scope) = 0;
    virtual bool setInt(const char* name, int32_t value, int scope) = 0;
    virtual bool setString(const char* name, const std::string& value, int scope) = 0;

    // Connects the elevated writer and sets its base path to the maker's machine key in the chosen view.
    virtual bool openElevatedRoot(bool view32) = 0;
    virtual bool deleteValue(const char* name, bool machine) = 0;
    // Deletes a sub-key of the product key with everything below it.
    virtual bool deleteKey(const char* subKeyPath, bool machine) = 0;
    // Kept for the interface's order; always false.
    virtual bool reservedQuery() = 0;
    virtual void flush() = 0;
    // True when the machine key could only be opened for reading.
    virtual bool isMachineReadOnly() = 0;
    // Sets the force read-only flag: scope 1 writes are refused, and a later opening reads the machine key only.
    virtual void setMachineReadOnly(bool forceReadOnly) = 0;
};

// The registry mutex (recursive). A failure to lock it raises std::system_error.
std::recursive_mutex& registryMutex();

// The accessor, or null before setRegistryRoot and after shutdownRegistry. Hold the registry mutex while using it.
IRegistryImpl* getRegistryImpl();

// Drops the elevated writer that RegistryKey's elevated path keeps between operations (library shut-down).
void revokeElevatedRegistryObject();

// The stored form of a text value: UTF-16LE with its terminating zero.
std::vector<uint8_t> encodeRegistryText(const std::string& text);
// The text of a stored text value as UTF-8: up to its first zero (to the end when it has none); of a multi-text
// value, its first text. Malformed UTF-16 is dropped.
std::string decodeRegistryText(const std::vector<uint8_t>& data);

} // namespace DETAIL

// Creates the accessor for the product and opens its keys. Always true. Called once, before the other functions.
bool setRegistryRoot(const std::string& productName);
// Flushes and destroys the accessor; nothing when there is none. Always true.
bool shutdownRegistry();

// The readers answer false and put the default into the output when the value is not found (or before
// setRegistryRoot). A null default text is the empty text.
bool registryGetString(const char* name, const char* defaultValue, std::string& value, int scope);
bool registryGetStringOr(const char* name, const std::string& defaultValue, std::string& value, int scope);
bool registryGetInt(const char* name, int32_t defaultValue, int32_t& value, int scope);
bool registryGetBool(const char* name, bool defaultValue, bool& value, int scope);
bool registryGetFloat(const char* name, float defaultValue, float& value, int scope);

// The writers answer whether the value was written. In scope 2 with a read-only machine key they first read the
// machine value (scope 1) and skip the write, answering true, when it already holds the new value.
bool registrySetString(const char* name, const std::string& value, int scope);
bool registrySetInt(const char* name, int32_t value, int scope);
bool registrySetBool(const char* name, bool value, int scope);
bool registrySetFloat(const char* name, float value, int scope);

// The same writes, answering why one failed: the settings store's error (a full disk, a read-only folder, something
// in the way of the values file), named by the value. A preference the user set is stored through these, so that a
// failure is said instead of lost.
GP::Status registryStoreString(const char* name, const std::string& value, int scope);
GP::Status registryStoreInt(const char* name, int32_t value, int scope);
GP::Status registryStoreBool(const char* name, bool value, int scope);
GP::Status registryStoreFloat(const char* name, float value, int scope);

// Scope 0 deletes from the user key, any other scope from the machine key.
bool registryDeleteValue(const char* name, int scope);
// Flushes the user key and the machine key.
void registryFlush();

} // namespace OV::GP
