#include "controllers/BrakkaHIDController.h"

#include "clients/PadControlImplementation.h"
#include "focus/FocusControl.h"

#include <algorithm>

namespace OV::QHL2::SERVER {

BrakkaHIDController::BrakkaHIDController(const ModelDescription& counts, std::string name, float padFrameRate)
    : HIDController(counts, std::move(name)),
      m_padControl(std::make_unique<PadControlImplementation>(*this, padFrameRate)) {
    // Raw pad frames of the reports go to the pad detector, on the input thread under the input mutex.
    eventSink().setPadFrameHandler([this](std::span<const uint16_t, kPadFrameWords> frame, uint64_t stamp) {
        m_padControl->processPadData(frame, stamp);
    });
}

BrakkaHIDController::~BrakkaHIDController() = default;

// The pad settings and the pad reset share the pad detector with the input thread: they take the input mutex.
bool BrakkaHIDController::getValueU(uint32_t valueId, uint32_t& value) {
    return underInputLock([&] { return m_padControl->getProperty(valueId, value); }) ||
           HIDController::getValueU(valueId, value);
}

bool BrakkaHIDController::setValueU(uint32_t valueId, uint32_t value) {
    return underInputLock([&] { return m_padControl->setProperty(valueId, value); }) ||
           HIDController::setValueU(valueId, value);
}

bool BrakkaHIDController::getValueF(uint32_t valueId, float& value) {
    return underInputLock([&] { return m_padControl->getPropertyF(valueId, value); }) ||
           HIDController::getValueF(valueId, value);
}

bool BrakkaHIDController::setValueF(uint32_t valueId, float value) {
    return underInputLock([&] { return m_padControl->setPropertyF(valueId, value); }) ||
           HIDController::setValueF(valueId, value);
}

void BrakkaHIDController::resetInputState() {
    HIDController::resetInputState();
    underInputLock([&] { m_padControl->resetPads(true); });
}

void BrakkaHIDController::resetPadDetector() {
    m_padControl->requestDetectorReset();
}

// 'Ds@': the user data written (its payload is not read); the groove boxes have no lock-for-app codes.
bool BrakkaHIDController::handleLockMessage(uint64_t, Message& request) {
    if (request.code() != makeCode('D', 's', '@'))
        return false;
    writeUserData();
    return true;
}

bool BrakkaHIDController::focusClientType(uint32_t& type) const {
    if (focusControl().focusClient() == 0) {
        return false;
    }
    type = focusControl().focusProperties().type;
    return true;
}

bool BrakkaHIDController::readFeatureReport(uint8_t reportId, std::span<uint8_t, kFeatureReportDataSize> data) {
    HIDReport report(data.size(), reportId);
    if (!getFeatureReport(report) || report.reportId() != reportId) {
        return false;
    }
    const size_t available = std::min(report.size(), data.size());
    std::copy_n(report.data(), available, data.begin());
    std::fill(data.begin() + available, data.end(), uint8_t(0));
    return true;
}

} // namespace OV::QHL2::SERVER
