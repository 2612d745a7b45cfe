#include "models/GrooveBoxModels.h"

#include "OV/QHL2/MessageCodes.h"

#include "clients/PadControlImplementation.h"
#include "controllers/ControlCounts.h"
#include "devices/BrakkaRoveDevice.h"

namespace OV::QHL2::SERVER {

namespace {

const ModelEntry& row(const char* className) {
    return catalogueRow(className);
}

// The first groove box's encoders: steps per turn and the range of its wiper values.
constexpr uint32_t kEncoderSteps = 400;
constexpr int16_t kWiperHigh = 262;
constexpr int16_t kWiperLow = -14;

// Runs f under the input mutex that the event thread holds while it hands pad frames to the pad detector.
template <typename F> bool underInputLock(FX2EventInput* input, F&& f) {
    if (input == nullptr) {
        return f(); // no event input: no frame ever reaches the detector
    }
    return input->withInput([&](InputState&) { return f(); });
}

} // namespace

BrakkaMK1::BrakkaMK1()
    : ModelInterfaceImpl(row("BrakkaMK1"), row("BrakkaMK1")),
      m_padControl(std::make_unique<PadControlImplementation>(*this, kPadFrameRate)) {
    // The pad events' frames go to the pad detector, on the event thread under the input mutex.
    eventSink().setPadFrameHandler([this](std::span<const uint16_t, kPadFrameWords> frame, uint64_t stamp) {
        m_padControl->processPadData(frame, stamp);
    });
    for (uint8_t screen = 0; screen < 2; ++screen) {
        m_screens.display(screen).setDevice(&fx2Device(), screen);
    }
    setLED(Outputs::GreyScreens::kBacklightLED, uint8_t(m_screens.getBrightness(0)));
    loadValuesAtConstruction(m_padControl.get());
}

void BrakkaMK1::startDevice() {
    waitForDevice(std::chrono::seconds(2));
    m_screens.start(fx2Device().revision());
    ModelInterfaceImpl::startDevice();
    if (!isDevicePresent()) {
        m_screens.stop(); // the event subscription failed and closed the device
    }
}

void BrakkaMK1::resetInputState() {
    ModelInterfaceImpl::resetInputState();
    if (FX2EventInput* input = eventInput()) {
        input->withInput([this](InputState& state) {
            for (auto& erp : state.dualByteERPs()) {
                erp.setResolution(kEncoderSteps);
                erp.setWiperRange(kWiperHigh, kWiperLow);
            }
            m_padControl->resetPads(false);
        });
    } else {
        m_padControl->resetPads(false);
    }
}

void BrakkaMK1::stopDevice() {
    m_screens.stop();
    ModelInterfaceImpl::stopDevice();
}

bool BrakkaMK1::handleDisplayMessage(uint64_t clientId, Message& request) {
    if (request.code() != makeCode('d', 's', 'D')) {
        return ModelInterfaceImpl::handleDisplayMessage(clientId, request);
    }
    if (!Outputs::carriesScreenFrame(request)) {
        return false;
    }
    const bool drawn = m_screens.writeFrame(Outputs::screenFrameOf(request));
    request.setWord(16, drawn ? FourCC::True : 0);
    request.setReply(16, 4);
    return true;
}

void BrakkaMK1::refreshOutputs() {
    const uint8_t backlight = ledByte(Outputs::GreyScreens::kBacklightLED);
    for (uint32_t i = 0; i < ledCount(); ++i) {
        setLED(i, 0);
    }
    if (fx2Device().isOpened()) {
        flush(true);
        m_screens.refresh();
    }
    setLED(Outputs::GreyScreens::kBacklightLED, backlight);
}

BrakkaMK1::~BrakkaMK1() = default;

void BrakkaMK1::resetPadDetector() {
    m_padControl->requestDetectorReset();
}

// The pad settings share the pad detector with the event thread: they take the input mutex.
bool BrakkaMK1::getValueU(uint32_t valueId, uint32_t& value) {
    return underInputLock(eventInput(), [&] { return m_padControl->getProperty(valueId, value); }) ||
           ModelInterfaceImpl::getValueU(valueId, value);
}

bool BrakkaMK1::setValueU(uint32_t valueId, uint32_t value) {
    return underInputLock(eventInput(), [&] { return m_padControl->setProperty(valueId, value); }) ||
           ModelInterfaceImpl::setValueU(valueId, value);
}

bool BrakkaMK1::getValueF(uint32_t valueId, float& value) {
    return underInputLock(eventInput(), [&] { return m_padControl->getPropertyF(valueId, value); }) ||
           ModelInterfaceImpl::getValueF(valueId, value);
}

bool BrakkaMK1::setValueF(uint32_t valueId, float value) {
    return underInputLock(eventInput(), [&] { return m_padControl->setPropertyF(valueId, value); }) ||
           ModelInterfaceImpl::setValueF(valueId, value);
}

bool BrakkaMK1::focusClientType(uint32_t& type) const {
    if (focusControl().focusClient() == 0) {
        return false;
    }
    type = focusControl().focusProperties().type;
    return true;
}

BrakkaMK2::BrakkaMK2()
    : WithModelScreens(ScreenGeometry{256, 64, 1, 2}, row("BrakkaMK2"), toModelDescription(row("BrakkaMK2").counts),
                       row("BrakkaMK2").name) {}

BrakkaQuillMK1::BrakkaQuillMK1()
    : WithModelScreens(ScreenGeometry{128, 64, 0, 1}, row("BrakkaQuillMK1"),
                       toModelDescription(row("BrakkaQuillMK1").counts), row("BrakkaQuillMK1").name) {
    loadValuesAtConstruction();
}

BrakkaQuillMK2::BrakkaQuillMK2()
    : WithModelScreens(ScreenGeometry{128, 64, 0, 1}, row("BrakkaQuillMK2"),
                       toModelDescription(row("BrakkaQuillMK2").counts), row("BrakkaQuillMK2").name) {}

BrakkaStudio::BrakkaStudio()
    : WithModelScreens(ScreenGeometry{480, 272, 96, 2}, row("BrakkaStudio"),
                       toModelDescription(row("BrakkaStudio").counts), row("BrakkaStudio").name) {}

BrakkaRove::BrakkaRove()
    : ModelConstruction(row("BrakkaRove"), std::make_shared<QHL2::BrakkaRove::Device>(), row("BrakkaRove").name) {}

} // namespace OV::QHL2::SERVER
