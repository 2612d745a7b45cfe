#include "OV/dawcontrol/hw/HardwarePageManager.h"

#include "OV/QHL2/SERVER/ServerTrace.h"

#include <algorithm>

namespace OV::dawcontrol::hw {

IHardwarePageManager::~IHardwarePageManager() = default;

RunningPageCalls::Call::Call(RunningPageCalls& calls, const HardwarePage* page) : m_calls(calls), m_page(page) {
    if (m_page == nullptr)
        return;
    const std::lock_guard lock(m_calls.m_mutex);
    m_calls.m_running.emplace_back(m_page, std::this_thread::get_id());
}

RunningPageCalls::Call::~Call() {
    if (m_page == nullptr)
        return;
    {
        const std::lock_guard lock(m_calls.m_mutex);
        const auto found = std::find(m_calls.m_running.begin(), m_calls.m_running.end(),
                                     std::make_pair(m_page, std::this_thread::get_id()));
        if (found != m_calls.m_running.end())
            m_calls.m_running.erase(found);
    }
    m_calls.m_ended.notify_all();
}

void RunningPageCalls::waitForOtherThreads(const HardwarePage* page) {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(m_mutex);
    m_ended.wait(lock, [&] {
        return std::none_of(m_running.begin(), m_running.end(),
                            [&](const auto& running) { return running.first == page && running.second != self; });
    });
}

void logShowFailure(const char* detail) noexcept {
    serverTrace(QHL2::SERVER::kTraceWarning, "Dlnk", "%s: HardwarePageManager::showPageInViews(): %s\n", detail);
}

} // namespace OV::dawcontrol::hw
