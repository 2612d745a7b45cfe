#include "OV/HWS2/HWS2PlenaraAppModule.h"

#include "OV/DeviceIds.h"
#include "OV/GP/Check.h"
#include "OV/GP/Init.h"
#include "OV/GP/ModuleHandle.h"
#include "OV/GP/Registry.h"
#include "OV/HWS2/AgentIdentity.h"
#include "OV/HWS2/PlenaraDeviceManager.h"
#include "OV/QHL2/Connection.h"
#include "OV/QHL2/IPCPort.h"
#include "OV/QHL2/SERVER/IPCServer.h"
#include "OV/QHL2/SERVER/ServerTrace.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/dawcontrol/ServiceThread.h"
#include "OV/dawcontrol/accessibility/SpeechService.h"
#include "OV/dawcontrol/hw/brakka/mk3/BrakkaMK3.h"
#include "OV/dawcontrol/hw/gui/DisplayResources.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1/DirixS_MK1.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk1_AM/DirixAM_MK1.h"
#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"

namespace OV::HWS2 {

namespace {

using QHL2::SERVER::IPCServer;

// The style sheets, fonts and pictures of the keyboards' displays, registered before the service entry runs.
const bool kDisplayResourcesRegistered = (dawcontrol::hw::gui::registerDisplayResources(), true);

} // namespace

HWS2PlenaraAppModule::HWS2PlenaraAppModule() = default;

HWS2PlenaraAppModule::~HWS2PlenaraAppModule() {
    m_mainPort.reset();
    m_ipcServer.reset();
    m_deviceManager.reset();
}

bool HWS2PlenaraAppModule::init() {
    // Device changes reach the agent through its device backend, never through the base library's own listener.
    GP::setUseDeviceNotifications(false);
    GP::setGPLocale(nullptr);
    GP::Init_GP(kApplicationCode, kProgramName);
    GP::setRegistryRoot(kSettingsProduct);
    // The widget library draws the keyboards' display pages; no window is ever opened.
    QWL::Init_QWL();

    const std::string& portName = QHL2::agentPortName();
    m_deviceManager = std::make_shared<PlenaraDeviceManager>();
    // The V-OZ2 keyboards get the agent's own controller with its displays, DAW servers and DAW port.
    m_deviceManager->setEntryCreator(DeviceIds::Product::kPlenaraDirixS49MK2,
                                     [](const QHL2::SERVER::USBDeviceManager::SupportedDeviceClass&) {
                                         return std::make_shared<dawcontrol::hw::plenara_dirix::mk2::DirixS_MK2>();
                                     });
    // The S-MK1 keyboards and the groove box MK3 get the agent's controllers with their DAW servers and LED layers.
    m_deviceManager->setEntryCreator(DeviceIds::Product::kPlenaraDirixS49MK1,
                                     [](const QHL2::SERVER::USBDeviceManager::SupportedDeviceClass&) {
                                         return std::make_shared<dawcontrol::hw::plenara_dirix::mk1::DirixS_MK1>();
                                     });
    m_deviceManager->setEntryCreator(DeviceIds::Product::kBrakkaMK3,
                                     [](const QHL2::SERVER::USBDeviceManager::SupportedDeviceClass&) {
                                         return std::make_shared<dawcontrol::hw::brakka::mk3::BrakkaMK3>();
                                     });
    // The A and M keyboards get the agent's controller with its mode clients, LED queue and template SysEx.
    m_deviceManager->setEntryCreator(
        DeviceIds::Product::kPlenaraDirixA25, [](const QHL2::SERVER::USBDeviceManager::SupportedDeviceClass&) {
            return std::make_shared<dawcontrol::hw::plenara_dirix::mk1_AM::DirixAM_MK1<2>>();
        });
    m_deviceManager->setEntryCreator(
        DeviceIds::Product::kPlenaraDirixM, [](const QHL2::SERVER::USBDeviceManager::SupportedDeviceClass&) {
            return std::make_shared<dawcontrol::hw::plenara_dirix::mk1_AM::DirixAM_MK1<3>>();
        });
    m_ipcServer = std::make_shared<IPCServer>(
        m_deviceManager, QHL2::SERVER::ServerModule{moduleName(), QHL2::SERVER::moduleVersionWord(kFileVersion)},
        PlenaraDeviceManager::familyTable());
    m_deviceManager->setIPCServer(m_ipcServer.get());
    // The process's speech thread, sending the texts to speak to this server's accessibility clients; the first
    // init of the process makes it, and it lives on past release.
    if (!m_speechService) {
        m_speechService = dawcontrol::accessibility::createSpeechService(m_ipcServer);
    }
    // A listening port: one request per pipe connection, as the clients' one-shot requests need; each handled on a
    // thread of its own, the version, name and ownership queries at once.
    m_mainPort = std::make_shared<QHL2::MessageReceivePort>(portName, true, 0);
    m_mainPort->setConcurrentRequests(QHL2::SERVER::kMainPortConcurrentRequests);
    m_mainPort->setQuickRequests(&IPCServer::isQuickRequest);
    m_ipcServer->setMainPortName(portName);
    m_ipcServer->initTracing();
    return true;
}

bool HWS2PlenaraAppModule::start() {
    OV_CHECK(m_deviceManager && m_ipcServer && m_mainPort);         // init ran
    static_cast<void>(m_deviceManager->registerSupportedDevices()); // a class that failed is simply not served
    // The service thread runs while the agent serves, so that keyboards coming and going share one thread.
    m_serviceThread = dawcontrol::ServiceThread::instance();
    if (!m_mainPort->open()) {
        serverTrace(QHL2::SERVER::kTraceWarning, "Server", "%s: %s\n", kNoPortText);
        m_deviceManager->shutdown();
        m_serviceThread.reset();
        return false;
    }
    IPCServer* const server = m_ipcServer.get(); // the module holds it for as long as the port serves
    return m_mainPort->start([server](uint64_t context, QHL2::Message& request) {
        return server->dispatchRequest(context, request, "IPC");
    });
}

std::shared_ptr<QHL2::SERVER::USBDeviceManager> HWS2PlenaraAppModule::serviceDevices() const {
    return m_deviceManager;
}

void HWS2PlenaraAppModule::release(bool) {
    m_mainPort.reset();
    m_serviceThread.reset();
    if (m_deviceManager) {
        m_deviceManager->setIPCServer(nullptr); // the server goes first
    }
    m_ipcServer.reset();
    m_deviceManager.reset();
    if (QWL::isWidgetLibraryInitialised())
        QWL::shutdownWidgetLibrary();
    GP::shutdownRegistry();
    GP::shutdownGP();
}

std::string HWS2PlenaraAppModule::moduleName() {
    return GP::moduleHandle().path.stem().string();
}

} // namespace OV::HWS2
