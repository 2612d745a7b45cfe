#pragma once

// The family template: a model bound to its family's device proxy class C and map-handler class M, with N device
// sections. It owns the map handler by value and the current device proxy by shared ownership; the model mutex
// guards the proxy member alone and is never held while the proxy is called.

#include "OV/Editor/Model.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/Models/ModelController.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace OV {

template <class ModelBase, class C, class M, uint32_t N> class IModelWithControllerAndMap : public ModelBase {
    static_assert(std::is_base_of_v<Model, ModelBase>);
    static_assert(std::is_base_of_v<QHL2::ModelController, C>);
    static_assert(std::is_base_of_v<QHL2::MapHandler, M>);

public:
    using ControllerType = C;
    using MapHandlerType = M;
    static constexpr uint32_t kSectionCount = N;

    // The map handler gets no proxy and the family's argument (the unit of the custom families), when it takes one.
    IModelWithControllerAndMap(uint32_t familyIndex, uint32_t mapHandlerArgument)
        : ModelBase(familyIndex), m_mapHandler(makeMapHandler(mapHandlerArgument)), m_controller(std::make_shared<C>()),
          m_productId(m_controller->modelProfile().productId) {
        this->setSectionCount(N);
    }

    // Detaches a connected proxy on this thread (or waits for and joins a detach that runs), takes the map handler
    // from the proxy's receive path (waiting for a message being dispatched to it), then stops the map handler's
    // threads and takes the proxy from the handler, and only then lets the proxy go: whoever destroys the model (its
    // owner or another thread, shut down first or not), no handler thread draws to a freed proxy, and no message of
    // the device reaches a freed handler, even when someone else still holds the proxy.
    ~IModelWithControllerAndMap() override {
        this->detachController(true);
        this->finishDetach();
        if (const auto proxy = getControllerShared(); proxy != nullptr)
            proxy->setCallback(nullptr);
        m_mapHandler.stopThreads();
        m_mapHandler.setController(nullptr);
        m_controller.reset();
    }

    M& getMapHandler() override { return m_mapHandler; }
    const M& getMapHandler() const override { return m_mapHandler; }

    C* getController() override {
        std::lock_guard lock(m_modelMutex);
        return m_controller.get();
    }
    const C* getController() const override {
        std::lock_guard lock(m_modelMutex);
        return m_controller.get();
    }
    std::shared_ptr<QHL2::Controller> getControllerShared() const override {
        std::lock_guard lock(m_modelMutex);
        return m_controller;
    }
    void setController(std::unique_ptr<QHL2::Controller> controller) override {
        std::shared_ptr<C> adopted;
        if (auto* ofFamily = dynamic_cast<C*>(controller.get())) {
            controller.release();
            adopted.reset(ofFamily);
        }
        std::shared_ptr<C> previous;
        {
            std::lock_guard lock(m_modelMutex);
            previous = std::exchange(m_controller, std::move(adopted));
        }
        // The previous proxy (and one of another family) is destroyed here, outside the mutex.
    }
    void releaseController() override {
        std::shared_ptr<C> released;
        std::lock_guard lock(m_modelMutex);
        released = std::move(m_controller);
    }

    uint16_t getProductId() const override { return m_productId; }

protected:
    // The model mutex, for the instance models' proxy installation, which holds it for its whole sequence. While it
    // is held, none of the proxy operations above may be called on this model.
    std::mutex& modelMutex() const { return m_modelMutex; }
    // Replaces the proxy member and answers the one stored before; the caller holds modelMutex().
    std::shared_ptr<C> exchangeControllerLocked(std::shared_ptr<C> controller) {
        return std::exchange(m_controller, std::move(controller));
    }

private:
    static M makeMapHandler(uint32_t argument) {
        if constexpr (std::is_constructible_v<M, QHL2::ControllerBase*, uint32_t>)
            return M(nullptr, argument);
        else
            return M(nullptr);
    }

    mutable std::mutex m_modelMutex;
    M m_mapHandler;
    std::shared_ptr<C> m_controller;
    const uint16_t m_productId;
};

} // namespace OV
