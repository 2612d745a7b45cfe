// Detaching the device proxy: once at a time, on the caller's thread or on the model's detach worker; and whether the
// proxy can be talked to.

#include "OV/Editor/Model.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/MapHandler.h"
#include "platform/threads/TaskThread.h"

#include <system_error>
#include <thread>

namespace OV {

void Model::detachControllerBody(const std::shared_ptr<QHL2::Controller>& proxy, QHL2::MapHandler& handler) {
    if (proxy != nullptr)
        proxy->detach();
    handler.setDetaching(false);
    {
        std::lock_guard lock(m_detachMutex);
        m_detaching.store(false);
    }
    m_detachEnded.notify_all();
}

void Model::detachController(bool synchronous) {
    QHL2::MapHandler& handler = getMapHandler();
    // The proxy is held from here on, so that another thread replacing it cannot free it under this call, and so
    // that the detach never asks the model for it, which may be in its destructor by then.
    std::shared_ptr<QHL2::Controller> proxy = getControllerShared();
    const bool mayDetach = !m_detaching.load() && proxy != nullptr && proxy->isConnected();
    if (!mayDetach || m_detaching.exchange(true)) {
        if (synchronous)
            waitForDetach();
        return;
    }
    handler.setDetaching(true);
    if (synchronous) {
        detachControllerBody(proxy, handler);
        return;
    }
    try {
        std::lock_guard lock(m_detachWorkerMutex);
        if (m_detachWorker == nullptr)
            m_detachWorker = std::make_unique<Platform::TaskThread>("OvModelDetach");
        m_detachWorker->post([proxy, &handler, this] { detachControllerBody(proxy, handler); });
    } catch (const std::system_error&) {
        // No thread: the detach runs here, so that the detaching flag never stays set.
        detachControllerBody(proxy, handler);
        return;
    }
    // The caller's pause after it handed the detach over: a fixed time, not a wait for the detach.
    std::this_thread::sleep_for(kAsynchronousDetachPause);
}

void Model::waitForDetach() {
    std::unique_lock lock(m_detachMutex);
    m_detachEnded.wait_for(lock, kDetachWaitLimit, [this] { return !m_detaching.load(); });
}

void Model::finishDetach() {
    waitForDetach();
    std::unique_ptr<Platform::TaskThread> worker;
    {
        std::lock_guard lock(m_detachWorkerMutex);
        worker = std::move(m_detachWorker);
    }
    // Runs a detach still queued or running to its end and joins the worker; a later asynchronous detach starts a
    // new one.
    worker.reset();
}

bool hasConnectedController(IModel& model) {
    if (model.getMapHandler().isDetaching())
        return false;
    // Held for the question, so that a proxy replaced meanwhile on another thread is not freed under it.
    const std::shared_ptr<QHL2::Controller> proxy = model.getControllerShared();
    return proxy != nullptr && proxy->isConnected();
}

} // namespace OV
