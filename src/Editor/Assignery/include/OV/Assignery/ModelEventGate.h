#pragma once

// The gate between the models' connected and focused signals, which any thread emits, and a refresh that must run
// on the UI thread: an event of the model shown raises an atomic flag and, when the flag was down, hands the arming
// of a timer to the UI thread; the timer takes the flag and refreshes once for every event that came before it.
//
// Threads: onEvent from any thread; show and take on the UI thread. The poster and the arming are set before the
// gate is connected to any signal and never change afterwards.

#include <atomic>
#include <functional>
#include <utility>

namespace OV {

template <class ModelType> class ModelEventGate {
public:
    using Work = std::function<void()>;
    using Poster = std::function<void(Work)>;

    ModelEventGate(Poster poster, Work arm) : m_poster(std::move(poster)), m_arm(std::move(arm)) {}

    // The model whose events count; null for none.
    void show(ModelType* model) { m_shown.store(model, std::memory_order_release); }
    ModelType* shown() const { return m_shown.load(std::memory_order_acquire); }

    // Any thread: an event of the model.
    void onEvent(ModelType* model) {
        if (model == nullptr || model != shown())
            return;
        if (m_pending.exchange(true, std::memory_order_acq_rel))
            return; // the arming posted for an earlier event refreshes for this one too
        if (m_poster)
            m_poster(m_arm);
    }

    // UI thread: whether an event came since the last take.
    bool take() { return m_pending.exchange(false, std::memory_order_acq_rel); }

private:
    const Poster m_poster;
    const Work m_arm;
    std::atomic<ModelType*> m_shown{nullptr};
    std::atomic<bool> m_pending{false};
};

} // namespace OV
