#include "clients/InServiceMapHandlers.h"

#include "OV/QHL2/AudioDirixMaps.h"
#include "OV/QHL2/BrakkaHandlers.h"
#include "OV/QHL2/PedalBoardMaps.h"
#include "OV/QHL2/SpindraDirix.h"
#include "OV/QHL2/ZeffaMaps.h"

#include <functional>
#include <string_view>

namespace OV::QHL2::SERVER {

namespace {

using Controller = OV::QHL2::ControllerBase;
using Handler = std::unique_ptr<OV::QHL2::MapHandler>;

struct HandlerRow {
    const char* model;
    Handler (*make)(Controller* controller, uint32_t unit);
    bool takesUnit;
    ClientDelivery mapping;
    ClientDelivery instance;
};

template <class H> Handler plain(Controller* controller, uint32_t) {
    return std::make_unique<H>(controller);
}
template <class H> Handler withUnit(Controller* controller, uint32_t unit) {
    return std::make_unique<H>(controller, unit);
}
Handler rove(Controller* controller, uint32_t unit) {
    return std::make_unique<BrakkaRove::MapHandler>(controller, static_cast<uint8_t>(unit));
}
template <class H> Handler dirix(Controller* controller, uint32_t) {
    return std::make_unique<H>(controller, 0);
}

constexpr ClientDelivery D = ClientDelivery::Direct;
constexpr ClientDelivery Q = ClientDelivery::Queued;

// clang-format off
const HandlerRow kHandlerRows[] = {
    {"AudioDirix1", plain<AD1::MapHandler>, false, D, Q},
    {"TolvoControl3", plain<Chordane::MapHandler>, false, D, Q},
    {"Zeffa1Dirix", plain<ZEFFA::Zeffa1MapHandler>, false, D, Q},
    {"Zeffa2Dirix", plain<ZEFFA::Zeffa2MapHandler>, false, D, Q},
    {"BrakkaRove", rove, true, Q, Q},
    {"BrakkaMK1", plain<BrakkaMK1::MapHandler>, false, Q, Q},
    {"BrakkaMK2", plain<BrakkaMK2::MapHandler>, false, Q, Q},
    {"BrakkaQuillMK1", plain<BrakkaQuillMK1::MapHandler>, false, Q, Q},
    {"BrakkaQuillMK2", plain<BrakkaQuillMK2::MapHandler>, false, Q, Q},
    {"BrakkaStudio", plain<BrakkaStudio::MapHandler>, false, Q, Q},
    {"SpindraDirixD2", withUnit<Spindra::DirixD2::MapHandler>, true, Q, Q},
    {"SpindraDirixS5", dirix<Spindra::DirixS5::MapHandler>, false, Q, Q},
    {"SpindraDirixS8", dirix<Spindra::DirixS8::MapHandler>, false, Q, Q},
    {"SpindraDirixF1", withUnit<Spindra::DirixF1::MapHandler>, true, D, Q},
    {"SpindraDirixS2MK1", dirix<Spindra::DirixS2MK1::MapHandler>, false, D, Q},
    {"SpindraDirixS4MK1", dirix<Spindra::DirixS4MK1::MapHandler>, false, D, Q},
    {"SpindraDirixX1MK1", withUnit<Spindra::DirixX1MK1::MapHandler>, true, D, Q},
    {"SpindraDirixX1MK2", withUnit<Spindra::DirixX1MK2::MapHandler>, true, D, Q},
    {"SpindraDirixS2MK2", dirix<Spindra::DirixS2MK2::MapHandler>, false, Q, Q},
    {"SpindraDirixS4MK2", dirix<Spindra::DirixS4MK2::MapHandler>, false, Q, Q},
    {"SpindraDirixZ1", dirix<Spindra::DirixZ1::MapHandler>, false, D, Q},
    {"SpindraDirixZ2", dirix<Spindra::DirixZ2::MapHandler>, false, D, Q},
};
// clang-format on

const HandlerRow* findRow(const ModelEntry& model) {
    for (const HandlerRow& row : kHandlerRows)
        if (std::string_view(row.model) == model.className)
            return &row;
    return nullptr;
}

} // namespace

std::unique_ptr<OV::QHL2::MapHandler> makeInServiceMapHandler(const ModelEntry& model, Controller* controller,
                                                              uint32_t unit) {
    const HandlerRow* row = findRow(model);
    return row == nullptr ? nullptr : row->make(controller, unit);
}

bool mapHandlerTakesUnit(const ModelEntry& model) {
    const HandlerRow* row = findRow(model);
    return row != nullptr && row->takesUnit;
}

ClientDelivery inServiceDelivery(const ModelEntry& model, InServiceClient client) {
    const HandlerRow* row = findRow(model);
    switch (client) {
    case InServiceClient::Mapping:
        return row != nullptr ? row->mapping : ClientDelivery::Direct;
    case InServiceClient::InstanceMode:
        return ClientDelivery::Queued;
    default:
        return ClientDelivery::Direct; // sleep clients and the keyboard's own mapping client
    }
}

} // namespace OV::QHL2::SERVER
