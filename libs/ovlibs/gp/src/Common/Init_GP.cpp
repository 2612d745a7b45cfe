#include "OV/GP/Init.h"

#include "OV/GP/Assert.h"
#include "OV/GP/DeviceNotifications.h"
#include "OV/GP/FileTypes.h"
#include "OV/GP/Registry.h"
#include "OV/GP/SystemInfo.h"
#include "OV/GP/VolumeInfo.h"

namespace OV::GP {

namespace {

// Start-up and shut-down run on the main thread while no other thread uses the library.
bool& initialised() {
    static bool flag = false;
    return flag;
}

// Set before start-up, read by it.
bool& deviceNotificationsWanted() {
    static bool wanted = true;
    return wanted;
}

// Collects the machine facts and starts the services; false (or an exception) when start-up cannot go on.
bool startServices() {
    initSystemInfo(); // a missing fact does not stop start-up
    initFileTypes();
    if (deviceNotificationsWanted() && !startDeviceNotifications())
        return false;
    initVolumeInfo();
    return true;
}

} // namespace

void setUseDeviceNotifications(bool use) {
    deviceNotificationsWanted() = use;
}

bool Init_GP(uint32_t applicationCode, const char* vendorName) {
    if (initialised())
        assertionFailed("libs/ovlibs/gp/src/Common/Init_GP", 55, nullptr);

    setApplicationCode(applicationCode);
    if (vendorName != nullptr)
        setVendorName(vendorName);

    bool started = false;
    try {
        started = startServices();
    } catch (...) {
        started = false;
    }
    if (!started) {
        shutdownGP();
        return false;
    }

    // Records the library's first thread and the elevation state.
    isProcessElevated();
    initialised() = true;
    return true;
}

void shutdownGP() {
    shutdownRegistry();
    shutdownFileTypes();
    shutdownVolumeInfo();
    stopDeviceNotifications();
    // Undo what start-up recorded for its first thread; both do nothing when nothing was recorded.
    DETAIL::revokeElevatedRegistryObject();
    forgetInitThread();
    initialised() = false;
}

} // namespace OV::GP
