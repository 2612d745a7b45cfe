#include "OV/VAR1/HardwareService1AppModule.h"

#include "OV/GP/Init.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/ServerTrace.h"
#include "OV/VAR1/DeviceManager.h"
#include "OV/VAR1/IPCServer.h"
#include "OV/VAR1/ServiceIdentity.h"

namespace OV::VAR1 {

HardwareService1AppModule::HardwareService1AppModule(DeviceManagerFactory factory) : m_factory(std::move(factory)) {}

HardwareService1AppModule::~HardwareService1AppModule() {
    m_mainPort.reset();
    m_ipcServer.reset();
    m_deviceManager.reset();
}

bool HardwareService1AppModule::init() {
    // Device changes reach the service through its device backend and control handler.
    GP::setUseDeviceNotifications(false);
    GP::setGPLocale(nullptr);
    GP::Init_GP(kApplicationCode, kServiceName);
    GP::setRegistryRoot(kSettingsProduct);

    m_deviceManager = m_factory ? m_factory() : std::make_shared<DeviceManager>();
    m_ipcServer = std::make_shared<IPCServer>(m_deviceManager);
    m_deviceManager->setIPCServer(m_ipcServer.get());
    // A listening port: one request per pipe connection, as the clients' one-shot requests need.
    m_mainPort = std::make_shared<QHL2::MessageReceivePort>(kMainPortName, true, 0);
    // Each request is handled on its own thread, so that an attach waiting for a slow unit or a forward waiting
    // for another service delays no other client.
    m_mainPort->setConcurrentRequests(QHL2::SERVER::kMainPortConcurrentRequests);
    // Version and name queries are answered as they come, never waiting for a thread to take them.
    m_mainPort->setQuickRequests(&QHL2::SERVER::IPCServer::isQuickRequest);
    m_ipcServer->setMainPortName(kMainPortName);
    m_ipcServer->initTracing();
    return true;
}

bool HardwareService1AppModule::start() {
    m_deviceManager->registerDeviceClasses();
    if (!m_mainPort->open()) {
        serverTrace(QHL2::SERVER::kTraceWarning, "Server",
                    "%s: Couldn't create connection port. Is the service already running?\n");
        m_deviceManager->shutdown();
        return false;
    }
    IPCServer* const handler = m_ipcServer.get(); // the module holds it for as long as the port serves
    m_mainPort->start([handler](uint64_t context, QHL2::Message& request) {
        return handler->dispatchRequest(context, request, "IPC");
    });
    return true;
}

std::shared_ptr<QHL2::SERVER::USBDeviceManager> HardwareService1AppModule::serviceDevices() const {
    return m_deviceManager;
}

void HardwareService1AppModule::release() {
    if (auto port = std::move(m_mainPort)) {
        port.reset();
    }
    if (auto server = std::move(m_ipcServer)) {
        server.reset();
    }
    if (auto manager = std::move(m_deviceManager)) {
        manager.reset();
    }
    GP::shutdownRegistry();
    GP::shutdownGP();
}

void HardwareService1AppModule::shutdown(bool) {
    release();
}

std::string HardwareService1AppModule::moduleFilePath() {
    return GP::moduleHandle().path.string();
}

std::string HardwareService1AppModule::moduleName() {
    return GP::moduleHandle().path.stem().string();
}

} // namespace OV::VAR1
