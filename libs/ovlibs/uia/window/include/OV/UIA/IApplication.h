#pragma once

// The application as the module drives it (AppModule.h): calling order construction, setModule, init, run, exit
// with the module's initOk, setModule with null, destruction.

#include <cstdint>
#include <functional>

namespace OV::UIA {

class AppModule;

class IApplication {
public:
    virtual ~IApplication() = default;

    virtual void setModule(AppModule* module) = 0;
    // The message loop of the UI thread; answers 0 when it ends.
    virtual int32_t run() = 0;
    virtual bool init() = 0;
    // May come twice after a failed init.
    virtual void exit(bool initOk) = 0;
    virtual void requestQuit() = 0;
    // Any thread: the work runs on the UI thread, in posting order.
    virtual void postToUIThread(std::function<void()> work) = 0;
    virtual void setTickPeriod(int32_t milliseconds) = 0;
    virtual int32_t tickPeriod() const = 0;
    // UI thread: runs the work once, delay microseconds from now (at least 1 ms); answers the timer's id.
    virtual uint64_t startTimer(int64_t delayMicroseconds, std::function<void()> work) = 0;
    // Nothing when the timer fired already or never existed.
    virtual void stopTimer(uint64_t id) = 0;
};

} // namespace OV::UIA
