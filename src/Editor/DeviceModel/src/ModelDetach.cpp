// Detaching the device proxy: once at a time, on the caller's thread or on a thread of its own that the model owns;
// and whether the proxy can be talked to.

#include "OV/Editor/Model.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/MapHandler.h"

#include <system_error>
#include <thread>

namespace OV {

void Model::detachControllerBody(const std::shared_ptr<QHL2::Controller>& proxy, QHL2::MapHandler& handler,
                                 std::atomic<bool>& detaching) {
    if (proxy != nullptr)
        proxy->detach();
    handler.setDetaching(false);
    detaching.store(false);
}

void Model::detachController(bool synchronous) {
    QHL2::MapHandler& handler = getMapHandler();
    // The proxy is held from here on, so that another thread replacing it cannot free it under this call, and so
    // that the detach thread never calls into the model, which may be going.
    std::shared_ptr<QHL2::Controller> proxy = getControllerShared();
    const bool mayDetach = !m_detaching.load() && proxy != nullptr && proxy->isConnected();
    if (!mayDetach || m_detaching.exchange(true)) {
        if (synchronous)
            waitForDetach();
        return;
    }
    handler.setDetaching(true);
    if (synchronous) {
        detachControllerBody(proxy, handler, m_detaching);
        return;
    }
    try {
        std::lock_guard lock(m_detachThreadMutex);
        m_detachThread.start("OvModelDetach",
                             [proxy, &handler, this] { detachControllerBody(proxy, handler, m_detaching); });
    } catch (const std::system_error&) {
        // No thread: the detach runs here, so that the detaching flag never stays set.
        detachControllerBody(proxy, handler, m_detaching);
        return;
    }
    std::this_thread::sleep_for(kAsynchronousDetachPause);
}

void Model::waitForDetach() const {
    for (int step = 0; step < kDetachWaitSteps && m_detaching.load(); ++step)
        std::this_thread::sleep_for(kDetachWaitStep);
}

void Model::finishDetach() {
    waitForDetach();
    Platform::OwnedThread thread;
    {
        std::lock_guard lock(m_detachThreadMutex);
        thread = std::move(m_detachThread);
    }
    thread.join();
}

bool hasConnectedController(IModel& model) {
    if (model.getMapHandler().isDetaching())
        return false;
    // Held for the question, so that a proxy replaced meanwhile on another thread is not freed under it.
    const std::shared_ptr<QHL2::Controller> proxy = model.getControllerShared();
    return proxy != nullptr && proxy->isConnected();
}

} // namespace OV
