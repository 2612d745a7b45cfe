#pragma once

// What sets the A-series keyboards (N = 2) apart from the M-series keyboard (N = 3) in the agent's controller
// objects: the server-side base and device class, the client controller class, the DAW port's name and the firmware
// version that must be exceeded before templates are sent or stepped.

#include "OV/Dawlink/PlenaraKeyboards.h"
#include "OV/HWS2/PlenaraKeyboardModels.h"
#include "OV/QHL2/Models/Plenara.h"

#include <cstdint>

namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM {

template <int N> struct AMKeyboardTraits;

template <> struct AMKeyboardTraits<2> {
    using ServerBase = QHL2::SERVER::PlenaraDirixA;
    using Device = QHL2::Plenara::DirixA::Device;
    using ClientController = QHL2::Plenara::DirixA::Controller;
    static constexpr const char* kDawPortName = "Plenara Dirix A DAW";
    static constexpr uint32_t kTemplateFirmwareThreshold = 56;
};

template <> struct AMKeyboardTraits<3> {
    using ServerBase = QHL2::SERVER::PlenaraDirixM;
    using Device = QHL2::Plenara::DirixM::Device;
    using ClientController = QHL2::Plenara::DirixM::Controller;
    static constexpr const char* kDawPortName = "Plenara Dirix M DAW";
    static constexpr uint32_t kTemplateFirmwareThreshold = 67;
};

// The keyboards' 21 LEDs and 37 buttons.
inline constexpr uint32_t kAMLedCount = 21;
inline constexpr uint32_t kAMButtonCount = 37;

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1_AM
