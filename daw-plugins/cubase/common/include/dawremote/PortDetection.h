#pragma once

// Finding a keyboard's DAW port pair among the host's MIDI ports, and keeping the host's remote device of the
// module in step with it, and the detector object that runs both for the host.

#include "cubasekit/IDetector.h"
#include "cubasekit/IPluginBase.h"

#include <atomic>
#include <string>
#include <vector>

namespace OV::DawRemote {

struct PortPair {
    Steinberg::tresult status = Steinberg::kResultOk;
    Steinberg::IMidiPort* first = nullptr;  // the port whose direction query answers yes (input)
    Steinberg::IMidiPort* second = nullptr; // the other direction
};

// The ports of the first qualifying port's candidate name, in the host's order: only "midi" ports of the "system"
// class count, names compare exactly (as 16-bit strings when the context's string-width query answers 0). Status
// kHostInterfaceMissing and no ports without a context or port list.
PortPair findDawPorts(Steinberg::IDetectorContext* context, const std::vector<std::string>& candidates);

// Creates the device of the class (named by the class display name) and adds the pair's ports it lacks when both
// places are filled; removes an existing device when a place is empty. kHostInterfaceMissing without a registry.
Steinberg::tresult registerDetectedDevice(Steinberg::IDetectorContext* context, const PortPair& ports,
                                          const char* displayName, const Steinberg::TUID& surfaceClass);

// What tells one module's detection from another's.
struct DetectionValues {
    const char* displayName = nullptr;
    Steinberg::TUID surfaceClass;
    std::vector<std::string> (*candidateNames)() = nullptr; // built at each detection
};

// The module's detector. Primary view IPluginBase, second view IDetector.
class RemoteDetector : public Steinberg::IPluginBase, public Steinberg::IDetector {
public:
    explicit RemoteDetector(const DetectionValues& values);
    virtual ~RemoteDetector();
    RemoteDetector(const RemoteDetector&) = delete;
    RemoteDetector& operator=(const RemoteDetector&) = delete;

    Steinberg::tresult queryInterface(const Steinberg::TUID& iid, void** object) override;
    Steinberg::uint32 addRef() override;
    Steinberg::uint32 release() override;

    // 0 when the host object gave the detector context, 1 when it did not.
    Steinberg::tresult initialize(Steinberg::IRootInterface* context) override;
    Steinberg::tresult terminate() override;
    Steinberg::tresult detect() override;
    Steinberg::tresult getCategory(const char** category, const char** name, const char** kind) override;

private:
    const DetectionValues& m_values;
    std::atomic<Steinberg::uint32> m_refCount{1};
    Steinberg::KitPtr<Steinberg::IDetectorContext> m_context;
};

} // namespace OV::DawRemote
