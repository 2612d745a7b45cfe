#pragma once

// The host side of port detection: the detector context with the host's MIDI port list (set by a script: name,
// type, class, direction, 8- or 16-bit names), its device registry, and each device's ports. Every call is
// recorded. Objects stay the host's: references handed out are counted so that tests see every one returned, and a
// port or device that goes away stays valid for whoever still points at it.

#include "remotehost/Transcript.h"

#include "cubasekit/IDetector.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::RemoteHost {

class DetectionHost {
public:
    enum class NameWidth {
        NoQuery, // the context offers no string-width query: 8-bit names
        Narrow,  // the query answers 1: 8-bit names
        Wide,    // the query answers 0: 16-bit names
    };

    class Port;
    class Device;
    class Context;

    // className answers the display name of a plug-in class (the device's name).
    DetectionHost(Transcript& transcript, std::function<std::string(const Steinberg::TUID&)> className);
    ~DetectionHost();
    DetectionHost(const DetectionHost&) = delete;
    DetectionHost& operator=(const DetectionHost&) = delete;

    void addPort(const std::string& name, bool input, const std::string& type = "midi",
                 const std::string& portClass = "system");
    // Takes the ports of that name (of one direction when given) out of the port list; how many went.
    int removePorts(const std::string& name, std::optional<bool> input = std::nullopt);
    void setNameWidth(NameWidth width) { m_width = width; }
    NameWidth nameWidth() const { return m_width; }
    // Host interfaces that are missing.
    void setWithoutContext(bool without) { m_withoutContext = without; }
    void setWithoutPortList(bool without) { m_withoutPortList = without; }
    void setWithoutRegistry(bool without) { m_withoutRegistry = without; }
    void setWithoutDevicePorts(bool without) { m_withoutDevicePorts = without; }

    // The object the host hands the detector's initialize: gives the detector context unless it is missing.
    Steinberg::IRootInterface* hostObject();

    // Every port ever added, in order.
    std::vector<const Port*> ports() const;
    // Devices the registry holds now, in creation order.
    std::vector<const Device*> devices() const;
    const Device* findDevice(const std::string& name) const;
    // Called when the registry creates or removes a device.
    void setDeviceObserver(std::function<void(const Device&, bool created)> observer) {
        m_observer = std::move(observer);
    }
    // References handed out and not yet returned.
    int outstandingReferences() const { return m_outstanding; }

private:
    friend class Context;
    friend class Device;

    Transcript& m_transcript;
    std::function<std::string(const Steinberg::TUID&)> m_className;
    std::function<void(const Device&, bool)> m_observer;
    NameWidth m_width = NameWidth::NoQuery;
    bool m_withoutContext = false;
    bool m_withoutPortList = false;
    bool m_withoutRegistry = false;
    bool m_withoutDevicePorts = false;
    int m_outstanding = 0;
    std::vector<std::unique_ptr<Port>> m_ports;     // all ever added; present ones in the list
    std::vector<std::unique_ptr<Device>> m_devices; // all ever created; removed ones flagged
    std::unique_ptr<Context> m_context;
};

class DetectionHost::Port final : public Steinberg::IMidiPort {
public:
    Port(const DetectionHost& host, std::string name, bool input, std::string type, std::string portClass);
    bool isType(Steinberg::FIDString type) override;
    bool isClass(Steinberg::FIDString portClass) override;
    bool isInput() override { return m_input; }
    const void* getName() override;

    const std::string& name() const { return m_name; }
    bool input() const { return m_input; }
    // In the host's port list; a port taken out stays valid for the devices that hold it.
    bool isPresent() const { return m_present; }
    void setPresent(bool present) { m_present = present; }
    std::string describe() const; // "Plenara Dirix DAW - 1" in

private:
    const DetectionHost& m_host;
    std::string m_name;
    std::u16string m_wideName;
    bool m_input;
    std::string m_type;
    std::string m_class;
    bool m_present = true;
};

class DetectionHost::Device final : public Steinberg::IDevicePorts {
public:
    Device(DetectionHost& host, int number, std::string name, const Steinberg::TUID& cid);
    Steinberg::tresult queryInterface(const Steinberg::TUID& iid, void** object) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;
    bool hasPort(Steinberg::IMidiPort* port) override;
    Steinberg::tresult addPort(Steinberg::IMidiPort* port) override;

    int number() const { return m_number; }
    const std::string& name() const { return m_name; }
    const Steinberg::TUID& classId() const { return m_cid; }
    const std::vector<Port*>& ports() const { return m_ports; }
    // The bound pair: the input and the output port, null while missing.
    Port* inputPort() const;
    Port* outputPort() const;
    // Removed from the registry; the object stays valid for whoever still points at it.
    bool isRemoved() const { return m_removed; }
    void setRemoved() { m_removed = true; }

private:
    DetectionHost& m_host;
    int m_number;
    std::string m_name;
    Steinberg::TUID m_cid;
    std::vector<Port*> m_ports;
    bool m_removed = false;
};

} // namespace OV::RemoteHost
