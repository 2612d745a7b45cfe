#include "OV/GP/RegistryKey.h"

#include "OV/GP/Registry.h"
#include "OV/GP/SystemInfo.h"

#include "platform/settings/ElevatedSettingsWriter.h"
#include "platform/settings/SettingsKey.h"

#include <array>
#include <optional>
#include <string_view>

namespace OV::GP {

using Platform::SettingsAccess;
using Platform::SettingsHive;
using Platform::SettingsKey;
using Platform::SettingsValue;
using Platform::SettingsValueType;

namespace {

const char* orEmpty(const char* name) {
    return name != nullptr ? name : "";
}

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(text[i]) != fold(prefix[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

struct RegistryKey::Handles {
    SettingsKey key;
    // All-scopes mode: user, machine 64-bit view, machine 32-bit view, read in that order.
    std::array<SettingsKey, 3> scopes;
    std::shared_ptr<Platform::ElevatedSettingsWriter> elevatedObject;
};

RegistryKey::RegistryKey() : m_handles(std::make_unique<Handles>()) {}
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

bool RegistryKey::isOpen() const {
    if (!m_handles) {
        return false;
    }
    if (m_handles->key.isOpen()) {
        return true;
    }
    for (const auto& scope : m_handles->scopes) {
        if (scope.isOpen()) {
            return true;
        }
    }
    return false;
}

bool RegistryKey::open(const std::string& path, uint32_t flags) {
    const std::lock_guard lock(DETAIL::registryMutex());
    close();
    if (!m_handles) {
        m_handles = std::make_unique<Handles>();
    }
    if (processIsElevated()) {
        flags &= ~kElevated;
    }
    m_flags = flags;
    m_path = path;

    if ((flags & (kRead | kAllScopes)) == (kRead | kAllScopes)) {
        return openAllScopes();
    }

    const SettingsAccess access = (flags & kCreate)  ? SettingsAccess::Full
                                  : (flags & kWrite) ? SettingsAccess::Write
                                                     : SettingsAccess::Read;
    std::optional<SettingsHive> hive;
    if (flags & kCurrentUser) {
        hive = SettingsHive::User;
        m_root = Root::CurrentUser;
        m_view = kViewUser;
        if (auto opened = SettingsKey::open(SettingsHive::User, m_path, access)) {
            m_handles->key = std::move(*opened);
            return true;
        }
    } else if (flags & kLocalMachine) {
        m_view = (flags & kView32) ? kViewMachine32 : kViewMachine;
        m_root = Root::LocalMachine;
        if (flags & kElevated) {
            // The elevated writer addresses the 64-bit view, where the 32-bit view's software keys live below
            // "Software\Wow6432Node".
            m_elevated = true;
            constexpr std::string_view software = "Software\\";
            if (m_view == kViewMachine32 && startsWithNoCase(m_path, software)) {
                m_path = "Software\\Wow6432Node\\" + m_path.substr(software.size());
            }
            if (!openElevated()) {
                return false;
            }
            releaseElevated();
            m_elevatedOpenDone = true;
            return true;
        }
        hive = m_view == kViewMachine32 ? SettingsHive::Machine32 : SettingsHive::Machine;
        if (auto opened = SettingsKey::open(*hive, m_path, access)) {
            m_handles->key = std::move(*opened);
            return true;
        }
    }
    if (hive && (flags & kCreate)) {
        if (auto created = SettingsKey::create(*hive, m_path)) {
            m_handles->key = std::move(*created);
            return true;
        }
    }
    close();
    return false;
}

bool RegistryKey::openAllScopes() {
    struct Place {
        SettingsHive hive;
        Root root;
    };
    constexpr std::array<Place, 3> places = {Place{SettingsHive::User, Root::CurrentUser},
                                             Place{SettingsHive::Machine, Root::LocalMachine},
                                             Place{SettingsHive::Machine32, Root::LocalMachine}};
    bool anyOpened = false;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (i == 0 && (m_flags & kNoUser)) {
            continue;
        }
        auto opened = SettingsKey::open(places[i].hive, m_path, SettingsAccess::Read);
        m_handles->scopes[i] = opened ? std::move(*opened) : SettingsKey();
        if (opened && !anyOpened) {
            anyOpened = true;
            m_root = places[i].root;
        }
    }
    return anyOpened;
}

bool RegistryKey::openElevated() {
    m_handles->elevatedObject = DETAIL::getElevatedRegistryObject();
    if (!m_handles->elevatedObject) {
        return false;
    }
    const auto split = m_path.rfind('\\');
    m_parentPath = split == std::string::npos ? std::string() : m_path.substr(0, split);
    m_leafName = split == std::string::npos ? m_path : m_path.substr(split + 1);
    if (!m_parentPath.empty() && !m_handles->elevatedObject->setBasePath(m_parentPath)) {
        releaseElevated();
        return false;
    }
    if (!m_handles->elevatedObject->openKey(m_leafName)) {
        releaseElevated();
        return false;
    }
    return true;
}

void RegistryKey::releaseElevated() {
    if (m_handles->elevatedObject) {
        m_handles->elevatedObject.reset();
        DETAIL::releaseElevatedRegistryObject();
    }
}

void RegistryKey::close() {
    if (m_handles) {
        if (m_handles->key.isOpen() && (m_flags & (kWrite | kCreate))) {
            // Closing reports nothing: the changes are written either way, a failed flush only leaves them less
            // durable.
            static_cast<void>(m_handles->key.flush());
        }
        m_handles->key.close();
        for (auto& scope : m_handles->scopes) {
            scope.close();
        }
        releaseElevated();
    }
    m_path.clear();
    m_parentPath.clear();
    m_leafName.clear();
    m_flags = 0;
    m_elevated = false;
    m_elevatedOpenDone = false;
    m_view = kViewNone;
}

void RegistryKey::reset() {
    close();
    m_root = Root::None;
}

void RegistryKey::flush() {
    if (m_handles && m_handles->key.isOpen() && (m_flags & (kWrite | kCreate))) {
        static_cast<void>(m_handles->key.flush()); // as at closing
    }
}

bool RegistryKey::findStored(const char* name, bool (*accepts)(const SettingsValue&), SettingsValue& stored) const {
    auto foundIn = [&](const SettingsKey& key) {
        if (!key.isOpen()) {
            return false;
        }
        GP::Expected<SettingsValue> value = key.getValue(orEmpty(name));
        if (!value) {
            return false;
        }
        stored = std::move(*value);
        return accepts(stored);
    };
    if (m_handles->key.isOpen()) {
        return foundIn(m_handles->key);
    }
    for (const auto& scope : m_handles->scopes) {
        if (foundIn(scope)) {
            return true;
        }
    }
    return false;
}

bool RegistryKey::readNumber(const char* name, uint32_t& value) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (!m_handles) {
        return false;
    }
    SettingsValue stored;
    auto isDword = [](const SettingsValue& candidate) {
        return candidate.type == SettingsValueType::Number && candidate.data.size() == 4;
    };
    if (findStored(name, isDword, stored)) {
        value = static_cast<uint32_t>(stored.data[0]) | (static_cast<uint32_t>(stored.data[1]) << 8) |
                (static_cast<uint32_t>(stored.data[2]) << 16) | (static_cast<uint32_t>(stored.data[3]) << 24);
        return true;
    }
    if (m_elevated && openElevated()) {
        const bool found = m_handles->elevatedObject->getNumber(orEmpty(name), value);
        releaseElevated();
        return found;
    }
    return false;
}

bool RegistryKey::readText(const char* name, std::string& value) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (!m_handles) {
        return false;
    }
    SettingsValue stored;
    auto isText = [](const SettingsValue& candidate) { return Platform::isTextSettingsValueType(candidate.type); };
    if (findStored(name, isText, stored)) {
        value = DETAIL::decodeRegistryText(stored.data);
        return true;
    }
    if (m_elevated && openElevated()) {
        std::string answer = "empty";
        const bool found = m_handles->elevatedObject->getString(orEmpty(name), answer);
        releaseElevated();
        if (found) {
            value = std::move(answer);
        }
        return found;
    }
    return false;
}

bool RegistryKey::getDword(const char* name, uint32_t& value) {
    return readNumber(name, value);
}

bool RegistryKey::getDword(const std::string& name, uint32_t& value) {
    return readNumber(name.c_str(), value);
}

bool RegistryKey::getBool(const char* name, bool& value) {
    uint32_t number = 0;
    if (!readNumber(name, number)) {
        return false;
    }
    value = number != 0;
    return true;
}

bool RegistryKey::getBool(const std::string& name, bool& value) {
    return getBool(name.c_str(), value);
}

bool RegistryKey::getString(const char* name, std::string& value) {
    return readText(name, value);
}

bool RegistryKey::getString(const std::string& name, std::string& value) {
    return readText(name.c_str(), value);
}

bool RegistryKey::setString(const std::string& name, const std::string& value) {
    return writeValue(name, {SettingsValueType::String, DETAIL::encodeRegistryText(value)},
                      [&](Platform::ElevatedSettingsWriter& writer) { return writer.setString(name, value); });
}

bool RegistryKey::setBool(const std::string& name, bool value) {
    return writeValue(name, SettingsValue::number(value ? 1 : 0),
                      [&](Platform::ElevatedSettingsWriter& writer) { return writer.setNumber(name, value ? 1 : 0); });
}

bool RegistryKey::writeValue(const std::string& name, const SettingsValue& stored,
                             const std::function<bool(Platform::ElevatedSettingsWriter&)>& writeElevated) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (!m_handles) {
        return false;
    }
    if (m_elevated) {
        if (!openElevated()) {
            return false;
        }
        const bool written = writeElevated(*m_handles->elevatedObject);
        releaseElevated();
        return written;
    }
    return m_handles->key.isOpen() && m_handles->key.setValue(name, stored).has_value();
}

} // namespace OV::GP
