#include "OV/GP/RegistryKey.h"

#include "OV/GP/Registry.h"
#include "OV/GP/SystemInfo.h"

#include "settings/ElevatedSettingsWriter.h"
#include "settings/SettingsKey.h"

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

RegistryKey::RegistryKey() : handles_(std::make_unique<Handles>()) {}
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

bool RegistryKey::isOpen() const {
    if (!handles_) {
        return false;
    }
    if (handles_->key.isOpen()) {
        return true;
    }
    for (const auto& scope : handles_->scopes) {
        if (scope.isOpen()) {
            return true;
        }
    }
    return false;
}

bool RegistryKey::open(const std::string& path, uint32_t flags) {
    const std::lock_guard lock(DETAIL::registryMutex());
    close();
    if (!handles_) {
        handles_ = std::make_unique<Handles>();
    }
    if (processIsElevated()) {
        flags &= ~kElevated;
    }
    flags_ = flags;
    path_ = path;

    if ((flags & (kRead | kAllScopes)) == (kRead | kAllScopes)) {
        return openAllScopes();
    }

    const SettingsAccess access = (flags & kCreate)  ? SettingsAccess::Full
                                  : (flags & kWrite) ? SettingsAccess::Write
                                                     : SettingsAccess::Read;
    std::optional<SettingsHive> hive;
    if (flags & kCurrentUser) {
        hive = SettingsHive::User;
        root_ = Root::CurrentUser;
        view_ = kViewUser;
        if (!SettingsKey::open(SettingsHive::User, path_, access, handles_->key)) {
            return true;
        }
    } else if (flags & kLocalMachine) {
        view_ = (flags & kView32) ? kViewMachine32 : kViewMachine;
        root_ = Root::LocalMachine;
        if (flags & kElevated) {
            // The elevated writer addresses the 64-bit view, where the 32-bit view's software keys live below
            // "Software\Wow6432Node".
            elevated_ = true;
            constexpr std::string_view software = "Software\\";
            if (view_ == kViewMachine32 && startsWithNoCase(path_, software)) {
                path_ = "Software\\Wow6432Node\\" + path_.substr(software.size());
            }
            if (!openElevated()) {
                return false;
            }
            releaseElevated();
            elevatedOpenDone_ = true;
            return true;
        }
        hive = view_ == kViewMachine32 ? SettingsHive::Machine32 : SettingsHive::Machine;
        if (!SettingsKey::open(*hive, path_, access, handles_->key)) {
            return true;
        }
    }
    if (hive && (flags & kCreate) && !SettingsKey::create(*hive, path_, handles_->key)) {
        return true;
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
        if (i == 0 && (flags_ & kNoUser)) {
            continue;
        }
        if (!SettingsKey::open(places[i].hive, path_, SettingsAccess::Read, handles_->scopes[i]) && !anyOpened) {
            anyOpened = true;
            root_ = places[i].root;
        }
    }
    return anyOpened;
}

bool RegistryKey::openElevated() {
    handles_->elevatedObject = DETAIL::getElevatedRegistryObject();
    if (!handles_->elevatedObject) {
        return false;
    }
    const auto split = path_.rfind('\\');
    parentPath_ = split == std::string::npos ? std::string() : path_.substr(0, split);
    leafName_ = split == std::string::npos ? path_ : path_.substr(split + 1);
    if (!parentPath_.empty() && !handles_->elevatedObject->setBasePath(parentPath_)) {
        releaseElevated();
        return false;
    }
    if (!handles_->elevatedObject->openKey(leafName_)) {
        releaseElevated();
        return false;
    }
    return true;
}

void RegistryKey::releaseElevated() {
    if (handles_->elevatedObject) {
        handles_->elevatedObject.reset();
        DETAIL::releaseElevatedRegistryObject();
    }
}

void RegistryKey::close() {
    if (handles_) {
        if (handles_->key.isOpen() && (flags_ & (kWrite | kCreate))) {
            handles_->key.flush();
        }
        handles_->key.close();
        for (auto& scope : handles_->scopes) {
            scope.close();
        }
        releaseElevated();
    }
    path_.clear();
    parentPath_.clear();
    leafName_.clear();
    flags_ = 0;
    elevated_ = false;
    elevatedOpenDone_ = false;
    view_ = kViewNone;
}

void RegistryKey::reset() {
    close();
    root_ = Root::None;
}

void RegistryKey::flush() {
    if (handles_ && handles_->key.isOpen() && (flags_ & (kWrite | kCreate))) {
        handles_->key.flush();
    }
}

bool RegistryKey::findStored(const char* name, bool (*accepts)(const SettingsValue&), SettingsValue& stored) const {
    auto foundIn = [&](const SettingsKey& key) {
        return key.isOpen() && !key.getValue(orEmpty(name), stored) && accepts(stored);
    };
    if (handles_->key.isOpen()) {
        return foundIn(handles_->key);
    }
    for (const auto& scope : handles_->scopes) {
        if (foundIn(scope)) {
            return true;
        }
    }
    return false;
}

bool RegistryKey::readNumber(const char* name, uint32_t& value) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (!handles_) {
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
    if (elevated_ && openElevated()) {
        const bool found = handles_->elevatedObject->getNumber(orEmpty(name), value);
        releaseElevated();
        return found;
    }
    return false;
}

bool RegistryKey::readText(const char* name, std::string& value) {
    const std::lock_guard lock(DETAIL::registryMutex());
    if (!handles_) {
        return false;
    }
    SettingsValue stored;
    auto isText = [](const SettingsValue& candidate) { return Platform::isTextSettingsValueType(candidate.type); };
    if (findStored(name, isText, stored)) {
        value = DETAIL::decodeRegistryText(stored.data);
        return true;
    }
    if (elevated_ && openElevated()) {
        std::string answer = "empty";
        const bool found = handles_->elevatedObject->getString(orEmpty(name), answer);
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
    if (!handles_) {
        return false;
    }
    if (elevated_) {
        if (!openElevated()) {
            return false;
        }
        const bool written = writeElevated(*handles_->elevatedObject);
        releaseElevated();
        return written;
    }
    return handles_->key.isOpen() && !handles_->key.setValue(name, stored);
}

} // namespace OV::GP
