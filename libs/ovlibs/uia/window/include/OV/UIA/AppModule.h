#pragma once

// The application module: a windowed program is one global object derived from AppModule plus the runner. The
// runner opens the program's settings, sets the locale, lets the module initialise the program (which creates and
// registers the application), runs the application's message loop when that succeeded, and always lets the module
// shut the program down. The first module constructed is the process's module.

#include <cstdint>
#include <memory>
#include <string>

namespace OV::UIA {

class Application;
class IApplication;

class AppModule {
public:
    // Becomes the process's module when there is none yet.
    AppModule();
    // Ends and deletes an application that is still registered, as unregisterApplication does; stops being the
    // process's module.
    virtual ~AppModule();
    AppModule(const AppModule&) = delete;
    AppModule& operator=(const AppModule&) = delete;

    // The program's initialisation; answers the result of registerApplication.
    virtual bool init() = 0;
    // The program's shut-down: unregisterApplication first, then the rest in reverse order of init.
    virtual void shutdown(bool initOk) = 0;
    // Opens the program's product settings; the base has none (false).
    virtual bool setRegistryRoot();
    // The locale to use: empty without settings, else the setting "Locale" (user, then machine), empty when absent.
    virtual std::string readLocale(bool registryOpen);

    // Takes the application (leaving the pointer empty), sets its module and runs its init; when that fails, its
    // exit(false) at once. Answers what init answered; the application stays registered either way. With an
    // application already registered: false, and the given one stays with the caller.
    bool registerApplication(std::unique_ptr<IApplication>& application);
    // exit(initOk), setModule(null), then the application is deleted. Nothing without one.
    void unregisterApplication();

    IApplication* application() const { return m_application.get(); }
    bool initOk() const { return m_initOk; }
    void setInitOk(bool ok) { m_initOk = ok; }

private:
    bool m_initOk = false;
    std::unique_ptr<IApplication> m_application;
};

// The process's module, or null before any exists.
AppModule* applicationModule();
// The registered application as the application object; null without module or application.
Application* getApplication();

// The runner: startApplicationModule, runRegisteredApplication when it succeeded, shutdownApplicationModule always;
// a fault or an exception that nothing catches on the way reaches the crash filter. Answers 0.
int runApplicationModule();
bool startApplicationModule();
void runRegisteredApplication();
void shutdownApplicationModule();

// The kind of host the code runs in: 0 at start; 1 standalone, 2 VST, 3 VST3, 5 AU, 8 AAX.
uint32_t& hostKind();
void setHostKind(uint32_t kind);
// "Standalone", "VST", "VST3", "AU", "AAX", or "undefined" for any other kind.
const char* hostTypeName(uint32_t kind);

// Appends the file version of the running program (compiled in) to out; "?.??.???" and false without one.
bool readModuleFileVersion(std::string& out);

namespace DETAIL {
// Appends version, or "?.??.???" and false when it is empty.
bool appendFileVersion(std::string& out, const char* version);
} // namespace DETAIL

} // namespace OV::UIA
