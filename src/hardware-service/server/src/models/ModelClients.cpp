#include "models/ModelClients.h"

#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "clients/InstanceModeClient.h"
#include "clients/MappingClient.h"
#include "clients/SleepModeClient.h"
#include "ipc/InternalConnection.h"
#include "models/FocusControl.h"

#include <array>
#include <string_view>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kDirect = uint32_t(InternalConnection::DeliveryMode::Direct);
constexpr uint32_t kQueued = uint32_t(InternalConnection::DeliveryMode::Queued);

// The models whose mapping client gets its messages on its connection's own thread.
constexpr std::array<std::string_view, 11> kQueuedMapping = {
    "BrakkaRove",     "BrakkaMK1",      "BrakkaMK2",      "BrakkaQuillMK1",    "BrakkaQuillMK2",   "BrakkaStudio",
    "SpindraDirixD2", "SpindraDirixS5", "SpindraDirixS8", "SpindraDirixS2MK2", "SpindraDirixS4MK2"};

uint32_t mappingDelivery(const ModelEntry& row) {
    for (std::string_view name : kQueuedMapping) {
        if (name == row.className) {
            return kQueued;
        }
    }
    return kDirect;
}

} // namespace

void InServiceLink::refreshOutputs() {
    m_controller.refreshOutputs();
}

bool InServiceLink::getValueU(uint32_t key, uint32_t& value) {
    return m_controller.getValueU(key, value);
}

std::unique_ptr<MapHandler> makeModelMapHandler(const ModelEntry& row, ControllerBase& controller) {
    const std::string_view name = row.className;
    if (name == "BrakkaMK1") {
        return std::make_unique<BrakkaMK1::MapHandler>(&controller);
    }
    if (name == "BrakkaMK2") {
        return std::make_unique<BrakkaMK2::MapHandler>(&controller);
    }
    if (name == "BrakkaQuillMK1") {
        return std::make_unique<BrakkaQuillMK1::MapHandler>(&controller);
    }
    if (name == "BrakkaQuillMK2") {
        return std::make_unique<BrakkaQuillMK2::MapHandler>(&controller);
    }
    if (name == "BrakkaStudio") {
        return std::make_unique<BrakkaStudio::MapHandler>(&controller);
    }
    if (name == "BrakkaRove") {
        return std::make_unique<BrakkaRove::MapHandler>(&controller, uint8_t(0));
    }
    return nullptr;
}

void InServiceLink::detachMapHandler() {
    if (const auto mapping = mappingClient.lock(); mapping && mapping->mapHandler() != nullptr) {
        mapping->mapHandler()->setController(nullptr);
    }
}

void createModelClients(const ModelEntry& row, const std::shared_ptr<ControllerBase>& self, InServiceLink& link) {
    for (const InServiceClient client : row.clients) {
        switch (client) {
        case InServiceClient::Mapping:
        case InServiceClient::ModelMapping: {
            auto mapping = std::make_shared<MappingClient>(makeModelMapHandler(row, *self));
            link.mappingClient = mapping;
            self->addInternalClient(self, std::move(mapping), mappingDelivery(row));
        } break;
        case InServiceClient::InstanceMode:
            self->addInternalClient(self, std::make_shared<InstanceModeClient>(&link), kQueued);
            break;
        case InServiceClient::SleepMode:
        case InServiceClient::ModelSleep:
            self->addInternalClient(self, std::make_shared<SleepModeClient>(&link), kDirect);
            break;
        }
    }
    const uint32_t mode = row.modeApplied == kModeStart ? self->focusControl().startMode() : row.modeApplied;
    self->applyMode(mode, false);
}

} // namespace OV::QHL2::SERVER
