#pragma once

// Port detection: the detector a module offers, and the host's side it works with (the detector context with the
// host's MIDI port list and its device registry).

#include "cubasekit/InterfaceIds.h"

namespace Steinberg {

// One MIDI port of the host. Ports belong to the host's port list and stay valid while the list is held.
class IMidiPort {
public:
    // Whether the port is of the type ("midi") and of the class ("system").
    virtual bool isType(FIDString type) = 0;
    virtual bool isClass(FIDString portClass) = 0;
    // The direction query: true for an input port.
    virtual bool isInput() = 0;
    // The port's name, zero-terminated, of 8-bit or 16-bit characters (see IStringWidthQuery).
    virtual const void* getName() = 0;

protected:
    ~IMidiPort() = default;
};

class IPortList : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kPortList;
    virtual int32 getPortCount() = 0;
    // The port at the index (0-based), null when there is none.
    virtual IMidiPort* getPort(int32 index) = 0;

protected:
    ~IPortList() = default;
};

// Offered by a detector context whose port names may be 16-bit strings.
class IStringWidthQuery : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kStringWidthQuery;
    // 0: port names are 16-bit character strings; any other answer: 8-bit strings.
    virtual int32 getStringWidth() = 0;

protected:
    ~IStringWidthQuery() = default;
};

// A device's MIDI ports, asked of a remote device.
class IDevicePorts : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kDevicePorts;
    virtual bool hasPort(IMidiPort* port) = 0;
    virtual tresult addPort(IMidiPort* port) = 0;

protected:
    ~IDevicePorts() = default;
};

// A remote device of the host's registry: asked for IDevicePorts.
using IRemoteDevice = IRootInterface;

class IDeviceRegistry : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kDeviceRegistry;
    // The device of that name, null when there is none. The registry keeps the device.
    virtual IRemoteDevice* findDevice(FIDString name) = 0;
    // A new device of the plug-in class (kept by the registry); placement -1 lets the host choose, withSurface
    // true makes the host create the class's surface for it.
    virtual IRemoteDevice* createDevice(const TUID& cid, int32 placement, bool withSurface) = 0;
    virtual tresult removeDevice(IRemoteDevice* device) = 0;

protected:
    ~IDeviceRegistry() = default;
};

class IDetectorContext : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kDetectorContext;
    // Each hands out one reference; kHostInterfaceMissing and null when the host has none.
    virtual tresult getPortList(IPortList** list) = 0;
    virtual tresult getDeviceRegistry(IDeviceRegistry** registry) = 0;

protected:
    ~IDetectorContext() = default;
};

class IDetector : public IRootInterface {
public:
    static constexpr TUID iid = InterfaceIds::kDetector;
    // Looks through the host's ports and creates, keeps or removes the module's device.
    virtual tresult detect() = 0;
    // The three texts the host files the detector under: category, name, detection kind.
    virtual tresult getCategory(const char** category, const char** name, const char** kind) = 0;

protected:
    ~IDetector() = default;
};

} // namespace Steinberg
