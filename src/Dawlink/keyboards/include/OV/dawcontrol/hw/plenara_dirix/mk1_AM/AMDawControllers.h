#pragma once

// The controller objects of the A/M keyboards' two DAW control clients (N = 2 the A series, N = 3 the M series):
// - PDA1M1GenericDAWController<N>, of the generic DAW client: the DAW-side buttons, the wheel and the knobs as the
//   DAW's commands, the button LEDs from the DAW state, and one mixer track on the 128 x 32 display (the selected
//   track, or a touched knob's track, kept 20 updates after the touch ends);
// - DirixAM_MCU_Controller<N>, of the Mackie Control client: the transport and cursor buttons and the wheel as
//   Mackie Control messages, the transport LEDs from the host's states.
// Events and messages arrive on the client's service-thread drain, the periodic update on its worker's tick (the
// same thread); the display upload runs on the display executor. The track page (its style sheet and fonts) is built
// at the first update: a keyboard's controller exists from the agent's start, its display only once the unit runs.

#include "OV/dawcontrol/generic_daw/GenericDAW.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/AMInternalControllers.h"
#include "OV/dawcontrol/mcu/MackieControl.h"

#include "OV/QHL2/BuiltOnFirstUse.h"

#include <array>
#include <cstdint>
#include <memory>

namespace OV::dawcontrol::hw::gui {
class PageMixerMono128x32;
}

namespace OV::dawcontrol::generic_daw {

template <int N>
class PDA1M1GenericDAWController final : public hw::plenara_dirix::mk1_AM::InternalController<N>,
                                         public hw::plenara_dirix::mk1_AM::ControllerCallback<N> {
public:
    static constexpr int32_t kHoldUpdates = 20;

    PDA1M1GenericDAWController(GenericDAWControlClient& client, DawStateConverter& converter);
    ~PDA1M1GenericDAWController() override;

    void onButton(uint32_t index, uint8_t state) override { static_cast<void>(handleButton(index, state != 0)); }
    void onEncoder(uint32_t index, float value) override { static_cast<void>(handleEncoder(index, value)); }
    void onWheel(uint32_t index, uint32_t value) override { static_cast<void>(handleWheel(index, int32_t(value))); }
    void onConnectionStateChanged(bool focused) override;
    void onDeviceStateChanged(bool running) override;
    // The periodic update: the display's track, the LEDs, the display and LEDs sent.
    void update() override;
    using hw::plenara_dirix::mk1_AM::InternalController<N>::handleMessage;

    bool handleButton(uint32_t button, bool pressed);
    bool handleWheel(uint32_t id, int32_t steps);
    bool handleEncoder(uint32_t knob, double delta);
    void updateLeds();

    const hw::gui::PageMixerMono128x32& displayPage() const { return *m_displayPage; }
    bool hasBuiltDisplayPage() const { return m_displayPage.isBuilt(); }
    int32_t holdTicks() const { return m_holdTicks; }

private:
    bool shiftHeld() const { return this->pressedButtons.test(0); }
    void showTrack(const Track& track);
    void render(bool force);

    std::array<uint32_t, 8> m_touchButtons{25, 26, 27, 28, 29, 30, 31, 32};
    QHL2::BuiltOnFirstUse<hw::gui::PageMixerMono128x32> m_displayPage;
    GenericDAWControlClient& m_client;
    DawStateConverter& m_converter;
    bool m_loopUsed = false;
    bool m_forceRefresh = false;
    bool m_focused = false;
    int32_t m_holdTicks = 0;
};

// The keyboard type's controller for the generic DAW client: A (2) or M (3); none for another type.
GenericDAWControlClient::ControllerFactory genericDawControllerFactory(int32_t keyboardType);

extern template class PDA1M1GenericDAWController<2>;
extern template class PDA1M1GenericDAWController<3>;

} // namespace OV::dawcontrol::generic_daw

namespace OV::dawcontrol::mcu {

template <int N>
class DirixAM_MCU_Controller final : public hw::plenara_dirix::mk1_AM::InternalController<N>,
                                     public hw::plenara_dirix::mk1_AM::ControllerCallback<N> {
public:
    DirixAM_MCU_Controller(DirixAM_MCU_Client& client, McuProtocol& mcu);
    ~DirixAM_MCU_Controller() override;

    // 'VNf' 'MCUe' with a value other than 0 redraws every LED on the next update; with 0 nothing; every other
    // message to the message dispatch.
    void handleMessage(QHL2::Message& message) override;
    void onButton(uint32_t index, uint8_t state) override { static_cast<void>(handleButton(index, state != 0)); }
    void onWheel(uint32_t index, uint32_t value) override { static_cast<void>(handleWheel(index, int32_t(value))); }
    void onDeviceStateChanged(bool running) override;
    void onConnectionStateChanged(bool focused) override;
    // The LED update.
    void update() override;

    bool handleButton(uint32_t button, bool pressed);
    bool handleWheel(uint32_t index, int32_t steps);
    bool refreshAll() const { return m_refreshAll; }

private:
    McuProtocol& m_mcu;
    DirixAM_MCU_Client& m_client;
    bool m_refreshAll = true;
};

// The keyboard type's controller for the Mackie Control client: A (2) or M (3); none for another type.
DirixAM_MCU_Client::ControllerFactory mcuControllerFactory(int32_t keyboardType);

extern template class DirixAM_MCU_Controller<2>;
extern template class DirixAM_MCU_Controller<3>;

} // namespace OV::dawcontrol::mcu
