#include "models/OlderModels.h"

#include "OV/QHL2/MessageCodes.h"

#include <string_view>

namespace OV::QHL2::SERVER {

AudioDirix1::AudioDirix1() : ModelInterfaceImpl(catalogueRow("AudioDirix1"), catalogueRow("AudioDirix1")) {}

Chordane::Controller::Controller(const char* className)
    : ModelInterfaceImpl(catalogueRow(className), catalogueRow(className)) {
    const auto layout = std::string_view(className) == "TolvoControl2" ? Outputs::PedalBoardLEDs::Layout::Three
                                                                       : Outputs::PedalBoardLEDs::Layout::Four;
    replaceLEDWriter(std::make_unique<Outputs::PedalBoardLEDs>(layout, m_digits));
}

bool Chordane::Controller::handleDisplayMessage(uint64_t, Message& request) {
    if (request.code() != makeCode('d', 's', 'V')) {
        return false;
    }
    m_digits.setWord(request.word(20));
    markDirty();
    flush(true);
    return true;
}

void Chordane::Controller::refreshOutputs() {
    clearAll();
    m_digits.clearPositionsAfterFirst();
    flush(true);
}

TolvoControl2::TolvoControl2() : Chordane::Controller("TolvoControl2") {}

TolvoControl3::TolvoControl3() : Chordane::Controller("TolvoControl3") {}

ZEFFA::Controller::Controller(const char* className)
    : ModelInterfaceImpl(catalogueRow(className), catalogueRow(className)) {}

Zeffa1Dirix::Zeffa1Dirix() : ZEFFA::Controller("Zeffa1Dirix") {}

Zeffa2Dirix::Zeffa2Dirix() : ZEFFA::Controller("Zeffa2Dirix") {}

} // namespace OV::QHL2::SERVER
