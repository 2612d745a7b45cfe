#pragma once

// The in-service client "MIDI Mapping": in MIDI mode it holds the device's focus and runs the device's map
// handler, which turns the control events it receives into MIDI.

#include "ipc/InternalClient.h"

#include "OV/QHL2/MapHandler.h"

#include <atomic>
#include <memory>

namespace OV::QHL2::SERVER {

class MappingClient : public InternalClient {
public:
    static constexpr uint32_t kOwner = makeFourCC('S', 'r', 'v', 'c');
    static constexpr uint32_t kClientCode = makeFourCC('M', 'a', 'p', 'H');
    static constexpr uint32_t kType = makeFourCC('S', 'M', 'a', 'p');
    static constexpr uint32_t kFlags = 2; // MIDI usage 2
    static constexpr const char* kName = "MIDI Mapping";

    // Puts the handler into service mode and loads its templates. A null handler makes a client that ignores
    // everything.
    explicit MappingClient(std::unique_ptr<MapHandler> mapHandler);
    ~MappingClient() override;

    // Passes each event, value, device-state and focus message on to the map handler; other codes are ignored.
    void handleMessage(Message& message) override;
    // The unit number the device reports; the handler loads that unit's templates.
    void setUnitNumber(uint32_t number);

    MapHandler* mapHandler() const { return m_mapHandler.get(); }
    bool isConnected() const { return m_connected.load(); }

private:
    std::unique_ptr<MapHandler> m_mapHandler;
    std::atomic<bool> m_connected{false};
};

} // namespace OV::QHL2::SERVER
