#include "models/ModelClients.h"

#include "OV/QHL2/SERVER/ControllerBase.h"
#include "clients/InstanceModeClient.h"
#include "clients/KeyboardMappingClient.h"
#include "clients/MappingClient.h"
#include "clients/ModelInServiceClients.h"
#include "clients/SleepModeClient.h"
#include "controllers/ControllerDeviceProxy.h"
#include "devices/ControllerDevice.h"
#include "focus/FocusControl.h"
#include "ipc/InternalConnection.h"
#include "maps/KeyboardDeviceLink.h"

#include <string_view>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kDirect = uint32_t(InternalConnection::DeliveryMode::Direct);
constexpr uint32_t kQueued = uint32_t(InternalConnection::DeliveryMode::Queued);

uint32_t deliveryOf(const ModelEntry& row, InServiceClient client) {
    return inServiceDelivery(row, client) == ClientDelivery::Queued ? kQueued : kDirect;
}

// The model's own mapping client: the first keyboard generation's, which configures the keyboard through its
// wrapped device; a mapping client without handler where there is no such device.
std::shared_ptr<MappingClient> makeOwnMappingClient(const std::shared_ptr<ControllerBase>& self) {
    if (auto* proxy = dynamic_cast<ControllerDeviceProxy*>(self.get()))
        if (std::shared_ptr<QHL2::ControllerDevice> device = proxy->wrappedDevice())
            return std::make_shared<KeyboardMK1::MappingClient>(
                self.get(), std::make_shared<KeyboardMK1::KeyboardDeviceLink>(std::move(device)));
    return std::make_shared<MappingClient>(nullptr);
}

} // namespace

InServiceLink::InServiceLink(ControllerBase& controller)
    : m_controller(controller),
      m_pages(std::make_unique<ControllerPageLink>(
          controller,
          ControllerPageLink::Hooks{[&controller] { return controller.focusControl().mode(); },
                                    [&controller](uint32_t mode, bool locked) { controller.applyMode(mode, locked); },
                                    [&controller] {
                                        if (auto* pads = dynamic_cast<PadDetectorOwner*>(&controller)) {
                                            pads->resetPadDetector();
                                        }
                                    }})) {}

InServiceLink::~InServiceLink() = default;

void InServiceLink::refreshOutputs() {
    m_controller.refreshOutputs();
}

bool InServiceLink::getValueU(uint32_t key, uint32_t& value) {
    return m_controller.getValueU(key, value);
}

std::unique_ptr<MapHandler> makeModelMapHandler(const ModelEntry& row, ControllerBase& controller) {
    return makeInServiceMapHandler(row, &controller, 0);
}

void InServiceLink::detachMapHandler() {
    if (const auto mapping = m_mappingClient.lock()) {
        mapping->detachController();
    }
}

void createModelClients(const ModelEntry& row, const std::shared_ptr<ControllerBase>& self, InServiceLink& link) {
    for (const InServiceClient client : row.clients) {
        switch (client) {
        case InServiceClient::Mapping:
        case InServiceClient::ModelMapping: {
            auto mapping = client == InServiceClient::Mapping
                               ? std::make_shared<MappingClient>(
                                     MappingClient::AtFirstNeed{},
                                     [&row, controller = self.get()] { return makeModelMapHandler(row, *controller); })
                               : makeOwnMappingClient(self);
            link.keepMappingClient(mapping);
            self->addInternalClient(self, mapping, deliveryOf(row, client));
            break;
        }
        case InServiceClient::InstanceMode: {
            // The link lives as long as its controller: the client holds it by the controller's own count.
            const std::shared_ptr<InServiceController> shared(self, &link);
            self->addInternalClient(self, makeModelInstanceClient(row, shared, link.pages()), deliveryOf(row, client));
            break;
        }
        case InServiceClient::SleepMode:
            self->addInternalClient(self, std::make_shared<SleepModeClient>(&link), kDirect);
            break;
        case InServiceClient::ModelSleep:
            self->addInternalClient(self, makeModelSleepClient(row, &link, link.pages()), kDirect);
            break;
        }
    }
    const uint32_t mode = row.modeApplied == kModeStart ? self->focusControl().startMode() : row.modeApplied;
    self->applyMode(mode, false);
}

} // namespace OV::QHL2::SERVER
