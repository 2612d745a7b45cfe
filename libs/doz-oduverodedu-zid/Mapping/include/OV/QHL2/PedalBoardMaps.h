#pragma once

// The pedal board (eight footswitches, an expression pedal with its own switch, two pedal sockets, nine LEDs and
// four seven-segment digits): its template, all controls in the template's own store, and the map handler that
// runs it in MIDI mode, lights the footswitch LEDs and shows " con" once the board is up and connected.

#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/MapHandler.h"

#include <array>
#include <cstdint>
#include <memory>

namespace OV::QHL2::Chordane {

// Raw segment bytes (a..g in bits 0..6) of blank, "c", "o", "n".
inline constexpr std::array<uint8_t, 4> kConnectedText = {0, 88, 92, 84};
inline constexpr uint32_t kLedButtons = 9;

class Map : public ControllerMap {
public:
    static constexpr const char* kTypeName = "Chordane";

    // "Template 1" with the pedals, the eight footswitches and the pedal switch.
    Map();
};

class MapHandler : public OV::QHL2::MapHandler {
public:
    static constexpr const char* kHandlerName = "TolvoDirix3";

    explicit MapHandler(ControllerBase* controller = nullptr);
    ~MapHandler() override;

    // Shows " con" when device and connection are up; leaves the digits as they are otherwise.
    void updateTransportState(bool deviceUp, bool connected) override;
    // LED i of each button i (0-8) that has an assignment: on when enabled and lit, else off.
    void onMapChanged(const MapChange& change) override;
    std::unique_ptr<ControllerMap> createTemplate() override;
};

} // namespace OV::QHL2::Chordane
