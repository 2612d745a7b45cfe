#pragma once

// Device-change notifications: one helper per process receives device and volume arrivals and removals (from
// the udev monitor, the mount table, or the simulated device bus) and hands them to the registered listeners.

#include <string>
#include <string_view>
#include <vector>

namespace OV::GP {

// One device-interface arrival or removal.
struct DeviceInterfaceBroadcast {
    // Interface class as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; empty when the source does not name one.
    std::string classGuid;
    // The device's path: its device node, or where it has none its system path.
    std::string devicePath;
    // The kernel subsystem the device belongs to ("hidraw", "usb", ...); empty when unknown.
    std::string subsystem;
};

class DeviceNotificationListener {
public:
    virtual ~DeviceNotificationListener() = default;
    // Any device arrival or removal that is not a volume.
    virtual void onDeviceChange(bool /*removed*/) {}
    // A device-interface arrival or removal, after onDeviceChange.
    virtual void onDeviceInterfaceChange(bool /*removed*/, const DeviceInterfaceBroadcast& /*broadcast*/) {}
    // A volume (identified by its mount point) arrived or left.
    virtual void onVolumeChange(bool /*removed*/, std::string_view /*volumePath*/) {}
};

// One device-change message, whatever delivered it.
struct DeviceChangeMessage {
    enum class Type { Volume, DeviceInterface, Other };
    Type type = Type::Other;
    bool removed = false;
    std::vector<std::string> volumePaths; // Type::Volume: every volume that arrived or left
    DeviceInterfaceBroadcast interface;   // Type::DeviceInterface
};

// The process's one receiver of device changes. Its one instance keeps the volume list current.
class DeviceNotificationHelper : public DeviceNotificationListener {
public:
    void onVolumeChange(bool removed, std::string_view volumePath) override;

    // Starts the monitors (mount table, udev where it runs); false when they cannot be started.
    static bool create();
    // Stops the monitors and marks notifications as not running. Must not be called from a listener.
    static void destroy();
    static bool isRunning();

    // Hands one message to the listeners, in order, under the listener mutex. Every backend delivers here;
    // a listener may remove itself (or another) while being called.
    static void dispatch(const DeviceChangeMessage& message);

    static DeviceNotificationHelper& instance();
};

bool startDeviceNotifications();
void stopDeviceNotifications();

// Append to and erase from the listener list; both do nothing while notifications are not running.
void addDeviceNotificationListener(DeviceNotificationListener* listener);
void removeDeviceNotificationListener(DeviceNotificationListener* listener);

} // namespace OV::GP
