#include "ProductSettings.h"

#include "OV/URET/UsageStatistics.h"

#include "OV/GP/Registry.h"

#include <atomic>
#include <mutex>

namespace ov::uret {

namespace {

struct ProductKey {
    std::mutex mutex;
    std::string name = kSharedKeyName;
};

ProductKey& productKey() {
    static ProductKey key;
    return key;
}

std::atomic<int> g_allowState{kAllowUnread};

} // namespace

std::string productKeyName() {
    ProductKey& key = productKey();
    const std::lock_guard lock(key.mutex);
    return key.name;
}

void setProductKeyName(const std::string& name) {
    ProductKey& key = productKey();
    const std::lock_guard lock(key.mutex);
    key.name = name;
}

int readAllowTransfer() {
    if (const int cached = g_allowState.load(); cached != kAllowUnread) {
        return cached;
    }
    int state = kAllowUnset;
    for (const std::string& keyName : {productKeyName(), std::string(kSharedKeyName)}) {
        OV::GP::RegistryKey key;
        bool allowed = false;
        if (openProductRegistryKey(key, keyName, kUserRead) && key.getBool("uret-allow-transfer", allowed)) {
            state = allowed ? kAllowYes : kAllowNo;
            break;
        }
    }
    g_allowState.store(state);
    return state;
}

bool isTransferAllowed() {
    return readAllowTransfer() != kAllowNo;
}

void resetAllowState() {
    g_allowState.store(kAllowUnread);
}

void storeAllowTransfer(bool allowed) {
    const int wanted = allowed ? kAllowYes : kAllowNo;
    if (g_allowState.exchange(wanted) == wanted) {
        return;
    }
    OV::GP::RegistryKey key;
    if (openProductRegistryKey(key, productKeyName(), kUserReadWrite)) {
        key.setBool("uret-allow-transfer", allowed); // a write that fails is skipped: the choice holds for this run
    }
}

std::string readTextSetting(const char* name, const std::string& fallback) {
    for (const std::string& keyName : {productKeyName(), std::string(kSharedKeyName)}) {
        OV::GP::RegistryKey key;
        std::string value;
        if (openProductRegistryKey(key, keyName, kUserRead) && key.getString(name, value)) {
            return value;
        }
    }
    return fallback;
}

} // namespace ov::uret
