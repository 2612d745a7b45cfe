/*
 * Builds a supported-device entry for each of the agent's product classes and registers it with
 * the USB device manager. Registration walks the product list once, joins each class with its
 * catalog record and a controller creator, and then lets the units already present be reported. An
 * entry keeps the creator it was built with, so replacements must be set beforehand. The creator
 * given at construction comes first, then one set for the product, then the built-in table.
 */
#include "OV/HWS2/PlenaraDeviceManager.h"

#include "OV/Dawlink/AgentDirixMK1.h"
#include "OV/DeviceIds.h"
#include "OV/HWS2/BrakkaGrooveBoxModels.h"
#include "OV/HWS2/PlenaraKeyboardModels.h"
#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/ServerTrace.h"
#include "OV/QHL2/SERVER/USBDeviceInfo.h"
#include "OV/QHL2/SERVER/controllers/ControllerDeviceProxy.h"
#include "OV/QHL2/SERVER/models/KeyboardModels.h"

#include <array>
#include <string>

namespace OV::HWS2 {

namespace {

namespace P = DeviceIds::Product;
using QHL2::SERVER::ControllerBase;
using SupportedDeviceClass = QHL2::SERVER::USBDeviceManager::SupportedDeviceClass;

template <class Model> std::shared_ptr<ControllerBase> make(const SupportedDeviceClass&) {
    return std::make_shared<Model>();
}

std::shared_ptr<ControllerBase> makeDirixMK1(const SupportedDeviceClass&) {
    return std::make_shared<QHL2::SERVER::PlenaraDirixMK1>(QHL2::Plenara::DirixMK1::makeAgentDevice());
}

// A plain function pointer keeps the table constexpr, which std::function would not allow. The
// table's size follows the product list: one row too many does not compile, while a missing row is
// filled with zeros and matches no product.
struct EntryModel {
    uint16_t productId;
    std::shared_ptr<ControllerBase> (*make)(const SupportedDeviceClass&);
};

// Each product class's controller, by the class's own product id.
constexpr std::array<EntryModel, QHL2::kAgentProductClasses.size()> kEntryModels = {{
    {P::kPlenaraDirixS49MK1, &makeDirixMK1},
    {P::kPlenaraDirixS49MK2, &make<QHL2::SERVER::PlenaraDirixMK2>},
    {P::kPlenaraDirixA25, &make<QHL2::SERVER::PlenaraDirixA>},
    {P::kPlenaraDirixM, &make<QHL2::SERVER::PlenaraDirixM>},
    {P::kBrakkaMK3, &make<QHL2::SERVER::BrakkaMK3>},
    {P::kBrakkaQuillMK3, &make<QHL2::SERVER::BrakkaQuillMK3>},
    {P::kBrakkaPlus, &make<QHL2::SERVER::BrakkaPlus>},
}};

} // namespace

// The product class is kept by reference and must outlive the entry; registration passes elements
// of the constant product list.
PlenaraDeviceManager::AgentDeviceInfo::AgentDeviceInfo(const QHL2::AgentProductClass& productClass,
                                                       const QHL2::InterfaceDescriptor& record,
                                                       ControllerCreator creator)
    : SupportedMIDeviceClassImpl(std::string(productClass.name), record, true, false, productClass.units,
                                 std::move(creator)),
      m_productClass(productClass) {}

// The vendor comes from the catalog record but the product from the class, so one entry can accept
// several sizes of a model.
bool PlenaraDeviceManager::AgentDeviceInfo::matches(const QHL2::USBDeviceInfo& identity, uint32_t kind) const {
    return this->kind() == kind && identity.vendorId == filter().vendorId && m_productClass.accepts(identity.productId);
}

PlenaraDeviceManager::PlenaraDeviceManager(ControllerCreator creator) : m_creator(std::move(creator)) {}

PlenaraDeviceManager::~PlenaraDeviceManager() {
    // The entries' creators may refer to what the creator given at construction refers to: close them first.
    USBDeviceManager::shutdown();
}

PlenaraDeviceManager::ControllerCreator
PlenaraDeviceManager::entryCreator(const QHL2::AgentProductClass& productClass) {
    for (const EntryModel& entry : kEntryModels) {
        if (entry.productId == productClass.productId) {
            return entry.make;
        }
    }
    return {}; // a class without a controller of its own serves nothing
}

void PlenaraDeviceManager::addSupportedDevice(const QHL2::AgentProductClass& productClass) {
    // Looked up by the class's own product id and the HID kind. A class without a record is
    // skipped with a warning and the remaining classes are still registered.
    const QHL2::InterfaceDescriptor* record =
        QHL2::findCatalogRecord(DeviceIds::kVendorId, productClass.productId, QHL2::kHID);
    if (record == nullptr) {
        serverTrace(QHL2::SERVER::kTraceWarning, "Device", "%s: The catalog has no record for %s\n",
                    std::string(productClass.name).c_str());
        return;
    }
    // A creator set for the product replaces the table's; controllerCreator may then still put the
    // one from construction in place of either.
    const auto given = m_entryCreators.find(productClass.productId);
    ControllerCreator own = given != m_entryCreators.end() ? given->second : entryCreator(productClass);
    addDeviceClass(std::make_shared<AgentDeviceInfo>(productClass, *record, controllerCreator(std::move(own))));
}

// A second call for the same product replaces the first.
void PlenaraDeviceManager::setEntryCreator(uint16_t productId, ControllerCreator creator) {
    m_entryCreators[productId] = std::move(creator);
}

bool PlenaraDeviceManager::registerSupportedDevices() {
    // The exchange lets only the first call register; later calls go straight to the filter
    // question.
    if (!m_registered.exchange(true)) {
        for (const QHL2::AgentProductClass& productClass : QHL2::kAgentProductClasses) {
            addSupportedDevice(productClass);
        }
        // The units already present; later arrivals and removals come from the service shell.
        enumerateHIDDevices();
    }
    // The keyboards' HID interfaces of the maker, whatever the product: does the agent serve any of them?
    QHL2::InterfaceDescriptor keyboards;
    // The product id stays unset because the check below is told to ignore it.
    keyboards.kind = QHL2::kHID;
    keyboards.vendorId = DeviceIds::kVendorId;
    return m_classFilter.check(keyboards, true);
}

void PlenaraDeviceManager::registerDeviceClasses() {
    static_cast<void>(registerSupportedDevices()); // the slot answers nothing
}

PlenaraDeviceManager::ControllerCreator PlenaraDeviceManager::controllerCreator(ControllerCreator entryCreator) const {
    return m_creator ? m_creator : std::move(entryCreator);
}

QHL2::SERVER::FamilyTable PlenaraDeviceManager::familyTable() {
    QHL2::SERVER::FamilyTable table =
        QHL2::SERVER::familyTableWithout(QHL2::SERVER::familyIdTable(), DeviceIds::Product::kSpindraDirixX1MK3);
    // The keyboards only the agent serves, under the ids their classes announce them by.
    for (const uint16_t productId : {P::kPlenaraDirixS49MK2, P::kPlenaraDirixA25, P::kPlenaraDirixM}) {
        // Each id goes into both sets, so the keyboards are found through their own family and
        // through the one for all devices.
        table[QHL2::SERVER::kFamilyKeyboards].insert(productId);
        table[QHL2::SERVER::kFamilyAll].insert(productId);
    }
    return table;
}

} // namespace OV::HWS2
