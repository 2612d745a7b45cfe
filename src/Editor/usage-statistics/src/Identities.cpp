#include "Identities.h"

#include "ProductSettings.h"

#include "OV/GP/Digest.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/RegistryKey.h"
#include "OV/GP/SystemInfo.h"
#include "platform/files/SmallFile.h"
#include "platform/sysinfo/SystemProbe.h"

#include <cpprest/json.h>

#include <algorithm>

namespace ov::uret {

namespace {

// Answers false when the key does not open; a missing value leaves value empty.
bool readStoredText(const std::string& keyName, const std::string& valueName, std::string& value) {
    OV::GP::RegistryKey key;
    if (!openProductRegistryKey(key, keyName, kUserRead)) {
        return false;
    }
    if (!key.getString(valueName, value)) {
        value.clear();
    }
    return true;
}

std::string storedAccountName(const char* keyName, const char* valueName) {
    std::string name;
    readStoredText(keyName, valueName, name);
    return name;
}

void lowerAsciiLetters(std::string& text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

} // namespace

std::string randomIdentifier() {
    return OV::GP::uuidToString(OV::GP::randomUuid());
}

std::string persistentId(const std::string& valueName) {
    std::string result;
    bool foundInShared = false;
    if (readStoredText(kSharedKeyName, valueName, result)) {
        foundInShared = !result.empty();
    }
    if (result.empty()) {
        readStoredText(productKeyName(), valueName, result);
    }
    if (result.empty()) {
        result = valueName == kMachineIdValue ? computeMachineId() : randomIdentifier();
    }
    if (!foundInShared) {
        OV::GP::RegistryKey shared;
        if (!openProductRegistryKey(shared, kSharedKeyName, kUserReadWrite) || !shared.setString(valueName, result)) {
            result.clear(); // an identity that cannot be kept would change at every start
        }
    }
    return result;
}

std::string systemProductUuid() {
    return OV::Platform::SysInfo::readProductUuid(OV::Platform::SysInfo::systemRoot());
}

std::string diskSerialNumber() {
    return OV::Platform::SysInfo::readFirstDiskSerial(OV::Platform::SysInfo::systemRoot());
}

std::string modelIdentifier() {
    OV::GP::readChassisInfo();
    return OV::GP::systemFacts().computerProduct;
}

std::string hardwareIdText() {
    std::string hex = OV::GP::digestHex(modelIdentifier() + "; HD:" + diskSerialNumber(), OV::GP::kDigestMD5);
    for (const std::size_t position : {20u, 16u, 12u, 8u}) {
        hex.insert(position, 1, '-');
    }
    return hex;
}

std::string computeMachineId() {
    const std::string uuid = systemProductUuid();
    // Firmware without a UUID of its own reports all F digits; the kernel writes them in lower case.
    std::string lowered = uuid;
    lowerAsciiLetters(lowered);
    if (uuid.size() == 36 && lowered != "ffffffff-ffff-ffff-ffff-ffffffffffff") {
        return uuid;
    }
    return hardwareIdText();
}

std::string readNativeIdFile() {
    // Other programs write the file into a folder the whole group may write to: what stands there may be anything.
    return OV::Platform::readSmallRegularFile(OV::GP::knownFolderPublicDocuments() / kNativeIdFileName,
                                              kNativeIdFileLimit)
        .value_or("");
}

std::string nativeId() {
    try {
        const std::string content = readNativeIdFile();
        if (content.empty()) {
            return {};
        }
        std::error_code error;
        const web::json::value json = web::json::value::parse(content, error);
        if (error || !json.is_object()) {
            return {};
        }
        const auto& object = json.as_object();
        const auto member = object.find("native-id");
        if (member == object.end() || !member->second.is_string()) {
            return {};
        }
        return member->second.as_string();
    } catch (const std::exception&) {
        return {}; // the public documents folder cannot be named
    }
}

std::pair<std::string, std::string> distinctId() {
    std::string name = storedAccountName("Keyportal", "LastLoggedInUsername");
    if (name.empty()) {
        name = storedAccountName("Loginhall", "Username");
    }
    std::string kind = "user";
    if (name.empty()) {
        kind = "machine";
        name = persistentId(kDistinctIdValue);
        if (name.empty()) {
            kind = "random";
            name = randomIdentifier();
        }
    }
    lowerAsciiLetters(name);
    return {kind, "UID" + OV::GP::digestHex(distinctIdSalt() + name, OV::GP::kDigestSHA256)};
}

} // namespace ov::uret
