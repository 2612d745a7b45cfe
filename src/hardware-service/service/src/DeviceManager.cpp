#include "OV/VAR1/DeviceManager.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/ModelFactory.h"
#include "OV/QHL2/SERVER/ServerTrace.h"
#include "OV/QHL2/SERVER/USBDeviceInfo.h"

#include <algorithm>
#include <array>
#include <string>

namespace OV::VAR1 {

namespace {

namespace P = DeviceIds::Product;
using QHL2::kHID;
using QHL2::kLegacyAudioUSB;
using QHL2::SERVER::ControllerBase;
using V = DeviceManager::ClassVariant;

// The controller of a class name that no model answers: the generic device operations of ControllerBase under
// that name.
class StandInController : public ControllerBase {
public:
    StandInController(std::string name, uint32_t kind) : ControllerBase(std::move(name), 0, kind) {}
};

// The product ids covered by the single Plenara Dirix row. The row itself names only the S49, so a
// further size must be added here to be matched.
constexpr std::array<uint16_t, 4> kKeyboardSizes = {P::kPlenaraDirixS25MK1, P::kPlenaraDirixS49MK1,
                                                    P::kPlenaraDirixS61MK1, P::kPlenaraDirixS88MK1};

} // namespace

// A row gives the class name, the model, the product id and interface kind to look up in the
// catalog, the variant, the instance count and whether the description is read. The table is built
// once, on the first call, and the reference stays valid from then on. A row without a catalog
// record is skipped at registration and leaves the others unaffected.
const std::vector<DeviceManager::SupportedClass>& DeviceManager::supportedClasses() {
    static const std::vector<SupportedClass> classes = {
        {"Audio Dirix 1", "AudioDirix1", P::kAudioDirix1, kLegacyAudioUSB, V::Impl, 1, false},
        {"Plenara Dirix", "PlenaraDirixMK1", P::kPlenaraDirixS49MK1, kHID, V::PlenaraDirixMK1, 4, true},
        {"Zeffa Controller 1", "Zeffa1Dirix", P::kZeffa1Controller, kLegacyAudioUSB, V::Impl, 1, false},
        {"Zeffa Controller 2", "Zeffa2Dirix", P::kZeffa2Controller, kLegacyAudioUSB, V::Impl, 1, false},
        {"Brakka MK1", "BrakkaMK1", P::kBrakkaMK1, kLegacyAudioUSB, V::Impl, 1, false},
        {"Brakka MK2", "BrakkaMK2", P::kBrakkaMK2, kHID, V::Impl, 1, false},
        {"Brakka Rove", "BrakkaRove", P::kBrakkaRove, kHID, V::MI, 4, false},
        {"Brakka Quill MK1", "BrakkaQuillMK1", P::kBrakkaQuillMK1, kHID, V::Impl, 1, false},
        {"Brakka Quill MK2", "BrakkaQuillMK2", P::kBrakkaQuillMK2, kHID, V::Impl, 1, false},
        {"Brakka Studio", "BrakkaStudio", P::kBrakkaStudio, kHID, V::Impl, 1, false},
        {"Tolvo Dirix 2", "TolvoControl2", P::kTolvoDirix2, kLegacyAudioUSB, V::Impl, 1, false},
        {"Tolvo Dirix 3", "TolvoControl3", P::kTolvoDirix3, kLegacyAudioUSB, V::Impl, 1, false},
        {"Spindra Dirix D2", "SpindraDirixD2", P::kSpindraDirixD2, kHID, V::MI, 2, false},
        {"Spindra Dirix F1", "SpindraDirixF1", P::kSpindraDirixF1, kHID, V::MI, 4, false},
        {"Spindra Dirix Z1", "SpindraDirixZ1", P::kSpindraDirixZ1, kHID, V::Impl, 1, false},
        {"Spindra Dirix Z2", "SpindraDirixZ2", P::kSpindraDirixZ2, kHID, V::Impl, 1, false},
        {"Spindra Dirix S2", "SpindraDirixS2MK1", P::kSpindraDirixS2MK1, kHID, V::Impl, 1, false},
        {"Spindra Dirix S2 MK2", "SpindraDirixS2MK2", P::kSpindraDirixS2MK2, kHID, V::Impl, 1, false},
        {"Spindra Dirix S2 MK3", "SpindraDirixS2MK3", P::kSpindraDirixS2MK3, kHID, V::Impl, 1, false},
        {"Spindra Dirix S3", "SpindraDirixS3", P::kSpindraDirixS3, kHID, V::Impl, 1, false},
        {"Spindra Dirix S4", "SpindraDirixS4MK1", P::kSpindraDirixS4MK1, kLegacyAudioUSB, V::Impl, 1, false},
        {"Spindra Dirix S4 MK2", "SpindraDirixS4MK2", P::kSpindraDirixS4MK2, kHID, V::Impl, 1, false},
        {"Spindra Dirix V4 AD3", "SpindraDirixS4MK3", P::kSpindraDirixV4AD3, kHID, V::Impl, 1, false},
        {"Spindra Dirix S5", "SpindraDirixS5", P::kSpindraDirixS5, kHID, V::Impl, 1, false},
        {"Spindra Dirix S8", "SpindraDirixS8", P::kSpindraDirixS8, kHID, V::Impl, 1, false},
        {"Spindra Dirix X1", "SpindraDirixX1MK1", P::kSpindraDirixX1MK1, kLegacyAudioUSB, V::MI, 4, false},
        {"Spindra Dirix X1 MK2", "SpindraDirixX1MK2", P::kSpindraDirixX1MK2, kHID, V::MI, 4, false},
        {"Spindra Dirix X1 MK3", "SpindraDirixX1MK3", P::kSpindraDirixX1MK3, kHID, V::MI, 4, false},
    };
    return classes;
}

// The vendor is compared with the filter, but the product with the list of sizes. An S88 of the
// same vendor and kind therefore matches although this class is built from the S49's record, while
// a product id outside the list is refused.
bool DeviceManager::PlenaraDirixMK1DeviceClass::matches(const QHL2::USBDeviceInfo& identity, uint32_t kind) const {
    return this->kind() == kind && identity.vendorId == filter().vendorId &&
           std::find(kKeyboardSizes.begin(), kKeyboardSizes.end(), identity.productId) != kKeyboardSizes.end();
}

DeviceManager::DeviceManager(ControllerFactory factory) : m_factory(std::move(factory)) {}

DeviceManager::~DeviceManager() {
    // The classes' controller creators refer to this object: close them before it goes.
    USBDeviceManager::shutdown();
}

std::shared_ptr<ControllerBase> DeviceManager::makeController(const SupportedDeviceClass& deviceClass,
                                                              std::string_view model) const {
    if (m_factory) {
        return m_factory(deviceClass);
    }
    if (auto controller = QHL2::SERVER::makeModelController(model)) {
        return controller;
    }
    return std::make_shared<StandInController>(std::string(model), deviceClass.kind());
}

void DeviceManager::registerDeviceClasses() {
    for (const SupportedClass& row : supportedClasses()) {
        const QHL2::InterfaceDescriptor* record =
            QHL2::findCatalogRecord(DeviceIds::kVendorId, row.productId, row.kind);
        if (record == nullptr) {
            serverTrace(QHL2::SERVER::kTraceWarning, "Device", "%s: The catalog has no record for %s\n",
                        std::string(row.name).c_str());
            continue;
        }
        const std::string name(row.name);
        // Captures the model and not the row; its text is a literal of the static table and so
        // outlasts the creator.
        auto creator = [this, model = row.model](const SupportedDeviceClass& deviceClass) {
            return makeController(deviceClass, model);
        };
        std::shared_ptr<SupportedDeviceClass> deviceClass;
        // A new variant needs its own case: without one deviceClass stays null and is still used
        // below.
        switch (row.variant) {
        case ClassVariant::Impl:
            deviceClass = std::make_shared<SupportedDeviceClassImpl>(name, *record, true, row.readsDescription,
                                                                     row.instances, creator);
            break;
        case ClassVariant::MI:
            deviceClass = std::make_shared<SupportedMIDeviceClassImpl>(name, *record, true, row.readsDescription,
                                                                       row.instances, creator);
            break;
        case ClassVariant::PlenaraDirixMK1:
            deviceClass = std::make_shared<PlenaraDirixMK1DeviceClass>(name, *record, true, row.readsDescription,
                                                                       row.instances, creator);
            break;
        }
        // The second id is set before the class is added, so the manager receives the class
        // complete.
        if (row.productId == P::kSpindraDirixS2MK1) {
            deviceClass->setAliasId(P::kSpindraDirixS2MK1Alias);
        }
        addDeviceClass(deviceClass);
    }
    // Comes after the loop so that the enumeration meets the full set of classes, not just the
    // part added so far.
    enumerateHIDDevices();
}

} // namespace OV::VAR1
