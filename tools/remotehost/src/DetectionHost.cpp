/*
 * Plays the host for a plug-in's port detector: the detector gets the context from hostObject,
 * asks it for the port list and the device registry, creates devices there and adds ports to them.
 * Ports and devices are owned by the host's vectors and are flagged when they go, not erased, so
 * raw pointers to them hold until the host is destroyed. The context and the devices share one
 * count of outstanding references, which tracks balance and frees nothing. The settings are read
 * at the time of a call, so a change between two calls shows in the next answer.
 */
#include "remotehost/DetectionHost.h"

#include <cstring>

namespace OV::RemoteHost {

using namespace Steinberg;

// The detector context, the port list, the device registry and the string-width query: one host object with four
// views, each reference counted on the host.
class DetectionHost::Context final : public IDetectorContext,
                                     public IStringWidthQuery,
                                     public IPortList,
                                     public IDeviceRegistry {
public:
    explicit Context(DetectionHost& host) : m_host(host) {}

    tresult queryInterface(const TUID& iid, void** object) override {
        if (object == nullptr) {
            return kNoInterface;
        }
        *object = nullptr;
        // The root id and the context id yield the same pointer. Each view is cast to its own
        // interface before it becomes void*, because with several bases the views lie at different
        // addresses. With NoQuery the width interface is refused, which tells the caller to read
        // names as 8-bit.
        if ((iid == InterfaceIds::kRoot || iid == IDetectorContext::iid) && !m_host.m_withoutContext) {
            *object = static_cast<IDetectorContext*>(this);
        } else if (iid == IStringWidthQuery::iid && !m_host.m_withoutContext && m_host.m_width != NameWidth::NoQuery) {
            *object = static_cast<IStringWidthQuery*>(this);
        } else {
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    // A single counter serves the four views, so a reference taken through one may be returned
    // through another. Reaching zero destroys nothing, since the host owns the context.
    uint32 addRef() override { return uint32(++m_host.m_outstanding); }
    uint32 release() override { return uint32(--m_host.m_outstanding); }

    // IDetectorContext
    tresult getPortList(IPortList** list) override {
        if (list == nullptr) {
            return kResultFalse;
        }
        if (m_host.m_withoutPortList) {
            *list = nullptr;
            m_host.m_transcript.add("getPortList -> none");
            return kHostInterfaceMissing;
        }
        addRef();
        *list = this;
        // The count is of the ports present at this moment; the list itself is live and follows
        // later changes.
        m_host.m_transcript.add("getPortList -> " + std::to_string(getPortCount()) + " ports");
        return kResultOk;
    }
    tresult getDeviceRegistry(IDeviceRegistry** registry) override {
        if (registry == nullptr) {
            return kResultFalse;
        }
        if (m_host.m_withoutRegistry) {
            *registry = nullptr;
            m_host.m_transcript.add("getDeviceRegistry -> none");
            return kHostInterfaceMissing;
        }
        addRef();
        *registry = this;
        return kResultOk;
    }

    // IStringWidthQuery
    int32 getStringWidth() override { return m_host.m_width == NameWidth::Wide ? 0 : 1; }

    // IPortList
    int32 getPortCount() override { return int32(presentPorts().size()); }
    // The index counts present ports, so taking one out shifts those behind it: with A, B, C and B
    // removed, getPort(1) gives C and getPort(2) gives null. The port is handed out without
    // touching the reference count.
    IMidiPort* getPort(int32 index) override {
        const std::vector<Port*> ports = presentPorts();
        return index >= 0 && size_t(index) < ports.size() ? ports[size_t(index)] : nullptr;
    }

    // IDeviceRegistry
    IRemoteDevice* findDevice(FIDString name) override {
        Device* found = nullptr;
        // The search runs to the end, so among live devices of the same name the last created is
        // returned. A null name matches none.
        for (const auto& device : m_host.m_devices) {
            if (!device->isRemoved() && name != nullptr && device->name() == name) {
                found = device.get();
            }
        }
        m_host.m_transcript.add("findDevice " + quotedText(name) + " -> " +
                                (found != nullptr ? "device " + std::to_string(found->number()) : "none"));
        return found;
    }
    IRemoteDevice* createDevice(const TUID& cid, int32 placement, bool withSurface) override {
        // The number is the index in the vector. Removed devices keep their place, so a number is
        // never given twice.
        const int number = int(m_host.m_devices.size());
        m_host.m_devices.push_back(std::make_unique<Device>(m_host, number, m_host.m_className(cid), cid));
        Device& device = *m_host.m_devices.back();
        m_host.m_transcript.add("createDevice " + quotedText(device.name()) + " " + std::to_string(placement) + " " +
                                (withSurface ? "true" : "false") + " -> device " + std::to_string(number));
        // The observer runs before the plug-in receives the device, so the device has no ports yet
        // at this point.
        if (m_host.m_observer) {
            m_host.m_observer(device, true);
        }
        return &device;
    }
    tresult removeDevice(IRemoteDevice* remote) override {
        for (const auto& device : m_host.m_devices) {
            // Devices are matched by identity, not by name. One that was removed already no longer
            // matches, so removing it again ends as an unknown device.
            if (!device->isRemoved() && remote == static_cast<IRootInterface*>(device.get())) {
                // Flagged before the observer is called, so that devices() asked from inside the
                // observer no longer lists it.
                device->setRemoved();
                m_host.m_transcript.add("removeDevice device " + std::to_string(device->number()));
                if (m_host.m_observer) {
                    m_host.m_observer(*device, false);
                }
                return kResultOk;
            }
        }
        m_host.m_transcript.add("removeDevice (unknown device)");
        return kResultFalse;
    }

private:
    std::vector<Port*> presentPorts() const {
        std::vector<Port*> ports;
        for (const auto& port : m_host.m_ports) {
            if (port->isPresent()) {
                ports.push_back(port.get());
            }
        }
        return ports;
    }

    DetectionHost& m_host;
};

DetectionHost::DetectionHost(Transcript& transcript, std::function<std::string(const TUID&)> className)
    : m_transcript(transcript), m_className(std::move(className)), m_context(std::make_unique<Context>(*this)) {}

// Defined here because destroying the unique_ptr to Context needs the complete class, which the
// header only declares.
DetectionHost::~DetectionHost() = default;

void DetectionHost::addPort(const std::string& name, bool input, const std::string& type,
                            const std::string& portClass) {
    m_ports.push_back(std::make_unique<Port>(*this, name, input, type, portClass));
}

int DetectionHost::removePorts(const std::string& name, std::optional<bool> input) {
    int removed = 0;
    // Without a direction, inputs and outputs of that name both go. Ports already taken out are
    // not counted again, so a repeated call answers 0.
    for (const auto& port : m_ports) {
        if (port->isPresent() && port->name() == name && (!input || *input == port->input())) {
            port->setPresent(false);
            ++removed;
        }
    }
    return removed;
}

// Handed out without counting a reference; the cast goes through the same view that queryInterface
// gives for the root id.
IRootInterface* DetectionHost::hostObject() {
    return static_cast<IDetectorContext*>(m_context.get());
}

std::vector<const DetectionHost::Port*> DetectionHost::ports() const {
    std::vector<const Port*> all;
    for (const auto& port : m_ports) {
        all.push_back(port.get());
    }
    return all;
}

std::vector<const DetectionHost::Device*> DetectionHost::devices() const {
    std::vector<const Device*> present;
    for (const auto& device : m_devices) {
        if (!device->isRemoved()) {
            present.push_back(device.get());
        }
    }
    return present;
}

const DetectionHost::Device* DetectionHost::findDevice(const std::string& name) const {
    for (const auto& device : m_devices) {
        if (!device->isRemoved() && device->name() == name) {
            return device.get();
        }
    }
    return nullptr;
}

DetectionHost::Port::Port(const DetectionHost& host, std::string name, bool input, std::string type,
                          std::string portClass)
    : m_host(host), m_name(std::move(name)), m_input(input), m_type(std::move(type)), m_class(std::move(portClass)) {
    // The 16-bit form of the name, byte by byte (names are ASCII).
    for (const char c : m_name) {
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended where char
        // is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
        m_wideName.push_back(char16_t(static_cast<unsigned char>(c)));
    }
}

bool DetectionHost::Port::isType(FIDString type) {
    return type != nullptr && m_type == type;
}

bool DetectionHost::Port::isClass(FIDString portClass) {
    return portClass != nullptr && m_class == portClass;
}

// The caller must know the width to read the result, as the pointer carries no type. It points
// into the port's own string, so it stays valid as long as the port.
const void* DetectionHost::Port::getName() {
    if (m_host.m_width == NameWidth::Wide) {
        return m_wideName.c_str();
    }
    return m_name.c_str();
}

std::string DetectionHost::Port::describe() const {
    return quotedText(m_name) + (m_input ? " in" : " out");
}

DetectionHost::Device::Device(DetectionHost& host, int number, std::string name, const TUID& cid)
    : m_host(host), m_number(number), m_name(std::move(name)), m_cid(cid) {}

tresult DetectionHost::Device::queryInterface(const TUID& iid, void** object) {
    if (object == nullptr) {
        return kNoInterface;
    }
    *object = nullptr;
    // The root id is answered even when the device ports are withheld, so the device can still be
    // held and identified while its port interface is refused.
    if (iid == InterfaceIds::kRoot || (iid == IDevicePorts::iid && !m_host.m_withoutDevicePorts)) {
        addRef();
        *object = static_cast<IDevicePorts*>(this);
        return kResultOk;
    }
    return kNoInterface;
}

// Counts on the host, together with the references to the context; the device's life does not
// depend on it.
uint32 DetectionHost::Device::addRef() {
    return uint32(++m_host.m_outstanding);
}

uint32 DetectionHost::Device::release() {
    return uint32(--m_host.m_outstanding);
}

bool DetectionHost::Device::hasPort(IMidiPort* port) {
    for (const Port* own : m_ports) {
        if (own == port) {
            return true;
        }
    }
    return false;
}

tresult DetectionHost::Device::addPort(IMidiPort* port) {
    // Looking the pointer up among the host's own ports turns the interface into a Port without a
    // downcast and rejects foreign or null pointers. A port already taken out of the list is still
    // accepted, and adding the same port twice stores it twice.
    for (const auto& known : m_host.m_ports) {
        if (known.get() == port) {
            m_ports.push_back(known.get());
            m_host.m_transcript.add("addPort device " + std::to_string(m_number) + " " + known->describe());
            return kResultOk;
        }
    }
    m_host.m_transcript.add("addPort device " + std::to_string(m_number) + " (unknown port)");
    return kResultFalse;
}

// The first input added is the bound one; later inputs stay in ports() but do not replace it.
// outputPort works the same way for outputs.
DetectionHost::Port* DetectionHost::Device::inputPort() const {
    for (Port* port : m_ports) {
        if (port->input()) {
            return port;
        }
    }
    return nullptr;
}

DetectionHost::Port* DetectionHost::Device::outputPort() const {
    for (Port* port : m_ports) {
        if (!port->input()) {
            return port;
        }
    }
    return nullptr;
}

} // namespace OV::RemoteHost
