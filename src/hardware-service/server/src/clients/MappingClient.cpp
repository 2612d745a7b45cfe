#include "clients/MappingClient.h"

#include <array>
#include <utility>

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

// Whether the handler takes messages of the code.
bool isForTheHandler(uint32_t code) {
    for (const EventRoute& route : kEventRoutes) {
        if (route.code == code) {
            return true;
        }
    }
    return code == Codes::ValueChangedU || code == Codes::ValueChangedF || code == Codes::DeviceState ||
           code == Codes::FocusState;
}

} // namespace

MappingClient::MappingClient(std::unique_ptr<MapHandler> mapHandler) : InternalClient(kOwner, kClientCode, kName) {
    m_properties.type = kType;
    m_properties.flags = kFlags;
    install(std::move(mapHandler), false);
}

MappingClient::MappingClient(AtFirstNeed, HandlerFactory factory)
    : InternalClient(kOwner, kClientCode, kName), m_factory(std::move(factory)) {
    m_properties.type = kType;
    m_properties.flags = kFlags;
}

MappingClient::~MappingClient() = default;

void MappingClient::install(std::unique_ptr<MapHandler> handler, bool focused) {
    if (!handler) {
        return;
    }
    handler->setInService(true);
    handler->loadTemplates();
    if (focused) {
        handler->onConnectionStateChanged(true);
    }
    m_mapHandler = std::move(handler);
    m_handler.store(m_mapHandler.get(), std::memory_order_release);
}

MapHandler* MappingClient::builtHandler() {
    if (MapHandler* handler = mapHandler()) {
        return handler;
    }
    std::lock_guard lock(m_buildMutex);
    if (!m_mapHandler && m_factory) {
        const HandlerFactory factory = std::exchange(m_factory, nullptr);
        // Told first of the focus it would have been given when it was made.
        install(factory(), m_connected.load());
    }
    return m_mapHandler.get();
}

void MappingClient::detachController() {
    std::lock_guard lock(m_buildMutex);
    if (m_mapHandler) {
        m_mapHandler->setController(nullptr);
    }
    m_factory = nullptr;
}

void MappingClient::handleMessage(Message& message) {
    const uint32_t code = message.code();
    if (!isForTheHandler(code)) {
        return;
    }
    if (mapHandler() == nullptr) {
        // Focus comes and goes, and a device leaves, without a handler: only the focus is kept for it.
        if (code == Codes::FocusState) {
            std::lock_guard lock(m_buildMutex);
            if (!m_mapHandler) {
                m_connected.store(message.isTrue());
                return;
            }
        } else if (code == Codes::DeviceState && !message.isTrue()) {
            return;
        }
    }
    MapHandler* handler = builtHandler();
    if (handler == nullptr) {
        return;
    }
    ControllerCallback& callback = *handler;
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
    if (MapHandler* handler = builtHandler()) {
        handler->setUnitIndex(number);
    }
}

} // namespace OV::QHL2::SERVER
