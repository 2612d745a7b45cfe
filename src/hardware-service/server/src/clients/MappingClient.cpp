#include "clients/MappingClient.h"

#include <array>

namespace OV::QHL2::SERVER {

namespace {

using EventOperation = void (ControllerCallback::*)(const Message&);

struct EventRoute {
    uint32_t code;
    EventOperation operation;
};

// The messages the map handler takes whole.
constexpr std::array<EventRoute, 8> kEventRoutes = {{
    {Codes::ButtonEvents, &ControllerCallback::onButtonEvents},
    {Codes::PedalEvents, &ControllerCallback::onPedalEvents},
    {Codes::EncoderEvents, &ControllerCallback::onEncoderEvents},
    {Codes::WheelEvents, &ControllerCallback::onWheelEvents},
    {Codes::JogwheelEvents, &ControllerCallback::onJogwheelEvents},
    {Codes::PadEvents, &ControllerCallback::onPadEvents},
    {Codes::TouchstripEvents, &ControllerCallback::onTouchstripEvents},
    {Codes::Midi, &ControllerCallback::onMidiIn},
}};

} // namespace

MappingClient::MappingClient(std::unique_ptr<MapHandler> mapHandler)
    : InternalClient(kOwner, kClientCode, kName), m_mapHandler(std::move(mapHandler)) {
    m_properties.type = kType;
    m_properties.flags = kFlags;
    if (m_mapHandler) {
        m_mapHandler->setInService(true);
        m_mapHandler->loadTemplates();
    }
}

MappingClient::~MappingClient() = default;

void MappingClient::handleMessage(Message& message) {
    if (!m_mapHandler) {
        return;
    }
    ControllerCallback& callback = *m_mapHandler;
    const uint32_t code = message.code();
    for (const EventRoute& route : kEventRoutes) {
        if (route.code == code) {
            (callback.*route.operation)(message);
            return;
        }
    }
    switch (code) {
    case Codes::ValueChangedU:
        callback.onValueChangedU(message.word(WordFrame::kSubjectOffset), message.word(WordFrame::kValueOffset));
        break;
    case Codes::ValueChangedF:
        callback.onValueChangedF(message.word(WordFrame::kSubjectOffset), message.floatAt(WordFrame::kValueOffset));
        break;
    case Codes::DeviceState:
        // Device first when it comes, focus first when it goes.
        if (message.isTrue()) {
            callback.onDeviceStateChanged(true);
            if (m_connected.load()) {
                callback.onConnectionStateChanged(true);
            }
        } else {
            if (m_connected.load()) {
                callback.onConnectionStateChanged(false);
            }
            callback.onDeviceStateChanged(false);
        }
        break;
    case Codes::FocusState:
        m_connected.store(message.isTrue());
        callback.onConnectionStateChanged(message.isTrue());
        break;
    default:
        break;
    }
}

void MappingClient::setUnitNumber(uint32_t number) {
    if (m_mapHandler) {
        m_mapHandler->setUnitIndex(number);
    }
}

} // namespace OV::QHL2::SERVER
