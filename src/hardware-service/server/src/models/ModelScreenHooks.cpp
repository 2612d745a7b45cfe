// The HID screen models' screens: read from the opened device before its start steps (input reading, clients),
// released before it closes, and 'dsD' written to them.

#include "models/DJModels.h"
#include "models/GrooveBoxModels.h"

#include "OV/QHL2/MessageCodes.h"

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kScreenData = makeCode('d', 's', 'D');

} // namespace

void BrakkaMK2::startDevice() {
    if (isDevicePresent())
        m_screens.start();
    ModelInterfaceImpl::startDevice();
}

void BrakkaMK2::stopDevice() {
    m_screens.stop();
    ModelInterfaceImpl::stopDevice();
}

bool BrakkaMK2::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != kScreenData)
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    return answerScreenFrame(m_screens.display(), isDevicePresent(), request);
}

void BrakkaQuillMK1::startDevice() {
    if (isDevicePresent())
        m_screens.start();
    ModelInterfaceImpl::startDevice();
}

void BrakkaQuillMK1::stopDevice() {
    m_screens.stop();
    ModelInterfaceImpl::stopDevice();
}

bool BrakkaQuillMK1::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != kScreenData)
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    return answerScreenFrame(m_screens.display(), isDevicePresent(), request);
}

void BrakkaQuillMK2::startDevice() {
    if (isDevicePresent())
        m_screens.start();
    ModelInterfaceImpl::startDevice();
}

void BrakkaQuillMK2::stopDevice() {
    m_screens.stop();
    ModelInterfaceImpl::stopDevice();
}

bool BrakkaQuillMK2::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != kScreenData)
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    return answerScreenFrame(m_screens.display(), isDevicePresent(), request);
}

void BrakkaStudio::startDevice() {
    if (isDevicePresent())
        m_screens.start();
    ModelInterfaceImpl::startDevice();
}

void BrakkaStudio::stopDevice() {
    m_screens.stop();
    ModelInterfaceImpl::stopDevice();
}

bool BrakkaStudio::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != kScreenData)
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    return answerScreenFrame(m_screens.display(), isDevicePresent(), request);
}

void SpindraDirixD2::startDevice() {
    if (isDevicePresent())
        m_screens.start();
    ModelInterfaceImpl::startDevice();
}

void SpindraDirixD2::stopDevice() {
    m_screens.stop();
    ModelInterfaceImpl::stopDevice();
}

bool SpindraDirixD2::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != kScreenData)
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    return answerScreenFrame(m_screens.display(), isDevicePresent(), request);
}

void SpindraDirixS5::startDevice() {
    if (isDevicePresent())
        m_screens.start();
    ModelInterfaceImpl::startDevice();
}

void SpindraDirixS5::stopDevice() {
    m_screens.stop();
    ModelInterfaceImpl::stopDevice();
}

bool SpindraDirixS5::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != kScreenData)
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    return answerScreenFrame(m_screens.display(), isDevicePresent(), request);
}

void SpindraDirixS8::startDevice() {
    if (isDevicePresent())
        m_screens.start();
    ModelInterfaceImpl::startDevice();
}

void SpindraDirixS8::stopDevice() {
    m_screens.stop();
    ModelInterfaceImpl::stopDevice();
}

bool SpindraDirixS8::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != kScreenData)
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    return answerScreenFrame(m_screens.display(), isDevicePresent(), request);
}

} // namespace OV::QHL2::SERVER
