#pragma once

// The instance models: one complete family model per unit of a family, with its own map handler, templates and
// device proxy. The family's master builds them on demand and holds them; an instance links back to its master
// (family-wide operations are forwarded to it) and carries the callback through which the master forgets it.
//
// Installing a proxy announces the editor to the hardware service (client mode and instance name) and binds the
// proxy to the map handler; attaching the map handler routes its notifications into the model's events.

#include "OV/Editor/IControllerManager.h"
#include "OV/Editor/IModelWithControllerAndMap.h"
#include "OV/QHL2/MessageCodes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>

namespace OV {

// The name under which the editor announces itself to the hardware service for every device it attaches.
inline constexpr std::string_view kEditorInstanceName = "Assignery";

template <class B, class C, class M> class IMultiControllerInstance : public B {
public:
    // The family class gets the unit (only the multi-unit families use it, for their map handler).
    explicit IMultiControllerInstance(uint32_t unit) : B(unit) { this->setUnitIndex(unit); }

    // Called once by the master that built this instance; the callback runs the master's release of this instance.
    virtual void setMaster(IMultiControllerSupport* masterSupport, std::function<void()> release) {
        master = masterSupport;
        releaseCallback = std::move(release);
    }

    // Stores the listener and gives the same one to the master: a family's events all reach the listener set last.
    void setEventListener(IAsynchronousEventListener* listener) override {
        B::setEventListener(listener);
        if (auto* masterModel = dynamic_cast<IAsynchronousEventNotifier*>(master))
            masterModel->setEventListener(listener);
    }

    // Adopts a proxy of the family (anything else leaves the model without one), announces the editor through it
    // when it is connected, and binds it to the map handler. The model mutex is held throughout.
    void setController(std::unique_ptr<QHL2::Controller> proxy) override {
        M& handler = this->getMapHandler();
        std::lock_guard lock(this->modelMutex());
        retire(this->exchangeControllerLocked(nullptr), handler);
        std::shared_ptr<C> adopted;
        if (auto* ofFamily = dynamic_cast<C*>(proxy.get())) {
            proxy.release();
            adopted.reset(ofFamily);
        }
        if (adopted == nullptr)
            return;
        this->exchangeControllerLocked(adopted);
        announceEditor(*adopted);
        adopted->setCallback(&handler);
        handler.attachController(adopted.get(), adopted->isConnected());
    }

    // Empties the current section's selection (no signal), loads the templates, routes the map handler's eight
    // notifications into this model's events and selects the family's default control.
    void attachMapHandler() override {
        M& handler = this->getMapHandler();
        clearCurrentSectionList();
        handler.loadTemplates();
        bindNotifications(handler);
        this->selectDefaultControl();
    }

    IMultiControllerSupport* getMaster() override { return master; }
    // The family-wide operations are the master's; without a master they do nothing.
    void collectFreeUnits(std::set<uint32_t>& units) override {
        if (master != nullptr)
            master->collectFreeUnits(units);
    }
    void setManager(IControllerManager* manager) override {
        if (master != nullptr)
            master->setManager(manager);
    }
    void releaseManager() override {
        if (master != nullptr)
            master->releaseManager();
    }

    // Empty until setMaster.
    std::function<void()> releaseCallback;
    // Null until setMaster, unchanged afterwards.
    IMultiControllerSupport* master = nullptr;

protected:
    // The family's links, then the proxy is released and a fresh unattached one installed through setController
    // (nothing is announced, the handler is attached as disconnected). False, and nothing else done, when the
    // family's links fail.
    bool initLinkedControlsWithFreshProxy() {
        if (!B::initLinkedControls())
            return false;
        // setController releases the proxy held before as releaseController would, and lets the handler go of it.
        this->setController(std::make_unique<C>());
        return true;
    }

    void clearCurrentSectionList() {
        const uint32_t section = this->getMapHandler().getCurrentSection();
        if (section < this->currentSelection.size())
            this->currentSelection[section].clear();
    }

private:
    // The proxy stored before sends the handler nothing more and the handler lets go of it, before it is released
    // (and destroyed, unless a running detach still holds it).
    static void retire(std::shared_ptr<C> previous, M& handler) {
        if (previous == nullptr)
            return;
        previous->setCallback(nullptr);
        if (handler.getController() == previous.get())
            handler.setController(nullptr);
    }

    // The client mode ("strt" in the manager's first five seconds, "inst" after) when a manager is set and the proxy
    // is connected; the instance name, which only a connected proxy sends.
    void announceEditor(C& proxy) {
        IControllerManager* manager = master != nullptr ? master->getManager() : nullptr;
        if (manager != nullptr && proxy.isConnected())
            proxy.setClientMode(manager->isWithinStartupWindow() ? QHL2::FourCC::Start : QHL2::FourCC::Installed);
        proxy.setInstanceName(kEditorInstanceName);
    }

    // Each notification calls this model's notify operation through its virtual table; they only post events.
    void bindNotifications(M& handler) {
        handler.setDeviceChangedCallback([this](bool on) { this->notifyDeviceChange(on); });
        handler.setFocusChangedCallback([this](bool on) { this->notifyFocusChange(on); });
        handler.setPageChangedCallback(
            [this](uint32_t pageSet, bool notify) { this->notifyPageChange(pageSet, notify); });
        handler.setControlTouchedCallback(
            [this](uint32_t controlId, bool, bool) { this->notifyControlTouched(controlId); });
        handler.setMidiActivityCallback([this](uint8_t in, uint8_t out) { this->notifyMidiActivity(in, out); });
        handler.setTemplateChangedCallback([this](bool notify) { this->notifyTemplateChange(notify); });
        handler.setPropertyChangedCallback(
            [this](const QHL2::TemplateProperty& property) { this->notifyPropertyChange(property); });
        handler.setAnyTouchChangedCallback([this](bool touched) { this->notifyAnyCapacitiveTouchChange(touched); });
    }
};

// The instance model of the sixteen single-unit families.
template <class B, class C, class M> class ISingleControllerInstanceModel : public IMultiControllerInstance<B, C, M> {
public:
    using IMultiControllerInstance<B, C, M>::IMultiControllerInstance;

    bool initLinkedControls() override { return this->initLinkedControlsWithFreshProxy(); }

    // The master forgets this instance's device (and every waiting one), then the current section's selection is
    // emptied and the model shuts down (templates saved, proxy detached, links cleared).
    void shutdown() override {
        if (this->releaseCallback)
            this->releaseCallback();
        this->clearCurrentSectionList();
        Model::shutdown();
    }
};

} // namespace OV
