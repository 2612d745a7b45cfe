#include "controllers/USBController.h"

#include "devices/USBDevice.h"

namespace OV::QHL2::SERVER {

USBController::USBController(const ModelDescription& counts, std::string name, uint32_t requestBufferSize,
                             uint32_t deviceKind, std::unique_ptr<USBDevice> device)
    : ControllerBase(counts, std::move(name), requestBufferSize, deviceKind), m_usbDevice(std::move(device)) {}

USBController::~USBController() {
    if (m_usbDevice && m_usbDevice->isOpened()) {
        m_usbDevice->close();
    }
}

bool USBController::getFirmwareVersion(uint32_t& version) {
    if (!m_usbDevice->isOpened()) {
        return false;
    }
    version = m_firmwareRevision.load();
    return true;
}

bool USBController::getDeviceString(std::string& text) {
    return m_usbDevice->isOpened() && m_usbDevice->getDriverVersionString(text);
}

std::string USBController::getDevicePath() const {
    return m_usbDevice->isOpened() ? m_usbDevice->path() : std::string();
}

bool USBController::openDevice(const std::string& path) {
    if (m_usbDevice->isOpened()) {
        m_usbDevice->close(); // never two opens on one object
    }
    if (!m_usbDevice->open(path)) {
        return false;
    }
    m_firmwareRevision.store(m_usbDevice->info().revision);
    recordOpened(path, m_usbDevice->info().serialNumber);
    return true;
}

void USBController::closeDevice() {
    m_usbDevice->close();
    recordClosed();
}

} // namespace OV::QHL2::SERVER
