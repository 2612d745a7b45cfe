#pragma once

// The in-service clients a model creates when it is bound, after its catalogue row: the mapping client with the
// model's map handler where one exists, the instance-selection client and the sleep client, each on its own
// internal connection; then the model's mode is applied.

#include "OV/QHL2/SERVER/catalogue/ModelCatalogue.h"
#include "OV/QHL2/SERVER/clients/ControllerServices.h"

#include <memory>

namespace OV::QHL2 {
class MapHandler;
}

namespace OV::QHL2::SERVER {

class MappingClient;

class ControllerBase;
class ControllerPageLink;
class MappingClient;

// What the in-service clients reach of their controller; the instance pages and sleep screens reach it through
// its page link.
class InServiceLink : public InServiceController {
public:
    explicit InServiceLink(ControllerBase& controller);
    ~InServiceLink() override;
    void refreshOutputs() override;
    bool getValueU(uint32_t key, uint32_t& value) override;
    ControllerPageLink& pages() { return *m_pages; }
    // The model's mapping client, kept for the model's other operations (the keyboard's configuration requests,
    // the unit number); none once the client is gone.
    std::shared_ptr<MappingClient> mappingClient() const { return m_mappingClient.lock(); }
    void keepMappingClient(const std::shared_ptr<MappingClient>& client) { m_mappingClient = client; }

    // The map handler of the mapping client lets go of the controller before the controller goes (the client's
    // delivery thread may still hand it a message).
    void detachMapHandler();

private:
    ControllerBase& m_controller;
    std::unique_ptr<ControllerPageLink> m_pages;
    std::weak_ptr<MappingClient> m_mappingClient;
};

// The map handler of the model's mapping client, or null where the model has none yet.
std::unique_ptr<MapHandler> makeModelMapHandler(const ModelEntry& row, ControllerBase& controller);

// Creates and registers the row's clients in order, then applies the row's mode (the start mode where the row
// says so).
void createModelClients(const ModelEntry& row, const std::shared_ptr<ControllerBase>& self, InServiceLink& link);

} // namespace OV::QHL2::SERVER
