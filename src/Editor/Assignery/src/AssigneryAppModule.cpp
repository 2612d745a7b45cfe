/*
 * Starts and ends the editor process: init raises the base, window and widget layers in turn and
 * then registers the application, and shutdown takes it all down from the application back to the
 * base. What init learned, including whether an application that failed to register was a second
 * instance, stays in members from which exitStatus derives the process result.
 */
#include "OV/Assignery/AssigneryAppModule.h"

#include "AppInternals.h"

#include "OV/Assignery/AssigneryApp.h"
#include "OV/GP/Init.h"
#include "OV/GP/Registry.h"
#include "OV/QHL2/HWLog.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/UIA/WindowBase.h"

namespace OV {

AssigneryAppModule::AssigneryAppModule() = default;

AssigneryAppModule::~AssigneryAppModule() {
    // The application goes before the log that its shut-down may still write to.
    unregisterApplication();
    m_traceLog.reset();
}

bool AssigneryAppModule::setRegistryRoot() {
    return GP::setRegistryRoot(kProductName);
}

bool AssigneryAppModule::init() {
    m_initRan = true;
    GP::Init_GP(GP::fourCC('O', 'v', 'M', 'M'), kDisplayName);
    // The locale follows the user's language, whatever the setting "Locale" said.
    GP::setGPLocale(nullptr);
    m_traceLog = QHL2::EditorIPCLog::setUp();
    bool designer = false;
    GP::registryGetBool(kDesignerSetting, false, designer, GP::kRegistryScopeUser);
    UIA::initUIA();
    QWL::Init_QWL();
    QWL::setDesignMode(designer);

    auto editor = std::make_unique<AssigneryApp>();
    editor->setStopSignalWatch(m_stopSignalWatch);
    std::unique_ptr<UIA::IApplication> application = std::move(editor);
    const bool ok = registerApplication(application);
    if (!ok) {
        // The outer editor pointer is empty after the move, so the application that failed is
        // looked up again through application().
        const auto* editor = dynamic_cast<const AssigneryApp*>(this->application());
        m_secondInstance = editor != nullptr && editor->isSecondInstance();
    }
    return ok;
}

void AssigneryAppModule::shutdown(bool initOk) {
    (void)initOk; // the application's exit receives it through unregisterApplication
    unregisterApplication();
    QWL::shutdownWidgetLibrary();
    UIA::shutdownUIA();
    GP::shutdownRegistry();
    GP::shutdownGP();
}

int AssigneryAppModule::exitStatus() const {
    // Being a second instance is no error: after an init that failed, m_secondInstance true gives
    // 0 and false gives 1.
    if (!m_initRan || initOk() || m_secondInstance)
        return 0;
    return 1;
}

bool AssigneryAppModule::isTraceLogOpen() const {
    return m_traceLog != nullptr && m_traceLog->file() != nullptr;
}

} // namespace OV
