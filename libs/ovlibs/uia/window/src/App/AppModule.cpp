#include "OV/UIA/AppModule.h"

#include "OV/GP/CrashHandler.h"
#include "OV/GP/Init.h"
#include "OV/GP/Registry.h"
#include "OV/UIA/Application.h"
#include "OV/UIA/IApplication.h"

#include <cstdlib>
#include <exception>

#ifndef OV_FILE_VERSION
#define OV_FILE_VERSION ""
#endif

namespace OV::UIA {

namespace {

AppModule* g_module = nullptr;
uint32_t g_hostKind = 0;

// Hands a fault that nothing caught to the crash filter before the process ends.
[[noreturn]] void terminateThroughCrashFilter() {
    GP::crashFilter(nullptr);
    std::abort();
}

class TerminateHandlerScope {
public:
    TerminateHandlerScope() : m_previous(std::set_terminate(&terminateThroughCrashFilter)) {}
    ~TerminateHandlerScope() { std::set_terminate(m_previous); }
    TerminateHandlerScope(const TerminateHandlerScope&) = delete;
    TerminateHandlerScope& operator=(const TerminateHandlerScope&) = delete;

private:
    std::terminate_handler m_previous;
};

} // namespace

AppModule::AppModule() {
    if (g_module == nullptr) {
        g_module = this;
    }
}

AppModule::~AppModule() {
    unregisterApplication();
    // A module that is gone must not stay reachable.
    if (g_module == this) {
        g_module = nullptr;
    }
}

bool AppModule::setRegistryRoot() {
    return false;
}

std::string AppModule::readLocale(bool registryOpen) {
    std::string locale;
    if (registryOpen) {
        GP::registryGetString("Locale", "", locale, GP::kRegistryScopeUserThenMachine);
    }
    return locale;
}

bool AppModule::registerApplication(std::unique_ptr<IApplication>& application) {
    if (m_application || !application) {
        return false;
    }
    m_application = std::move(application);
    m_application->setModule(this);
    const bool ok = m_application->init();
    if (!ok) {
        m_application->exit(false);
    }
    return ok;
}

void AppModule::unregisterApplication() {
    if (!m_application) {
        return;
    }
    m_application->exit(m_initOk);
    m_application->setModule(nullptr);
    m_application.reset();
}

AppModule* applicationModule() {
    return g_module;
}

Application* getApplication() {
    if (g_module == nullptr) {
        return nullptr;
    }
    return dynamic_cast<Application*>(g_module->application());
}

bool startApplicationModule() {
    AppModule* module = g_module;
    if (module == nullptr) {
        return false;
    }
    const bool registryOpen = module->setRegistryRoot();
    const std::string locale = module->readLocale(registryOpen);
    GP::setGPLocale(locale.c_str());
    const bool ok = module->init();
    module->setInitOk(ok);
    return ok;
}

void runRegisteredApplication() {
    if (g_module != nullptr && g_module->application() != nullptr) {
        g_module->application()->run();
    }
}

void shutdownApplicationModule() {
    if (g_module != nullptr) {
        g_module->shutdown(g_module->initOk());
    }
}

int runApplicationModule() {
    TerminateHandlerScope guard;
    if (startApplicationModule()) {
        runRegisteredApplication();
    }
    shutdownApplicationModule();
    return 0;
}

uint32_t& hostKind() {
    return g_hostKind;
}

void setHostKind(uint32_t kind) {
    g_hostKind = kind;
}

const char* hostTypeName(uint32_t kind) {
    switch (kind) {
    case 1:
        return "Standalone";
    case 2:
        return "VST";
    case 3:
        return "VST3";
    case 5:
        return "AU";
    case 8:
        return "AAX";
    default:
        return "undefined";
    }
}

bool DETAIL::appendFileVersion(std::string& out, const char* version) {
    if (version == nullptr || version[0] == '\0') {
        out += "?.??.???";
        return false;
    }
    out += version;
    return true;
}

bool readModuleFileVersion(std::string& out) {
    return DETAIL::appendFileVersion(out, OV_FILE_VERSION);
}

} // namespace OV::UIA
