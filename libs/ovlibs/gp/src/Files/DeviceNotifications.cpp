/*
 * Tells registered listeners about volumes and devices that come and go. A monitor thread reports
 * mount table changes, which are compared with the last known volume list, and device events,
 * which are translated directly; both end in one dispatch that calls the listeners under a lock.
 * Listeners can be registered only while the service runs, and stopping it drops them all, so they
 * have to be added again after a restart.
 */
#include "OV/GP/DeviceNotifications.h"

#include "OV/GP/VolumeInfo.h"
#include "platform/devicenotify/DeviceChangeMonitor.h"
#include "platform/volumes/VolumeScanner.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace OV::GP {
namespace {

struct NotificationState {
    // Recursive because dispatch holds it while calling listeners, and a listener may add or
    // remove listeners from inside that call.
    std::recursive_mutex listenerMutex;
    std::vector<DeviceNotificationListener*> listeners;
    // Atomic because it is changed under lifecycleMutex but read under listenerMutex, or under no
    // lock at all in isRunning.
    std::atomic<bool> running{false};
    // Serialises create and destroy.
    std::mutex lifecycleMutex;
    std::unique_ptr<Platform::DeviceChangeMonitor> monitor;
    // The volumes the mount table held when last looked at; used only by the monitor thread once it runs.
    std::vector<std::string> knownVolumePaths;
    // Set before the monitor starts, then read on its thread.
    std::string mountInfoPath;
};

NotificationState& notificationState() {
    static NotificationState state;
    return state;
}

std::vector<std::string> currentVolumePaths(const std::string& mountInfoPath) {
    std::vector<std::string> paths;
    const auto table = Platform::readMountTable(mountInfoPath);
    if (!table)
        return paths;
    const Platform::SystemBlockDeviceFacts facts;
    for (auto& volume : Platform::listVolumes(*table, facts))
        paths.push_back(std::move(volume.path));
    return paths;
}

// Keeps the order of the first list. With {"/a", "/b"} known and {"/b", "/c"} mounted now, known
// against now gives "/a" as removed, and the swapped call gives "/c" as arrived.
std::vector<std::string> missingFrom(const std::vector<std::string>& from, const std::vector<std::string>& in) {
    std::vector<std::string> missing;
    for (const auto& path : from)
        if (std::find(in.begin(), in.end(), path) == in.end())
            missing.push_back(path);
    return missing;
}

// The mount table changed: report the volumes that left, then those that arrived.
void onMountTableChanged() {
    auto& state = notificationState();
    std::vector<std::string> now = currentVolumePaths(state.mountInfoPath);
    DeviceChangeMessage removal{DeviceChangeMessage::Type::Volume, true, missingFrom(state.knownVolumePaths, now), {}};
    DeviceChangeMessage arrival{DeviceChangeMessage::Type::Volume, false, missingFrom(now, state.knownVolumePaths), {}};
    // Both differences have to be taken before this line, as it replaces the list they compare
    // against.
    state.knownVolumePaths = std::move(now);
    if (!removal.volumePaths.empty())
        DeviceNotificationHelper::dispatch(removal);
    if (!arrival.volumePaths.empty())
        DeviceNotificationHelper::dispatch(arrival);
}

void onDeviceEvent(const Platform::DeviceEvent& event) {
    DeviceChangeMessage message;
    message.removed = event.removed;
    // Without a device node there is no interface to describe, so listeners get just the general
    // device change.
    if (event.devnode.empty()) {
        message.type = DeviceChangeMessage::Type::Other;
    } else {
        message.type = DeviceChangeMessage::Type::DeviceInterface;
        message.interface = {std::string(), event.devnode, event.subsystem};
    }
    DeviceNotificationHelper::dispatch(message);
}

// Calls `call` on every listener in order. When the call removed the listener from its place, the listener that
// moved into that place is handled next, so none is skipped and none is touched after it left.
template <typename Call> void forEachListener(std::vector<DeviceNotificationListener*>& listeners, Call call) {
    // Works by index because a listener may change the vector during its call, which can
    // invalidate iterators. If A in {A, B, C} removes itself, place 0 now holds B, so the index
    // stays and B is called next. A listener appended during the loop is reached as well.
    for (std::size_t place = 0; place < listeners.size();) {
        DeviceNotificationListener* listener = listeners[place];
        call(listener, place);
        if (place < listeners.size() && listeners[place] == listener)
            ++place;
    }
}

} // namespace

void DeviceNotificationHelper::onVolumeChange(bool removed, std::string_view volumePath) {
    // The notification carries just a path, so the kind is passed on as unknown.
    volumeChanged(removed, VolumeRecord{std::string(volumePath), VolumeKindUnknown});
}

DeviceNotificationHelper& DeviceNotificationHelper::instance() {
    static DeviceNotificationHelper helper;
    return helper;
}

bool DeviceNotificationHelper::create() {
    auto& state = notificationState();
    std::lock_guard lifecycle(state.lifecycleMutex);
    if (state.running)
        return true;
    state.mountInfoPath = Platform::mountInfoPath();
    // The starting list has to be ready before the monitor runs: the first change is compared with
    // it, and from then on the monitor thread uses it without a lock.
    state.knownVolumePaths = currentVolumePaths(state.mountInfoPath);
    state.monitor = Platform::DeviceChangeMonitor::start(
        state.mountInfoPath,
        {[] { onMountTableChanged(); }, [](const Platform::DeviceEvent& event) { onDeviceEvent(event); }});
    // running stays false here, so a later create() can try again.
    if (state.monitor == nullptr)
        return false;
    state.running = true;
    return true;
}

void DeviceNotificationHelper::destroy() {
    auto& state = notificationState();
    std::unique_ptr<Platform::DeviceChangeMonitor> monitor;
    {
        std::lock_guard lifecycle(state.lifecycleMutex);
        if (!state.running)
            return;
        // Cleared before the join, so that a dispatch which has not yet passed its check returns
        // without calling listeners.
        state.running = false;
        // The monitor is moved out so that the join happens with neither mutex held. A dispatch in
        // flight needs listenerMutex, and a listener in it that calls create() needs
        // lifecycleMutex; holding either during the join could block both threads for good.
        monitor = std::move(state.monitor);
    }
    // Joins the monitor thread; a dispatch in flight finishes first.
    monitor.reset();
    std::lock_guard lock(state.listenerMutex);
    state.listeners.clear();
}

bool DeviceNotificationHelper::isRunning() {
    return notificationState().running;
}

void DeviceNotificationHelper::dispatch(const DeviceChangeMessage& message) {
    auto& state = notificationState();
    // Held for the whole dispatch, so a removal on another thread waits until the calls are over,
    // and the removed listener is not called after that.
    std::lock_guard lock(state.listenerMutex);
    if (!state.running)
        return;
    auto& listeners = state.listeners;
    switch (message.type) {
    case DeviceChangeMessage::Type::Volume:
        // Paths form the outer loop: each listener hears of the first volume before any hears of
        // the second.
        for (const auto& path : message.volumePaths)
            forEachListener(listeners, [&](DeviceNotificationListener* listener, std::size_t) {
                listener->onVolumeChange(message.removed, path);
            });
        break;
    case DeviceChangeMessage::Type::DeviceInterface:
        forEachListener(listeners, [&](DeviceNotificationListener* listener, std::size_t place) {
            listener->onDeviceChange(message.removed);
            // The first call may have removed this listener, perhaps destroying it, so its place
            // is checked again before the second call. Only the pointer value is compared; the
            // object is not touched.
            if (place < listeners.size() && listeners[place] == listener)
                listener->onDeviceInterfaceChange(message.removed, message.interface);
        });
        break;
    case DeviceChangeMessage::Type::Other:
        forEachListener(listeners, [&](DeviceNotificationListener* listener, std::size_t) {
            listener->onDeviceChange(message.removed);
        });
        break;
    }
}

bool startDeviceNotifications() {
    return DeviceNotificationHelper::create();
}

void stopDeviceNotifications() {
    DeviceNotificationHelper::destroy();
}

void addDeviceNotificationListener(DeviceNotificationListener* listener) {
    auto& state = notificationState();
    std::lock_guard lock(state.listenerMutex);
    // A null listener, or one added while the service is stopped, is dropped without notice, so
    // registration has to follow a successful start.
    if (state.running && listener != nullptr)
        state.listeners.push_back(listener);
}

void removeDeviceNotificationListener(DeviceNotificationListener* listener) {
    auto& state = notificationState();
    std::lock_guard lock(state.listenerMutex);
    // Erases every entry equal to the pointer, so one removal also undoes repeated registrations.
    if (state.running)
        std::erase(state.listeners, listener);
}

} // namespace OV::GP
