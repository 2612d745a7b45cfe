#pragma once

// The instance models: one complete family model per unit of a family, with its own map handler, templates and
// device proxy. The family's master builds them on demand and holds them; an instance links back to its master
// (family-wide operations are forwarded to it) and carries the callback through which the master forgets it.
//
// Installing a proxy announces the editor to the hardware service (client mode and instance name) and binds the
// proxy to the map handler; attaching the map handler routes its notifications into the model's events.
//
// The operations' bodies are in MultiControllerModelsImpl.h, which only the sources that build a family include.

#include "OV/Editor/IModelWithControllerAndMap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>

namespace OV {

// The name under which the editor announces itself to the hardware service for every device it attaches.
inline constexpr std::string_view kEditorInstanceName = "Assignery";

template <class B, class C, class M> class IMultiControllerInstance : public B {
public:
    // The family class gets the unit (only the multi-unit families use it, for their map handler).
    explicit IMultiControllerInstance(uint32_t unit);

    // Called once by the master that built this instance; the callback runs the master's release of this instance.
    virtual void setMaster(IMultiControllerSupport* masterSupport, std::function<void()> release);

    // Stores the listener and gives the same one to the master: a family's events all reach the listener set last.
    void setEventListener(IAsynchronousEventListener* listener) override;

    // Adopts a proxy of the family (anything else leaves the model without one), announces the editor through it
    // when it is connected, and binds it to the map handler. A running detach of the previous proxy is waited for
    // first (bounded), and the handler hears the previous device go off before the new proxy's state. The model
    // mutex is held from the exchange on.
    void setController(std::unique_ptr<QHL2::Controller> proxy) override;
    // The proxy leaves the model as it does in setController: the map handler lets go of it first, so that neither
    // the handler nor its update thread uses it once it is destroyed.
    void releaseController() override;

    // Empties the current section's selection (no signal), loads the templates, routes the map handler's eight
    // notifications into this model's events and selects the family's default control.
    void attachMapHandler() override;

    IMultiControllerSupport* getMaster() override { return master; }
    // The family-wide operations are the master's; without a master they do nothing.
    void getFreeUnits(std::set<uint32_t>& units) override;
    // The master's registry, so that every unit's device-name menu offers the family's free units.
    UnitRegistry* getUnitRegistry() override { return master != nullptr ? master->getUnitRegistry() : nullptr; }
    void setManager(IControllerManager* manager) override;
    void releaseManager() override;

    // Empty until setMaster.
    std::function<void()> releaseCallback;
    // Null until setMaster, unchanged afterwards.
    IMultiControllerSupport* master = nullptr;

protected:
    // The family's links, then the proxy is released and a fresh unattached one installed through setController
    // (nothing is announced, the handler is attached as disconnected). False, and nothing else done, when the
    // family's links fail.
    bool initLinkedControlsWithFreshProxy();
    void clearCurrentSectionList();

private:
    // The proxy stored before sends the handler nothing more and the handler lets go of it, before it is released
    // (and destroyed, unless a running detach still holds it).
    static void retire(std::shared_ptr<C> previous, M& handler);
    // The client mode ("strt" in the manager's first five seconds, "inst" after) when a manager is set and the proxy
    // is connected; the instance name, which only a connected proxy sends.
    void announceEditor(C& proxy);
    // Each notification calls this model's notify operation through its virtual table; they only post events.
    void bindNotifications(M& handler);
};

// The instance model of the sixteen single-unit families.
template <class B, class C, class M> class ISingleControllerInstanceModel : public IMultiControllerInstance<B, C, M> {
public:
    using IMultiControllerInstance<B, C, M>::IMultiControllerInstance;

    bool initLinkedControls() override { return this->initLinkedControlsWithFreshProxy(); }

    // The master forgets this instance's device (and every waiting one), then the current section's selection is
    // emptied and the model shuts down (templates saved, proxy detached, links cleared).
    void shutdown() override;
};

} // namespace OV
