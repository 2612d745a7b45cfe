#include "models/OlderModels.h"

namespace OV::QHL2::SERVER {

AudioDirix1::AudioDirix1() : ModelInterfaceImpl(catalogueRow("AudioDirix1"), catalogueRow("AudioDirix1")) {}

Chordane::Controller::Controller(const char* className)
    : ModelInterfaceImpl(catalogueRow(className), catalogueRow(className)) {}

TolvoControl2::TolvoControl2() : Chordane::Controller("TolvoControl2") {}

TolvoControl3::TolvoControl3() : Chordane::Controller("TolvoControl3") {}

ZEFFA::Controller::Controller(const char* className)
    : ModelInterfaceImpl(catalogueRow(className), catalogueRow(className)) {}

void ZEFFA::Controller::startDevice() {
    waitForDevice(std::chrono::seconds(2));
    ModelInterfaceImpl::startDevice();
}

Zeffa1Dirix::Zeffa1Dirix() : ZEFFA::Controller("Zeffa1Dirix") {}

Zeffa2Dirix::Zeffa2Dirix() : ZEFFA::Controller("Zeffa2Dirix") {}

} // namespace OV::QHL2::SERVER
