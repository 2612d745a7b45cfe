#include "clients/ZeffaInServiceClients.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"

namespace OV::QHL2::SERVER::ZEFFA {

namespace {

constexpr uint32_t kZeffaScreenWidth = 128;
constexpr uint32_t kZeffaScreenHeight = 64;
constexpr uint32_t kRowBlack = 0xff000000;
constexpr uint32_t kRowWhite = 0xffffffff;

} // namespace

// --- instance page ---

InstanceModeHandler::InstanceModeHandler(InstanceModeClient& client, InstancePageController& controller)
    : InstanceModeClient::UpdateThread(client), m_controller(controller) {}

InstanceModeHandler::~InstanceModeHandler() {
    setRunning(false);
}

void InstanceModeHandler::selectInstance(uint32_t controlId, bool pressed) {
    if (!pressed)
        return;
    switch (controlId & 0x0FFFFFFFu) {
    case 0:
    case 5:
    case 6:
        m_controller.applyMode(m_controller.deviceMode(), true);
        break;
    case 2:
        m_controller.applyMode(kModeMidi, true);
        break;
    case 3:
        InstanceModeClient::UpdateThread::selectInstance(controlId, pressed);
        break;
    case 9:
        scrollInstancesBySteps(1);
        requestRedraw();
        break;
    case 10:
        scrollInstancesBySteps(-1);
        requestRedraw();
        break;
    default:
        break;
    }
}

void InstanceModeHandler::drawPage(const DisplayList& list, std::span<const uint32_t>) {
    DisplayList shown = list;
    m_drawer.clear();
    m_drawer.drawTitlePair("ZEFFA INSTANCES", "MIDI");
    m_drawer.drawList(shown);
    m_drawer.sendScreen(m_controller.screen(), true);
}

// --- sleep screen ---

void drawRowPicture(UIA::Picture& picture, std::span<const std::string_view> rows) {
    const int32_t height = std::min<int32_t>(picture.height(), static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < height; ++y) {
        const std::string_view row = rows[static_cast<size_t>(y)];
        const int32_t width = std::min<int32_t>(picture.width(), static_cast<int32_t>(row.size()));
        uint32_t* line = picture.pixels() + static_cast<size_t>(y) * static_cast<size_t>(picture.width());
        for (int32_t x = 0; x < width; ++x)
            line[x] = row[static_cast<size_t>(x)] == 'B' ? kRowBlack : kRowWhite;
    }
}

SleepClient::SleepClient(InServiceController* controller, SleepController& outputs)
    : SleepModeClient(controller), m_outputs(outputs) {
    m_picture.setSize(kZeffaScreenWidth, kZeffaScreenHeight, true);
    m_picture.fill(kRowBlack);
}

SleepClient::~SleepClient() = default;

void SleepClient::activate() {
    if (!isDevicePresent())
        return;
    if (Interfaces::LEDs* leds = m_outputs.leds()) {
        leds->clearAll();
        const uint32_t stored = m_outputs.storedBacklight();
        m_outputs.setStoredBacklight(kSleepBacklight);
        leds->flush(true);
        m_outputs.setStoredBacklight(stored);
    }
    m_picture.fill(kRowBlack);
    drawRowPicture(m_picture, zeffaSleepPicture());
    if (Interfaces::LCDDisplay* screen = m_outputs.screen())
        screen->sendPicture(0, m_picture, 0, nullptr);
}

} // namespace OV::QHL2::SERVER::ZEFFA
