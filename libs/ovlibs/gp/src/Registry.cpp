#include "OV/GP/Registry.h"

#include "OV/GP/RegistryKey.h"
#include "OV/GP/StringUtils.h"

#include "platform/settings/ElevatedSettingsWriter.h"
#include "platform/settings/SettingsKey.h"

#include <bit>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace OV::GP {

using Platform::ElevatedSettingsWriter;
using Platform::SettingsAccess;
using Platform::SettingsHive;
using Platform::SettingsKey;
using Platform::SettingsValue;
using Platform::SettingsValueType;

namespace DETAIL {

namespace {

const char* orEmpty(const char* name) {
    return name != nullptr ? name : "";
}

// The product settings accessor over the settings store.
class SettingsStoreRegistryImpl final : public IRegistryImpl {
public:
    explicit SettingsStoreRegistryImpl(std::string productName) : m_productName(std::move(productName)) {}

    ~SettingsStoreRegistryImpl() override {
        if (m_opened) {
            closeKeys();
        }
    }

    // Opens the product keys: the user key created with full access; the machine key created with full access
    // where the rights allow it, else opened for reading; the 32-bit machine key for reading when it exists. A key
    // that cannot be opened stays closed, and every read from it counts as not found.
    void open() {
        closeKeys();
        const auto orClosed = [](GP::Expected<SettingsKey> opened) {
            return opened ? std::move(*opened) : SettingsKey();
        };
        m_userKey = orClosed(SettingsKey::create(SettingsHive::User, "Software\\Orvanta\\" + m_productName));
        const std::string machinePath = "SOFTWARE\\Orvanta\\" + m_productName;
        GP::Expected<SettingsKey> created = GP::unexpected(std::errc::permission_denied, "read only");
        if (!m_forceReadOnly) {
            created = SettingsKey::create(SettingsHive::Machine, machinePath);
        }
        m_machineReadOnly = !created;
        m_machineKey = created ? std::move(*created)
                               : orClosed(SettingsKey::open(SettingsHive::Machine, machinePath, SettingsAccess::Read));
        m_machine32Key = orClosed(SettingsKey::open(SettingsHive::Machine32, machinePath, SettingsAccess::Read));
        m_opened = true;
    }

    bool getFloat(const char* name, float defaultValue, float& value, int scope) override {
        uint32_t bits = 0;
        const bool found = readNumber(name, bits, scope);
        value = found ? std::bit_cast<float>(bits) : defaultValue;
        return found;
    }

    bool getBool(const char* name, bool defaultValue, bool& value, int scope) override {
        uint32_t number = 0;
        const bool found = readNumber(name, number, scope);
        value = found ? number != 0 : defaultValue;
        return found;
    }

    bool getInt(const char* name, int32_t defaultValue, int32_t& value, int scope) override {
        uint32_t number = 0;
        const bool found = readNumber(name, number, scope);
        value = found ? static_cast<int32_t>(number) : defaultValue;
        return found;
    }

    bool getString(const char* name, std::string& value, int scope) override {
        SettingsValue stored;
        if (!readValue(name, stored, scope)) {
            return false;
        }
        if (Platform::isTextSettingsValueType(stored.type)) {
            value = decodeRegistryText(stored.data);
        }
        return true;
    }

    bool setFloat(const char* name, float value, int scope) override {
        return setInt(name, std::bit_cast<int32_t>(value), scope);
    }

    bool setBool(const char* name, bool value, int scope) override { return setInt(name, value ? 1 : 0, scope); }

    bool setInt(const char* name, int32_t value, int scope) override {
        return storeInt(name, value, scope).has_value();
    }

    bool setString(const char* name, const std::string& value, int scope) override {
        return storeString(name, value, scope).has_value();
    }

    // The writes with the reason of a failure, named by the value.
    GP::Status storeInt(const char* name, int32_t value, int scope) {
        if (writesElevated(scope)) {
            return elevatedWrite(name,
                                 [&] { return m_elevated->setNumber(orEmpty(name), static_cast<uint32_t>(value)); });
        }
        return writeTo(scope, name, SettingsValue::number(static_cast<uint32_t>(value)));
    }

    GP::Status storeString(const char* name, const std::string& value, int scope) {
        if (writesElevated(scope)) {
            return elevatedWrite(name, [&] { return m_elevated->setString(orEmpty(name), value); });
        }
        return writeTo(scope, name, {SettingsValueType::String, encodeRegistryText(value)});
    }

    bool openElevatedRoot(bool view32) override {
        return connectElevated() &&
               m_elevated->setBasePath(view32 ? "SOFTWARE\\Wow6432Node\\Orvanta\\" : "SOFTWARE\\Orvanta\\");
    }

    bool deleteValue(const char* name, bool machine) override {
        SettingsKey& key = machine ? m_machineKey : m_userKey;
        return key.isOpen() && key.deleteValue(orEmpty(name)).has_value();
    }

    bool deleteKey(const char* subKeyPath, bool machine) override {
        SettingsKey& key = machine ? m_machineKey : m_userKey;
        return key.isOpen() && key.deleteTree(orEmpty(subKeyPath)).has_value();
    }

    bool reservedQuery() override { return false; }

    void flush() override {
        for (SettingsKey* key : {&m_userKey, &m_machineKey}) {
            if (key->isOpen()) {
                static_cast<void>(key->flush()); // the changes are written either way; only less durable
            }
        }
    }

    bool isMachineReadOnly() override { return m_machineReadOnly; }

    void setMachineReadOnly(bool forceReadOnly) override { m_forceReadOnly = forceReadOnly; }

    // True when the machine keys (scope 1) hold a text value equal to `value` byte for byte.
    bool machineTextEquals(const char* name, const std::string& value) {
        SettingsValue stored;
        return readValue(name, stored, kRegistryScopeMachine) && Platform::isTextSettingsValueType(stored.type) &&
               decodeRegistryText(stored.data) == value;
    }

private:
    void closeKeys() {
        m_userKey.close();
        m_machineKey.close();
        m_machine32Key.close();
    }

    std::vector<const SettingsKey*> readPlaces(int scope) const {
        switch (scope) {
        case kRegistryScopeUser:
            return {&m_userKey};
        case kRegistryScopeMachine:
            return {&m_machineKey, &m_machine32Key};
        case kRegistryScopeUserThenMachine:
            return {&m_userKey, &m_machineKey, &m_machine32Key};
        default:
            return {};
        }
    }

    bool readValue(const char* name, SettingsValue& value, int scope) const {
        for (const SettingsKey* key : readPlaces(scope)) {
            if (!key->isOpen()) {
                continue;
            }
            if (GP::Expected<SettingsValue> found = key->getValue(orEmpty(name))) {
                value = std::move(*found);
                return true;
            }
        }
        return false;
    }

    // The first place whose value has at most 4 bytes gives the number, whatever the value's type.
    bool readNumber(const char* name, uint32_t& number, int scope) const {
        for (const SettingsKey* key : readPlaces(scope)) {
            if (!key->isOpen()) {
                continue;
            }
            const GP::Expected<SettingsValue> found = key->getValue(orEmpty(name));
            if (!found || found->data.size() > 4) {
                continue;
            }
            const SettingsValue& value = *found;
            number = 0;
            for (std::size_t i = 0; i < value.data.size(); ++i) {
                number |= static_cast<uint32_t>(value.data[i]) << (8 * i);
            }
            return true;
        }
        return false;
    }

    bool writesElevated(int scope) const { return scope == kRegistryScopeUserThenMachine && m_machineReadOnly; }

    // The key a write of the scope goes to, or null when the write is refused.
    SettingsKey* writeTarget(int scope) {
        if (scope == kRegistryScopeUser) {
            return &m_userKey;
        }
        if (scope == kRegistryScopeMachine && m_forceReadOnly) {
            return nullptr;
        }
        return &m_machineKey;
    }

    GP::Status writeTo(int scope, const char* name, const SettingsValue& value) {
        SettingsKey* key = writeTarget(scope);
        if (key == nullptr || !key->isOpen()) {
            return GP::unexpected(std::errc::permission_denied, "settings value '" + std::string(orEmpty(name)) +
                                                                    "': the settings could not be opened for writing");
        }
        return key->setValue(orEmpty(name), value);
    }

    template <class Write> GP::Status elevatedWrite(const char* name, Write write) {
        if (connectElevated() && m_elevated->openProductKey(m_productName) && write()) {
            return {};
        }
        return GP::unexpected(std::errc::permission_denied, "settings value '" + std::string(orEmpty(name)) +
                                                                "': the machine settings are read-only");
    }

    bool connectElevated() {
        if (!m_elevated) {
            m_elevated = Platform::connectElevatedSettingsWriter();
        }
        return m_elevated != nullptr;
    }

    bool m_opened = false;
    SettingsKey m_userKey;
    SettingsKey m_machineKey;
    SettingsKey m_machine32Key;
    bool m_machineReadOnly = true;
    bool m_forceReadOnly = false;
    std::shared_ptr<ElevatedSettingsWriter> m_elevated;
    std::string m_productName;
};

struct RegistryState {
    std::recursive_mutex mutex;
    std::unique_ptr<SettingsStoreRegistryImpl> impl;
    // The thread that opened the product settings: the program's main thread, which keeps the shared elevated
    // writer of RegistryKey until the library shuts down.
    std::optional<std::thread::id> homeThread;
};

RegistryState& registryState() {
    static RegistryState state;
    return state;
}

// The elevated writers of RegistryKey, per thread, with their own mutex (taken inside the registry mutex, never
// the other way round).
struct ElevatedTable {
    struct Entry {
        std::shared_ptr<ElevatedSettingsWriter> writer;
        int useCount = 0;
    };
    std::recursive_mutex mutex;
    std::map<std::thread::id, Entry> entries;
    std::shared_ptr<ElevatedSettingsWriter> shared;
    std::optional<std::thread::id> sharedBy;
};

ElevatedTable& elevatedTable() {
    static ElevatedTable table;
    return table;
}

} // namespace

IRegistryImpl::~IRegistryImpl() = default;

std::recursive_mutex& registryMutex() {
    return registryState().mutex;
}

IRegistryImpl* getRegistryImpl() {
    return registryState().impl.get();
}

std::vector<uint8_t> encodeRegistryText(const std::string& text) {
    const std::u16string wide = toWide(std::string_view(text));
    std::vector<uint8_t> data;
    data.reserve(2 * wide.size() + 2);
    for (const char16_t unit : wide) {
        data.push_back(static_cast<uint8_t>(unit & 0xFF));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::string decodeRegistryText(const std::vector<uint8_t>& data) {
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        wide.push_back(unit);
    }
    return wideToUtf8(std::u16string_view(wide));
}

std::shared_ptr<ElevatedSettingsWriter> getElevatedRegistryObject() {
    auto& table = elevatedTable();
    const std::lock_guard lock(table.mutex);
    const auto self = std::this_thread::get_id();
    if (auto found = table.entries.find(self); found != table.entries.end()) {
        ++found->second.useCount;
        return found->second.writer;
    }
    if (!table.shared) {
        auto writer = Platform::connectElevatedSettingsWriter();
        if (!writer) {
            return nullptr;
        }
        table.shared = std::move(writer);
        table.sharedBy = self;
    }
    table.entries[self] = {table.shared, 1};
    return table.shared;
}

void releaseElevatedRegistryObject() {
    std::optional<std::thread::id> homeThread;
    {
        const std::lock_guard lock(registryMutex());
        homeThread = registryState().homeThread;
    }
    auto& table = elevatedTable();
    const std::lock_guard lock(table.mutex);
    const auto self = std::this_thread::get_id();
    const auto found = table.entries.find(self);
    if (found == table.entries.end()) {
        return;
    }
    if (found->second.useCount > 1) {
        --found->second.useCount;
        return;
    }
    table.entries.erase(found);
    if (table.sharedBy == self && homeThread != self) {
        table.shared.reset();
        table.sharedBy.reset();
    }
}

void revokeElevatedRegistryObject() {
    auto& table = elevatedTable();
    const std::lock_guard lock(table.mutex);
    table.shared.reset();
    table.sharedBy.reset();
}

} // namespace DETAIL

namespace {

using DETAIL::registryState;

DETAIL::SettingsStoreRegistryImpl* accessor() {
    return registryState().impl.get();
}

} // namespace

bool setRegistryRoot(const std::string& productName) {
    const std::lock_guard lock(DETAIL::registryMutex());
    auto& state = registryState();
    state.impl = std::make_unique<DETAIL::SettingsStoreRegistryImpl>(productName);
    state.impl->open();
    state.homeThread = std::this_thread::get_id();
    return true;
}

bool shutdownRegistry() {
    const std::lock_guard lock(DETAIL::registryMutex());
    auto& state = registryState();
    if (state.impl) {
        state.impl->flush();
        state.impl.reset();
    }
    return true;
}

bool registryGetString(const char* name, const char* defaultValue, std::string& value, int scope) {
    return registryGetStringOr(name, defaultValue != nullptr ? defaultValue : "", value, scope);
}

bool registryGetStringOr(const char* name, const std::string& defaultValue, std::string& value, int scope) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (accessor() != nullptr && accessor()->getString(name, value, scope)) {
        return true;
    }
    value = defaultValue;
    return false;
}

namespace {

template <typename T>
bool readSetting(bool (DETAIL::IRegistryImpl::*read)(const char*, T, T&, int), const char* name, T defaultValue,
                 T& value, int scope) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (accessor() == nullptr) {
        value = defaultValue;
        return false;
    }
    return (accessor()->*read)(name, defaultValue, value, scope);
}

} // namespace

bool registryGetInt(const char* name, int32_t defaultValue, int32_t& value, int scope) {
    return readSetting(&DETAIL::IRegistryImpl::getInt, name, defaultValue, value, scope);
}

bool registryGetBool(const char* name, bool defaultValue, bool& value, int scope) {
    return readSetting(&DETAIL::IRegistryImpl::getBool, name, defaultValue, value, scope);
}

bool registryGetFloat(const char* name, float defaultValue, float& value, int scope) {
    return readSetting(&DETAIL::IRegistryImpl::getFloat, name, defaultValue, value, scope);
}

namespace {

// Scope 2 writes to a read-only machine key go to the elevated writer; they are skipped when the machine already
// holds the value, so that an unchanged setting never asks for elevation.
bool skipsElevatedWrite(int scope) {
    return scope == kRegistryScopeUserThenMachine && accessor()->isMachineReadOnly();
}

} // namespace

bool registrySetString(const char* name, const std::string& value, int scope) {
    return registryStoreString(name, value, scope).has_value();
}

bool registrySetInt(const char* name, int32_t value, int scope) {
    return registryStoreInt(name, value, scope).has_value();
}

bool registrySetBool(const char* name, bool value, int scope) {
    return registryStoreBool(name, value, scope).has_value();
}

// The float's bit pattern goes through the integer path, skip rule included.
bool registrySetFloat(const char* name, float value, int scope) {
    return registrySetInt(name, std::bit_cast<int32_t>(value), scope);
}

namespace {

// The writes of the store functions: the skip rule of scope 2 as in the set functions.
template <typename T, class Store>
GP::Status storeSetting(bool (DETAIL::IRegistryImpl::*read)(const char*, T, T&, int), const char* name, T value,
                        int scope, Store store) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (accessor() == nullptr) {
        return GP::unexpected(std::errc::not_connected, "the settings are not open");
    }
    T stored{};
    if (skipsElevatedWrite(scope) && (accessor()->*read)(name, T{}, stored, kRegistryScopeMachine) && stored == value) {
        return {};
    }
    return store(*accessor());
}

} // namespace

GP::Status registryStoreInt(const char* name, int32_t value, int scope) {
    return storeSetting(&DETAIL::IRegistryImpl::getInt, name, value, scope,
                        [&](DETAIL::SettingsStoreRegistryImpl& impl) { return impl.storeInt(name, value, scope); });
}

GP::Status registryStoreBool(const char* name, bool value, int scope) {
    return storeSetting(
        &DETAIL::IRegistryImpl::getBool, name, value, scope,
        [&](DETAIL::SettingsStoreRegistryImpl& impl) { return impl.storeInt(name, value ? 1 : 0, scope); });
}

GP::Status registryStoreFloat(const char* name, float value, int scope) {
    return registryStoreInt(name, std::bit_cast<int32_t>(value), scope);
}

GP::Status registryStoreString(const char* name, const std::string& value, int scope) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (accessor() == nullptr) {
        return GP::unexpected(std::errc::not_connected, "the settings are not open");
    }
    if (skipsElevatedWrite(scope) && accessor()->machineTextEquals(name, value)) {
        return {};
    }
    return accessor()->storeString(name, value, scope);
}

bool registryDeleteValue(const char* name, int scope) {
    const std::lock_guard lock(DETAIL::registryMutex());
    return accessor() != nullptr && accessor()->deleteValue(name, scope != kRegistryScopeUser);
}

void registryFlush() {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (accessor() != nullptr) {
        accessor()->flush();
    }
}

} // namespace OV::GP
