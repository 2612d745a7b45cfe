#pragma once

// The application's dispatch object: the queue of work posted to the UI thread (shared, so that threads that post
// never outlive what they post to), the one-shot timers, and the sink of the window system's input.

#include "../Loop/UIThreadQueue.h"

#include "platform/window/WindowSystem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace OV::Platform {
class EventLoop;
enum class LoopEvent;
} // namespace OV::Platform

namespace OV::UIA {

class Application;

class ApplicationDispatchWindow final : public Platform::WindowInputSink {
public:
    explicit ApplicationDispatchWindow(Application& owner);
    // Stops every timer still armed and closes the queue.
    ~ApplicationDispatchWindow() override;

    Platform::EventLoop& loop() { return *m_loop; }
    const std::shared_ptr<UIThreadQueue>& queue() const { return m_queue; }

    uint64_t startTimer(int64_t delayMicroseconds, std::function<void()> work);
    void stopTimer(uint64_t id);
    void onTimer(uint64_t id);

    // Handles one event of the loop (everything but Quit).
    void handle(Platform::LoopEvent event);
    void onWindowInput(const Platform::WindowInput& input) override;

private:
    Application& m_owner;
    std::shared_ptr<Platform::EventLoop> m_loop;
    std::shared_ptr<UIThreadQueue> m_queue;
    std::mutex m_timerMutex;
    uint64_t m_nextTimerId = 0;
    std::map<uint64_t, std::function<void()>> m_timers;
    Platform::NativeWindow m_activeWindow = 0; // the application's window that has the focus
    bool m_applicationActive = false;
};

} // namespace OV::UIA
