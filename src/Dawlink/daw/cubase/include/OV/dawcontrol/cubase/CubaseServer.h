#pragma once

// A keyboard's Cubase server: it reads the remote plug-in's frames on the keyboard's DAW port. Command 0 (the
// plug-in was activated) creates the Cubase client and hands it to the keyboard, command 1 (deactivated) removes
// it; commands 2 to 95 go to the client while there is one. The server lives as long as its keyboard's controller.

#include "OV/dawcontrol/DawControlServer.h"
#include "OV/dawcontrol/cubase/SysexMessage.h"

#include <cstdint>
#include <functional>
#include <span>

namespace OV::dawcontrol::cubase {

class CubaseServer final : public DawControlServer {
public:
    using CommandHandler = std::function<void(const SysexMessage&)>;

    // The commands the plug-in sends.
    static constexpr uint16_t kConnectCommand = 0;
    static constexpr uint16_t kDisconnectCommand = 1;
    static constexpr uint16_t kLastCommand = 95;

    explicit CubaseServer(IControllerHandle& handle);
    ~CubaseServer() override;

    // Nothing: a client comes only with the plug-in's command 0.
    void connect() override {}
    // Removes the Cubase client from the keyboard (which destroys it); nothing without one.
    void disconnect() override;
    void clearClient() override { setClientId(0); }
    void removeClient(uint64_t clientId) override;
    bool hasClient() override { return clientId() != 0; }
    bool isActive() override { return clientId() != 0; }
    // True for a "cuba" frame this server took: commands 0 and 1 always, 2 to 95 while a client exists.
    bool onMidiFromDaw(std::span<const uint8_t> bytes) override;
    // The keyboard's client whose application is 'Cubs'; 0 when none.
    uint64_t registerClient() override;

    // The client's command handling, installed by the client as it is made (replacing an earlier one), and taken
    // away by that client as it goes (an owner's removal leaves a later owner's handler in place).
    void setCommandHandler(const void* owner, CommandHandler handler);
    void dropCommandHandler(const void* owner);

    IControllerHandle& handle() { return controllerHandle(); }

private:
    void connectProcedure();
    void disconnectProcedure();

    const void* m_handlerOwner = nullptr;
    CommandHandler m_commandHandler;
};

} // namespace OV::dawcontrol::cubase
