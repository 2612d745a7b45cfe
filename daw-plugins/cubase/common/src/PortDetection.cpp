/*
 * Matches the host's MIDI ports against a keyboard's candidate names and creates, completes or
 * removes the host's remote device accordingly. RemoteDetector drives this: initialize obtains the
 * context, detect finds the ports and passes the pair on to registerDetectedDevice, and terminate
 * drops the context. Detection can be repeated, because an existing device is looked up first and
 * only ports it lacks are added. An incomplete pair is a normal result that removes the device,
 * whereas a missing host interface is reported as a status.
 */
#include "dawremote/PortDetection.h"

#include <cstring>

namespace OV::DawRemote {

using namespace Steinberg;

namespace {

bool equalsNarrow(const void* name, const std::string& candidate) {
    return std::strcmp(static_cast<const char*>(name), candidate.c_str()) == 0;
}

// The candidate widened byte by byte, compared with a zero-terminated 16-bit name.
bool equalsWide(const void* name, const std::string& candidate) {
    const char16_t* wide = static_cast<const char16_t*>(name);
    size_t i = 0;
    for (; i < candidate.size(); ++i) {
        // The cast keeps bytes above 0x7F from being sign-extended where char is signed: 0xE9 has
        // to become 0x00E9, not 0xFFE9. A shorter name such as "Key" against "Keys" already fails
        // here, at its terminating zero.
        if (wide[i] != char16_t(static_cast<unsigned char>(candidate[i]))) {
            return false;
        }
    }
    // Rejects names that merely start with the candidate, such as "Keys2" against "Keys".
    return wide[i] == u'\0';
}

bool namesAreWide(IDetectorContext* context) {
    const KitPtr<IStringWidthQuery> query = queryKitInterface<IStringWidthQuery>(context);
    // A context without the width query is taken to use narrow names.
    return query && query->getStringWidth() == 0;
}

} // namespace

PortPair findDawPorts(IDetectorContext* context, const std::vector<std::string>& candidates) {
    PortPair pair;
    KitPtr<IPortList> list;
    if (context == nullptr || context->getPortList(list.put()) != kResultOk || !list) {
        pair.status = kHostInterfaceMissing;
        return pair;
    }
    const bool wide = namesAreWide(context);
    const std::string* chosen = nullptr;
    const int32 count = list->getPortCount();
    for (int32 index = 0; index < count; ++index) {
        IMidiPort* port = list->getPort(index);
        if (port == nullptr || !port->isType("midi") || !port->isClass("system")) {
            continue;
        }
        const void* name = port->getName();
        if (name == nullptr) {
            continue;
        }
        for (const std::string& candidate : candidates) {
            if (!(wide ? equalsWide(name, candidate) : equalsNarrow(name, candidate))) {
                continue;
            }
            // The first match fixes the name, so the pair never mixes two candidates. If the host
            // lists an input B, an input A and an output B, the result is both B ports.
            if (chosen != nullptr && *chosen != candidate) {
                continue;
            }
            // A later port of the same name and direction replaces the earlier one.
            chosen = &candidate;
            (port->isInput() ? pair.first : pair.second) = port;
            break;
        }
    }
    pair.status = kResultOk;
    return pair;
}

tresult registerDetectedDevice(IDetectorContext* context, const PortPair& ports, const char* displayName,
                               const TUID& surfaceClass) {
    KitPtr<IDeviceRegistry> registry;
    if (context == nullptr || context->getDeviceRegistry(registry.put()) != kResultOk || !registry) {
        return kHostInterfaceMissing;
    }
    IRemoteDevice* device = registry->findDevice(displayName);
    if (ports.first != nullptr && ports.second != nullptr) {
        if (device == nullptr) {
            device = registry->createDevice(surfaceClass, -1, true);
        }
        if (const KitPtr<IDevicePorts> devicePorts = queryKitInterface<IDevicePorts>(device)) {
            for (IMidiPort* port : {ports.first, ports.second}) {
                // Keeps a repeated detection from adding the same port again.
                if (!devicePorts->hasPort(port)) {
                    devicePorts->addPort(port);
                }
            }
        }
    } else if (device != nullptr) {
        registry->removeDevice(device);
    }
    return kResultOk;
}

// Only a reference is kept, so the values must outlive the detector.
RemoteDetector::RemoteDetector(const DetectionValues& values) : m_values(values) {}

RemoteDetector::~RemoteDetector() = default;

tresult RemoteDetector::queryInterface(const TUID& iid, void** object) {
    if (object == nullptr) {
        return kNoInterface;
    }
    // The two base views can have different addresses, hence the explicit casts; a root query is
    // answered with the IPluginBase view every time, so that the object has one identity.
    if (iid == InterfaceIds::kRoot || iid == IPluginBase::iid) {
        *object = static_cast<IPluginBase*>(this);
    } else if (iid == IDetector::iid) {
        *object = static_cast<IDetector*>(this);
    } else {
        *object = nullptr;
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32 RemoteDetector::addRef() {
    return m_refCount.fetch_add(1) + 1;
}

uint32 RemoteDetector::release() {
    // fetch_sub returns the old count, hence the - 1. The result is kept in a local because the
    // member is gone after the delete.
    const uint32 count = m_refCount.fetch_sub(1) - 1;
    if (count == 0) {
        delete this;
    }
    return count;
}

tresult RemoteDetector::initialize(IRootInterface* context) {
    // If the context lacks the interface, m_context is empty and a later detect ends with
    // kHostInterfaceMissing.
    m_context = queryKitInterface<IDetectorContext>(context);
    return m_context ? kResultOk : kResultFalse;
}

tresult RemoteDetector::terminate() {
    m_context.reset();
    return kResultOk;
}

tresult RemoteDetector::detect() {
    const std::vector<std::string> candidates = m_values.candidateNames();
    const PortPair ports = findDawPorts(m_context.get(), candidates);
    // Leaving here keeps an existing device in place when the port list could not be read; only a
    // list that was read may lead to removal.
    if (ports.status != kResultOk) {
        return ports.status;
    }
    return registerDetectedDevice(m_context.get(), ports, m_values.displayName, m_values.surfaceClass);
}

tresult RemoteDetector::getCategory(const char** category, const char** name, const char** kind) {
    if (category != nullptr) {
        *category = "Remote Devices";
    }
    if (name != nullptr) {
        *name = m_values.displayName;
    }
    if (kind != nullptr) {
        *kind = "Plug and Play";
    }
    return kResultOk;
}

} // namespace OV::DawRemote
