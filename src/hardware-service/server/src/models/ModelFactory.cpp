#include "OV/QHL2/SERVER/ModelFactory.h"

#include "models/DJModels.h"
#include "models/GrooveBoxModels.h"
#include "models/KeyboardModels.h"
#include "models/OlderModels.h"

#include <array>
#include <utility>

namespace OV::QHL2::SERVER {

namespace {

using Maker = std::shared_ptr<ControllerBase> (*)();

template <class Model> std::shared_ptr<ControllerBase> make() {
    return std::make_shared<Model>();
}

constexpr std::array<std::pair<std::string_view, Maker>, 28> kModels = {{
    {"AudioDirix1", &make<AudioDirix1>},
    {"TolvoControl2", &make<TolvoControl2>},
    {"TolvoControl3", &make<TolvoControl3>},
    {"Zeffa1Dirix", &make<Zeffa1Dirix>},
    {"Zeffa2Dirix", &make<Zeffa2Dirix>},
    {"BrakkaMK1", &make<BrakkaMK1>},
    {"BrakkaMK2", &make<BrakkaMK2>},
    {"BrakkaQuillMK1", &make<BrakkaQuillMK1>},
    {"BrakkaQuillMK2", &make<BrakkaQuillMK2>},
    {"BrakkaStudio", &make<BrakkaStudio>},
    {"BrakkaRove", &make<BrakkaRove>},
    {"PlenaraDirixMK1", &make<PlenaraDirixMK1>},
    {"SpindraDirixD2", &make<SpindraDirixD2>},
    {"SpindraDirixF1", &make<SpindraDirixF1>},
    {"SpindraDirixS2MK1", &make<SpindraDirixS2MK1>},
    {"SpindraDirixS2MK2", &make<SpindraDirixS2MK2>},
    {"SpindraDirixS2MK3", &make<SpindraDirixS2MK3>},
    {"SpindraDirixS3", &make<SpindraDirixS3>},
    {"SpindraDirixS4MK1", &make<SpindraDirixS4MK1>},
    {"SpindraDirixS4MK2", &make<SpindraDirixS4MK2>},
    {"SpindraDirixS4MK3", &make<SpindraDirixS4MK3>},
    {"SpindraDirixS5", &make<SpindraDirixS5>},
    {"SpindraDirixS8", &make<SpindraDirixS8>},
    {"SpindraDirixX1MK1", &make<SpindraDirixX1MK1>},
    {"SpindraDirixX1MK2", &make<SpindraDirixX1MK2>},
    {"SpindraDirixX1MK3", &make<SpindraDirixX1MK3>},
    {"SpindraDirixZ1", &make<SpindraDirixZ1>},
    {"SpindraDirixZ2", &make<SpindraDirixZ2>},
}};

} // namespace

std::shared_ptr<ControllerBase> makeModelController(std::string_view className) {
    for (const auto& [name, maker] : kModels) {
        if (name == className) {
            return maker();
        }
    }
    return nullptr;
}

} // namespace OV::QHL2::SERVER
