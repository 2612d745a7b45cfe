// The Brakka Rove model: its links, its three page sets as the template switches them, and the unit number and LED
// brightness as device properties.

#include "OV/Editor/BrakkaModels.h"

#include "OV/Editor/GrooveBoxModelOperations.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/TemplateProperties.h"

#include <memory>
#include <string>

namespace OV {

namespace {

namespace Rove = ControlNames::BrakkaRove;

// The page set numbers are the template's own indices. getPageSetName, getMaxPageCount and the
// letter rule in getPageName all branch on them, so a new set needs an entry in each; a number
// without one is named plain "Page" and has no page limit.
constexpr uint32_t kMatrixPages = 0;
constexpr uint32_t kIoPages = 1;
constexpr uint32_t kTouchStripPages = 2;
constexpr int64_t kMaxMatrixPages = 8;
constexpr int64_t kMaxIoPages = 4;
constexpr int64_t kMaxTouchStripPages = 8;

} // namespace

BrakkaRoveModelBase::BrakkaRoveModelBase(uint32_t unit) : IModelWithControllerAndMap(kFamilyIndex, unit) {}

bool BrakkaRoveModelBase::registerLinkedControls() {
    // Registering again (a second attach) starts from nothing, so that no link is there twice.
    clearLinkedControls();
    addLinkedControl(std::string(Rove::EncBrowse), std::string(Rove::PshBrowse), std::string(Rove::CapBrowse));
    // Each row pairs a strip with its own touch contact. A strip added here is linked by the loop
    // below without further code.
    const std::string_view strips[][2] = {{Rove::TstA, Rove::CapTstA}, {Rove::TstB, Rove::CapTstB},
                                          {Rove::TstC, Rove::CapTstC}, {Rove::TstD, Rove::CapTstD},
                                          {Rove::TstE, Rove::CapTstE}, {Rove::TstF, Rove::CapTstF},
                                          {Rove::TstG, Rove::CapTstG}, {Rove::TstH, Rove::CapTstH}};
    for (const auto& [strip, touch] : strips)
        addLinkedControl(std::string(strip), std::string(touch));
    addLinkedControl(std::string(Rove::FswTip), std::string(Rove::FswRing));
    return true;
}

std::string BrakkaRoveModelBase::getPageSetName(uint32_t pageSet) const {
    switch (pageSet) {
    case kMatrixPages:
        return "Matrix Page";
    case kIoPages:
        return "I/O and Level Page";
    case kTouchStripPages:
        return "Touch Strip Page";
    default:
        return "Page";
    }
}

std::string BrakkaRoveModelBase::getPageName(uint32_t pageSet, uint32_t index) const {
    // Touch strip pages are lettered and the letters wrap after 26: index 0 gives "Touch Strip
    // Page A", 7 gives H, and 26 would give A again. The limit of 8 pages keeps the names
    // distinct.
    if (pageSet == kTouchStripPages)
        return getPageSetName(pageSet) + " " + static_cast<char>('A' + index % 26);
    // Other sets count from 1, so index 0 of the matrix set is "Matrix Page 1". Widening to 64
    // bits before the addition keeps the largest 32-bit index from wrapping to 0.
    return getPageSetName(pageSet) + " " + std::to_string(uint64_t(index) + 1);
}

bool BrakkaRoveModelBase::isPageSetEnabled(uint32_t pageSet) const {
    return GrooveBoxModelOperations::isPageSetEnabled(*this, pageSet);
}

void BrakkaRoveModelBase::setPageSetEnabled(uint32_t pageSet, bool enabled, uint64_t) {
    GrooveBoxModelOperations::setPageSetEnabled(*this, pageSet, enabled);
}

int64_t BrakkaRoveModelBase::getMaxPageCount(uint32_t pageSet) const {
    switch (pageSet) {
    case kMatrixPages:
        return kMaxMatrixPages;
    case kIoPages:
        return kMaxIoPages;
    case kTouchStripPages:
        return kMaxTouchStripPages;
    default:
        return kUnlimitedPages;
    }
}

// Both property methods below ask this first, so a new code has to be added here before either of
// them handles it.
bool BrakkaRoveModelBase::hasDeviceProperty(uint32_t code) const {
    return code == kUnitNumberCode || code == kLedOffBrightnessCode || code == kLedOnBrightnessCode;
}

// True means that the code is known, not that the unit answered: with no controller attached, or a
// failed read, the value reported is 0.
bool BrakkaRoveModelBase::getDeviceProperty(PropertyRecord& property) {
    if (!hasDeviceProperty(property.key))
        return false;
    // The proxy is copied under the model mutex and called outside it.
    const std::shared_ptr<QHL2::Controller> device = getControllerShared();
    uint32_t value = 0;
    if (device != nullptr) {
        if (property.key == kUnitNumberCode) {
            // getUnitNumber fills a single byte, so it gets its own variable, which is copied to
            // the wider value only on success.
            uint8_t unit = 0;
            if (device->getUnitNumber(unit))
                value = unit;
        } else {
            static_cast<void>(device->getValueU(property.key, value)); // unanswered: 0
        }
    }
    // A record of another type keeps the value it came with, though the call still returns true.
    if (property.type == QHL2::PropertyUnsigned)
        property.value = value;
    return true;
}

void BrakkaRoveModelBase::setDeviceProperty(const PropertyRecord& property) {
    if (!hasDeviceProperty(property.key))
        return;
    // The shared pointer keeps the controller alive during the write, even if the model lets go of
    // it meanwhile. Without a controller the write is dropped silently.
    const std::shared_ptr<QHL2::Controller> device = getControllerShared();
    if (device == nullptr)
        return;
    // The unit number is one byte, so higher bits are cut off: 0x102 is sent as 2. Brightness
    // values go out whole, under the code they came with.
    if (property.key == kUnitNumberCode)
        device->setUnitNumber(static_cast<uint8_t>(property.value & 0xFF));
    else
        device->setValueU(property.key, property.value);
}

} // namespace OV
