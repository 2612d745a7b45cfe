#pragma once

// The in-service mapping client of the first keyboard generation. The keyboard plays its template itself, so in
// MIDI mode this client uploads the active template as configuration reports and switches the keyboard between its
// MIDI and application modes; the keyboard's map handler (the editor's, with the service's template file) follows
// the knob page the keyboard reports and steps templates with its two buttons. The application-mode pedal, keybed
// and touch-strip requests work on the same report caches.

#include "OV/QHL2/SERVER/clients/MappingClient.h"
#include "OV/QHL2/SERVER/maps/KeyboardConfiguration.h"

#include "OV/QHL2/PlenaraDirix.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace OV::QHL2::SERVER::KeyboardMK1 {

class MappingClient : public SERVER::MappingClient {
public:
    // The keyboard's map handler as the service runs it: handler name "PlenaraDirix" (the editor's file), unit 0.
    // Besides the keyboard handler it gives the configuration its current template under the handler's lock.
    class MapHandler : public Plenara::DirixMK1::MapHandler, public KeyboardTemplateAccess {
    public:
        explicit MapHandler(OV::QHL2::ControllerBase* controller = nullptr)
            : Plenara::DirixMK1::MapHandler(controller, 0) {}
        void readCurrentTemplate(const Use& use) const override;
        void writeCurrentTemplate(const Use& use) override;
    };

    // The keyboard mode words the client keeps.
    static constexpr uint32_t kModeMidi = makeFourCC('M', 'I', 'D', 'I');
    static constexpr uint32_t kModeApp = makeFourCC('A', 'P', 'P', ' ');
    static constexpr uint32_t kModeNone = 0;
    static constexpr uint32_t kKnobPageKey = makeFourCC('C', 'P', 'a', 'g');
    static constexpr uint32_t kRootKeyKey = makeFourCC('R', 'K', 'e', 'y');

    // The controller (may be null) is the handler's device proxy; the port reaches the keyboard device.
    MappingClient(OV::QHL2::ControllerBase* controller, KeyboardDevicePort& device);
    // The same with a port the client keeps.
    MappingClient(OV::QHL2::ControllerBase* controller, std::shared_ptr<KeyboardDevicePort> device);
    ~MappingClient() override;

    // 'CN', 'DN', 'VNf' ('CPag', 'RKey') and 'sN'; anything else is ignored.
    void handleMessage(Message& message) override;

    // Application mode: 'psC', 'ksV' and 'tsC' (the model's message checks come first).
    void configurePedals(std::span<const uint8_t, KeyboardConfiguration::kPedalPayloadSize> payload);
    void setVelocityCurve(uint32_t curve);
    void configureTouchstrip(std::span<const uint8_t, KeyboardConfiguration::kTouchstripPayloadSize> payload);
    // The editor saved the keyboard's templates ('MY' 'MMap'): the handler reloads them when the file changed,
    // under the client's mutex. Answers whether they were reloaded.
    bool reloadTemplatesIfChanged();
    // The templates were reloaded: the keyboard gets the current one.
    void uploadConfiguration();

    MapHandler& keyboardHandler() { return *m_handler; }
    KeyboardConfiguration& configuration() { return m_configuration; }
    uint32_t keyboardMode() const { return m_mode.load(); }
    bool hasFocus() const { return m_focus.load(); }
    bool isDeviceConnected() const { return m_deviceConnected.load(); }

private:
    void enterMidiMode();
    void leaveMidiMode();
    void sendModeReport(uint8_t first);

    std::shared_ptr<KeyboardDevicePort> m_ownedDevice;
    MapHandler* m_handler;
    KeyboardDevicePort& m_device;
    KeyboardConfiguration m_configuration;
    std::atomic<bool> m_deviceConnected{false};
    std::atomic<bool> m_focus{false};
    std::atomic<uint32_t> m_mode{kModeNone};
};

} // namespace OV::QHL2::SERVER::KeyboardMK1
