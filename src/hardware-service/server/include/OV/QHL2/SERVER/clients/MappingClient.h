#pragma once

// The in-service client "MIDI Mapping": in MIDI mode it holds the device's focus and runs the device's map
// handler, which turns the control events it receives into MIDI.
//
// A client made with a handler factory builds its handler at first need: the device's arrival, its first event or
// value, or a unit number. Until then it only keeps the focus it was given (a model's clients get it at
// registration while no application holds the device); the handler built later is told of that focus first, so it
// goes through the same states as one built at once. A model of the service whose unit never comes holds no handler
// and no templates. Building and the controller's detach are serialised; a client detached before its handler was
// built never builds one.

#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include "OV/QHL2/MapHandler.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace OV::QHL2::SERVER {

class MappingClient : public InternalClient {
public:
    static constexpr uint32_t kOwner = ClientCode::ServiceOwner;
    static constexpr uint32_t kClientCode = ClientCode::MappingSerial;
    static constexpr uint32_t kType = ClientCode::MappingType;
    static constexpr uint32_t kFlags = 2; // MIDI usage 2
    static constexpr const char* kName = "MIDI Mapping";

    using HandlerFactory = std::function<std::unique_ptr<MapHandler>()>;
    struct AtFirstNeed {};

    // Puts the handler into service mode and loads its templates. A null handler makes a client that ignores
    // everything.
    explicit MappingClient(std::unique_ptr<MapHandler> mapHandler);
    // Builds the handler at first need (see above); a factory that gives none makes a client that ignores
    // everything from then on.
    MappingClient(AtFirstNeed, HandlerFactory factory);
    ~MappingClient() override;

    // Passes each event, value, device-state and focus message on to the map handler; other codes are ignored.
    void handleMessage(Message& message) override;
    // The unit number the device reports; the handler loads that unit's templates.
    void setUnitNumber(uint32_t number);
    // The controller goes: the handler lets go of it, and one not built yet is never built.
    void detachController();

    // The handler once built, else null.
    MapHandler* mapHandler() const { return m_handler.load(std::memory_order_acquire); }
    bool isConnected() const { return m_connected.load(); }

private:
    // The handler, built now when it was not yet; null when there is none to build.
    MapHandler* builtHandler();
    // Into service mode with its templates loaded, told of the focus when focused, then published.
    void install(std::unique_ptr<MapHandler> handler, bool focused);

    std::mutex m_buildMutex;
    HandlerFactory m_factory;
    std::unique_ptr<MapHandler> m_mapHandler;
    std::atomic<MapHandler*> m_handler{nullptr};
    std::atomic<bool> m_connected{false};
};

} // namespace OV::QHL2::SERVER
