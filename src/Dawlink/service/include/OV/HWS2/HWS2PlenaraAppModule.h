#pragma once

// Dawlink's application module: it brings the base library up and down and owns the agent's three long-lived
// objects, the device manager, the IPC server (with the agent's name, version word and families) and the main
// receive port named by the agent's bundle identifier. The program drives it: init first, start once the agent is
// about to serve, release at the very end.

#include "OV/VAR1/ServiceModule.h"

#include <memory>
#include <string>

namespace OV::QHL2 {
class MessageReceivePort;
}

namespace OV::QHL2::SERVER {
class IPCServer;
}

namespace OV::dawcontrol {
class ServiceThread;
namespace accessibility {
class SpeechService;
}
} // namespace OV::dawcontrol

namespace OV::HWS2 {

class PlenaraDeviceManager;

// What the clients read when the agent cannot start serving.
inline constexpr const char* kNoPortText = "Couldn't create connection port. Is the service already running?";

class HWS2PlenaraAppModule : public VAR1::ServiceModule {
public:
    HWS2PlenaraAppModule();
    // Releases the main port, the IPC server and the device manager if still held.
    ~HWS2PlenaraAppModule() override;
    HWS2PlenaraAppModule(const HWS2PlenaraAppModule&) = delete;
    HWS2PlenaraAppModule& operator=(const HWS2PlenaraAppModule&) = delete;

    // Starts the base library (application code 'DWLK'), makes "Dawlink" the settings product, starts the widget
    // library (headless: it draws the keyboards' display pages), creates the device manager, the IPC server over it
    // (its client manager from then on), the speech service on its first call (kept until the module goes) and the
    // main port object (no pipe yet), and applies the trace settings. Always true.
    bool init() override;
    // Registers the supported devices, takes the service thread, then opens the main port and serves it with the
    // IPC server's main-port handler. False, with the reason traced and every device closed, when the port cannot be
    // created (another agent serves the pipe folder).
    bool start() override;
    // Drops the main port, the service thread, the IPC server and the device manager, then ends the widget library
    // and the base library; the speech service stays. The flag tells
    // whether init succeeded; it is not looked at.
    virtual void release(bool initOk);
    // The service shell's end of the module is release.
    void shutdown(bool initOk) override { release(initOk); }

    std::shared_ptr<QHL2::MessageReceivePort> mainPort() const { return m_mainPort; }
    std::shared_ptr<PlenaraDeviceManager> deviceManager() const { return m_deviceManager; }
    std::shared_ptr<QHL2::SERVER::IPCServer> ipcServer() const { return m_ipcServer; }
    std::shared_ptr<QHL2::MessageReceivePort> servicePort() const override { return m_mainPort; }
    std::shared_ptr<QHL2::SERVER::USBDeviceManager> serviceDevices() const override;

    // The running program's file name without its extension; the name 'SgN' answers.
    static std::string moduleName();

private:
    std::shared_ptr<QHL2::MessageReceivePort> m_mainPort;
    std::shared_ptr<PlenaraDeviceManager> m_deviceManager;
    std::shared_ptr<QHL2::SERVER::IPCServer> m_ipcServer;
    std::shared_ptr<dawcontrol::ServiceThread> m_serviceThread;
    std::shared_ptr<dawcontrol::accessibility::SpeechService> m_speechService;
};

} // namespace OV::HWS2
