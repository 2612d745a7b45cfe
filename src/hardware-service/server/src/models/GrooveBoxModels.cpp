#include "models/GrooveBoxModels.h"

#include "clients/PadControlImplementation.h"
#include "controllers/ControlCounts.h"
#include "devices/BrakkaRoveDevice.h"

namespace OV::QHL2::SERVER {

namespace {

const ModelEntry& row(const char* className) {
    return catalogueRow(className);
}

} // namespace

BrakkaMK1::BrakkaMK1()
    : ModelInterfaceImpl(row("BrakkaMK1"), row("BrakkaMK1")),
      m_padControl(std::make_unique<PadControlImplementation>(*this, kPadFrameRate)) {}

BrakkaMK1::~BrakkaMK1() = default;

void BrakkaMK1::startDevice() {
    waitForDevice(std::chrono::seconds(2));
    ModelInterfaceImpl::startDevice();
}

bool BrakkaMK1::getValueU(uint32_t valueId, uint32_t& value) {
    return m_padControl->getProperty(valueId, value) || ModelInterfaceImpl::getValueU(valueId, value);
}

bool BrakkaMK1::setValueU(uint32_t valueId, uint32_t value) {
    return m_padControl->setProperty(valueId, value) || ModelInterfaceImpl::setValueU(valueId, value);
}

bool BrakkaMK1::getValueF(uint32_t valueId, float& value) {
    return m_padControl->getPropertyF(valueId, value) || ModelInterfaceImpl::getValueF(valueId, value);
}

bool BrakkaMK1::setValueF(uint32_t valueId, float value) {
    return m_padControl->setPropertyF(valueId, value) || ModelInterfaceImpl::setValueF(valueId, value);
}

bool BrakkaMK1::focusClientType(uint32_t& type) const {
    if (focusControl().focusClient() == 0) {
        return false;
    }
    type = focusControl().focusProperties().type;
    return true;
}

BrakkaMK2::BrakkaMK2()
    : ModelInterfaceImpl(row("BrakkaMK2"), toModelDescription(row("BrakkaMK2").counts), row("BrakkaMK2").name) {}

BrakkaQuillMK1::BrakkaQuillMK1()
    : ModelInterfaceImpl(row("BrakkaQuillMK1"), toModelDescription(row("BrakkaQuillMK1").counts),
                         row("BrakkaQuillMK1").name) {}

BrakkaQuillMK2::BrakkaQuillMK2()
    : ModelInterfaceImpl(row("BrakkaQuillMK2"), toModelDescription(row("BrakkaQuillMK2").counts),
                         row("BrakkaQuillMK2").name) {}

BrakkaStudio::BrakkaStudio()
    : ModelInterfaceImpl(row("BrakkaStudio"), toModelDescription(row("BrakkaStudio").counts),
                         row("BrakkaStudio").name) {}

BrakkaRove::BrakkaRove()
    : ModelConstruction(row("BrakkaRove"), std::make_shared<QHL2::BrakkaRove::Device>(), row("BrakkaRove").name) {}

} // namespace OV::QHL2::SERVER
