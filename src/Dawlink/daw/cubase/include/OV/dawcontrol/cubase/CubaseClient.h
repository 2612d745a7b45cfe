#pragma once

// The Cubase client: an in-process client of the keyboard that the Cubase server makes when the plug-in is
// activated. It keeps what the plug-in reports (transport and channel flags, eight mixer slots), turns keyboard
// actions into control changes on channel 16 of the DAW port, and owns the keyboard callback (and on the V-OZ2 its
// mixer page) that maps the keyboard's events to actions and the state to LEDs and the displays.
//
// Threads: the plug-in's commands arrive on the DAW port's input thread, the keyboard's messages on the client's
// delivery thread, the LED refresh on the controller's tick. The flags are atomic; the slots are written and copied
// under the client's own lock.

#include "OV/dawcontrol/cubase/CubaseCallbacks.h"
#include "OV/dawcontrol/cubase/ICubaseClient.h"
#include "OV/dawcontrol/cubase/SysexMessage.h"

#include "OV/GP/Signal.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/SERVER/ipc/InternalClient.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace OV::dawcontrol {
class IControllerHandle;
}

namespace OV::dawcontrol::cubase {

class CubaseServer;

// 64-bit FNV-1a over the command's two bytes, low byte first.
struct CommandHash {
    std::size_t operator()(uint16_t command) const noexcept;
};

class CubaseClient final : public ICubaseClient, public QHL2::SERVER::InternalClient {
public:
    static constexpr uint32_t kAppId = ClientCode::CubaseOwner;
    static constexpr uint32_t kCategory = ClientCode::DawSerial;

    using Handler = std::function<void(const SysexMessage&)>;
    enum Channel : int { kLeftChannel = 0, kRightChannel = 1 };
    // The state flags in the order of their operations.
    enum Flag : std::size_t {
        kCountIn,
        kForward,
        kLoop,
        kMetronome,
        kPlay,
        kRecord,
        kRewind,
        kStop,
        kMute,
        kSolo,
        kAutomation,
        kMuteLayerFlag,
        kSoloLayerFlag,
        kFlagCount
    };
    static constexpr std::size_t kSlotCount = 8;

    // Takes the server's handle (and whether the device is attached now), makes the callback for the controller type,
    // ties the LED refresh to the controller's tick and installs its command handling in the server.
    CubaseClient(CubaseServer& server, int32_t controllerType);
    // The LED refresh ends first (a running one is waited for), then the callback goes (LEDs off, pages away),
    // then the server's command handling, when it is still this client's.
    ~CubaseClient() override;

    static std::unique_ptr<CubaseCallback> makeControllerCallback(int32_t controllerType, ICubaseClient& client,
                                                                  IControllerHandle& handle);

    // The keyboard's messages, to the callback.
    void handleMessage(QHL2::Message& message) override;
    // Commands 2 to 95 through the command table; others are ignored.
    void dispatchCommand(const SysexMessage& message);
    void refreshLeds();
    std::size_t commandCount() const { return m_commandTable.size(); }

    void selectPreviousTrack() override { send(16, 1); }
    void selectNextTrack() override { send(16, 127); }
    void regionLeft() override { send(31); }
    void regionRight() override { send(32); }
    void undo() override { send(25); }
    void redo() override { send(26); }
    void forward() override { send(22); }
    void rewind() override { send(21); }
    void play() override { send(17); }
    void restart() override { send(23); }
    void stop() override { send(19); }
    void record() override { send(18); }
    void toggleLoop() override { send(20); }
    // "Stop" and "Record" in the plug-in's shift layer.
    void toggleMetronome() override { sendShifted(19); }
    void toggleCountIn() override { sendShifted(18); }
    void movePlayhead(bool right) override { send(uint8_t(27 + (right ? 1 : 0))); }
    void moveLoop(bool right) override { send(uint8_t(29 + (right ? 1 : 0))); }
    void toggleAutomation() override { send(34); }
    void quantize() override { send(33); }
    void toggleMute() override { send(35); }
    void toggleSolo() override { send(36); }
    void muteSelect() override { send(47); }
    void soloSelect() override { send(48); }
    void pressScreenButton(uint8_t button) override { send(uint8_t(39 + button)); }
    void turnVolume(uint8_t slot, bool down) override { send(uint8_t(64 + slot), down ? 127 : 1); }
    void turnPan(uint8_t slot, bool down) override { send(uint8_t(80 + slot), down ? 127 : 1); }
    void bankRight() override { send(38); }
    void bankLeft() override { send(37); }
    void showAudioChannels() override { send(49); }
    void showMasterChannels() override { send(50); }

    bool countInLed() const override { return flag(kCountIn); }
    bool forwardLed() const override { return flag(kForward); }
    bool loopLed() const override { return flag(kLoop); }
    bool metronomeLed() const override { return flag(kMetronome); }
    bool playLed() const override { return flag(kPlay); }
    bool recordLed() const override { return flag(kRecord); }
    bool rewindLed() const override { return flag(kRewind); }
    bool stopLed() const override { return flag(kStop); }
    bool muteLed() const override { return flag(kMute); }
    bool soloLed() const override { return flag(kSolo); }
    bool automationLed() const override { return flag(kAutomation); }
    bool muteLayer() const override { return flag(kMuteLayerFlag); }
    bool soloLayer() const override { return flag(kSoloLayerFlag); }
    Tracks tracks() const override;

    void onDeviceStateChanged(bool attached) override;
    void onConnectionStateChanged(bool focus) override;

private:
    using SlotWrite = void (*)(Track& record, const SysexMessage& message);

    void send(uint8_t number, uint8_t value = 127);
    void sendShifted(uint8_t number);
    bool flag(Flag which) const { return m_flags[which].load(std::memory_order_relaxed); }
    void clearFlags();
    void fillCommandTable();

    void onTextCommand(const SysexMessage& message);
    void onStateFlag(Flag which, const SysexMessage& message);
    // Commands 16-23: the slot's kind, growing the list to it.
    void onChannelKind(std::size_t slot, const SysexMessage& message);
    // The other per-slot commands: the write on an existing slot; a slot past the list is left alone.
    void onChannelCommand(std::size_t slot, SlotWrite write, const SysexMessage& message);
    void onMeter(std::size_t slot, Channel channel, const SysexMessage& message);

    CubaseServer& m_server;
    std::unordered_map<uint16_t, Handler, CommandHash> m_commandTable;
    mutable std::mutex m_tracksLock;
    Tracks m_tracks;
    std::array<std::atomic<bool>, kFlagCount> m_flags{};
    std::atomic<bool> m_deviceAttached{false};
    std::atomic<bool> m_hasFocus{false};
    IControllerHandle& m_handle;
    std::unique_ptr<CubaseCallback> m_callback;
    // refreshLeds on the controller's tick; the destructor's disconnect waits for one that runs.
    GP::Connection m_tickConnection;
};

// What the plug-in's level values mean: 0 below 2000, rising to 1 at 5000 and above.
float meterLevel(int32_t value);
// The plug-in's pan value 0-127 as -1 (left) to +1 (right).
float panPosition(uint32_t value);
// A value text as the mixer shows it: " dB" after a number (a text with ',', '.' or 'o').
std::string volumeValueText(const std::string& text);

} // namespace OV::dawcontrol::cubase
