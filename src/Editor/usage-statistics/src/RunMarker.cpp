#include "RunMarker.h"

#include "ProductSettings.h"

#include "OV/GP/Registry.h"

#include <mutex>
#include <utility>

namespace ov::uret {

namespace {

constexpr const char* kRunMarkerValue = "uret-init";

// The current marker. Made after the settings store's own process-wide state, so that its exit-time destruction
// (which closes a marker that shutdown did not) runs while the store still works.
struct CurrentMarker {
    CurrentMarker() { OV::GP::DETAIL::registryMutex(); }
    std::mutex mutex;
    std::unique_ptr<RunMarker> marker;
};

CurrentMarker& currentMarker() {
    static CurrentMarker current;
    return current;
}

} // namespace

RunMarker::RunMarker(const std::string& productName) : m_productName(productName) {
    OV::GP::RegistryKey key;
    bool set = false;
    if (openProductRegistryKey(key, productName, kUserRead) && key.getBool(kRunMarkerValue, set) && set) {
        m_abnormalEnd = true;
        return;
    }
    key.reset();
    if (openProductRegistryKey(key, productName, kUserReadWrite)) {
        key.setBool(kRunMarkerValue, true);
    }
}

RunMarker::~RunMarker() {
    OV::GP::RegistryKey key;
    if (openProductRegistryKey(key, m_productName, kUserReadWrite)) {
        key.setBool(kRunMarkerValue, false);
    }
}

void RunMarker::replaceCurrent(const std::string& productName) {
    auto next = std::make_unique<RunMarker>(productName);
    std::unique_ptr<RunMarker> previous;
    {
        CurrentMarker& current = currentMarker();
        const std::lock_guard lock(current.mutex);
        previous = std::exchange(current.marker, std::move(next));
    }
}

void RunMarker::closeCurrent() {
    std::unique_ptr<RunMarker> closing;
    CurrentMarker& current = currentMarker();
    const std::lock_guard lock(current.mutex);
    closing = std::move(current.marker);
}

bool RunMarker::currentAbnormalEnd() {
    CurrentMarker& current = currentMarker();
    const std::lock_guard lock(current.mutex);
    return current.marker && current.marker->abnormalEnd();
}

} // namespace ov::uret
