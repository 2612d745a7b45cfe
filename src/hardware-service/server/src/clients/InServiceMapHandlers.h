#pragma once

// What each model's in-service clients run and how they are reached: the map handler of its mapping client (the
// family handler of the model, with the unit number where the family takes one) and whether each client gets its
// messages queued on its connection's own thread or directly on the sender's.

#include "catalogue/ModelCatalogue.h"

#include "OV/QHL2/MapHandler.h"

#include <cstdint>
#include <memory>

namespace OV::QHL2::SERVER {

enum class ClientDelivery { Direct, Queued };

// The map handler of the model's mapping client; none for a model without one (and for the first keyboard
// generation, whose own mapping client makes its handler).
std::unique_ptr<OV::QHL2::MapHandler> makeInServiceMapHandler(const ModelEntry& model,
                                                              OV::QHL2::ControllerBase* controller, uint32_t unit);
// Whether the model's handler is given the unit number.
bool mapHandlerTakesUnit(const ModelEntry& model);
// How a client of the model is delivered to.
ClientDelivery inServiceDelivery(const ModelEntry& model, InServiceClient client);

} // namespace OV::QHL2::SERVER
