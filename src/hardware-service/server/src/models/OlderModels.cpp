#include "models/OlderModels.h"

#include "OV/QHL2/MessageCodes.h"

#include <array>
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
    : ModelInterfaceImpl(catalogueRow(className), catalogueRow(className)) {
    m_screen.display().setDevice(&fx2Device());
    replaceLEDWriter(std::make_unique<Outputs::ZeffaLEDs>([this] { return m_screen.backlight(); }));
    loadValuesAtConstruction();
}

void ZEFFA::Controller::startDevice() {
    waitForDevice(std::chrono::seconds(2));
    ModelInterfaceImpl::startDevice();
    if (!isDevicePresent()) {
        return;
    }
    flush(true);
    m_screen.start();
}

void ZEFFA::Controller::stopDevice() {
    m_screen.stop();
    ModelInterfaceImpl::stopDevice();
}

bool ZEFFA::Controller::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != makeCode('d', 's', 'D')) {
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    }
    const bool drawn = m_screen.writeFrame(Outputs::screenFrameOf(request));
    request.setWord(16, drawn ? FourCC::True : 0);
    request.setReply(16, 4);
    return true;
}

void ZEFFA::Controller::refreshOutputs() {
    for (uint32_t i = 0; i < ledCount(); ++i) {
        setLED(i, 0);
    }
    if (fx2Device().isOpened()) {
        const std::array<uint8_t, Outputs::ZeffaLEDs::kLEDCount> zeros{};
        fx2Device().vendorCommand(zeros.data(), zeros.size());
        m_screen.refresh();
    }
}

Zeffa1Dirix::Zeffa1Dirix() : ZEFFA::Controller("Zeffa1Dirix") {}

Zeffa2Dirix::Zeffa2Dirix() : ZEFFA::Controller("Zeffa2Dirix") {}

} // namespace OV::QHL2::SERVER
