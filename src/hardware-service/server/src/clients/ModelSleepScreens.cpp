#include "clients/ModelSleepScreens.h"

#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/PictureResources.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace OV::QHL2::SERVER {

namespace {

constexpr int32_t kSleepRows = 64;
constexpr uint32_t kSleepBlack = 0xff000000;
constexpr uint32_t kSleepWhite = 0xffffffff;

using P = SleepPictureSource;

constexpr P rows(int32_t width, bool right = false) {
    return P{P::Rows, width, 0, right};
}
constexpr P png(int32_t number) {
    return P{P::Png, 0, number, false};
}

// clang-format off
const SleepScreenLayout kSleepScreens[] = {
    {"Zeffa1Dirix", true, 0, 0, true, SleepBacklight::StoredForTheSend, 2, 0, {rows(128)}, WakeAction::Nothing},
    {"Zeffa2Dirix", true, 0, 0, true, SleepBacklight::StoredForTheSend, 2, 0, {rows(128)}, WakeAction::Nothing},
    {"BrakkaMK1", false, 0, 56, false, SleepBacklight::LedIndex, 6, 57, {rows(255), rows(255, true)},
     WakeAction::ResetPadsAndRestoreLed},
    {"BrakkaMK2", false, 0, 134, false, SleepBacklight::Displays, 5, 0, {rows(256), rows(256, true)},
     WakeAction::ResetPadsAndRestoreBacklight},
    {"BrakkaQuillMK1", false, 0, 59, false, SleepBacklight::Displays, 5, 0, {rows(128)},
     WakeAction::ResetPadsAndRestoreBacklight},
    {"BrakkaQuillMK2", false, 0, 77, false, SleepBacklight::Displays, 5, 0, {rows(128)},
     WakeAction::ResetPadsAndRestoreBacklight},
    {"BrakkaStudio", false, 0, 212, false, SleepBacklight::Displays, 20, 0, {png(13004), png(13005)},
     WakeAction::ResetPadsAndRestoreBacklight},
    {"SpindraDirixD2", false, 0, 121, false, SleepBacklight::Displays, 20, 0, {png(13017)}, WakeAction::RestoreBacklight},
    {"SpindraDirixS4MK3", false, 0, 179, false, SleepBacklight::Unchanged, 0, 0, {png(13050), png(13051)},
     WakeAction::Nothing},
    {"SpindraDirixS5", false, 0, 280, false, SleepBacklight::Displays, 20, 0, {png(13021), png(13022)},
     WakeAction::RestoreBacklight},
    {"SpindraDirixS8", false, 0, 308, false, SleepBacklight::Displays, 20, 0, {png(13014), png(13015)},
     WakeAction::RestoreBacklight},
};
// clang-format on

// The one-bit sleep picture: a frame and a crescent moon, mirrored on the right display.
std::vector<std::string> makeMoonRows(int32_t width, bool rightHalf) {
    std::vector<std::string> lines(kSleepRows, std::string(static_cast<size_t>(width), 'B'));
    for (int32_t y = 0; y < kSleepRows; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool frame = ((y == 2 || y == kSleepRows - 3) && x >= 2 && x < width - 2) ||
                               ((x == 2 || x == width - 3) && y >= 2 && y < kSleepRows - 2);
            const int32_t cx = rightHalf ? width / 3 : 2 * width / 3;
            const int32_t dx = x - cx;
            const int32_t dy = y - kSleepRows / 2;
            const int32_t sx = x - cx - (rightHalf ? -6 : 6);
            const bool crescent = dx * dx + dy * dy <= 18 * 18 && sx * sx + (dy + 4) * (dy + 4) > 16 * 16;
            if (frame || crescent)
                lines[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'A';
        }
    }
    return lines;
}

} // namespace

std::span<const SleepScreenLayout> sleepScreens() {
    return kSleepScreens;
}

const SleepScreenLayout* findSleepScreen(std::string_view model) {
    for (const SleepScreenLayout& layout : kSleepScreens)
        if (model == layout.model)
            return &layout;
    return nullptr;
}

std::span<const std::string_view> moonSleepRows(int32_t width, bool rightHalf) {
    struct Stored {
        std::vector<std::string> text;
        std::vector<std::string_view> views;
    };
    static std::mutex mutex;
    static std::map<std::pair<int32_t, bool>, Stored> made;
    std::lock_guard<std::mutex> guard(mutex);
    Stored& stored = made[{width, rightHalf}];
    if (stored.views.empty()) {
        stored.text = makeMoonRows(std::clamp(width, 1, 1024), rightHalf);
        stored.views.assign(stored.text.begin(), stored.text.end());
    }
    return stored.views;
}

void drawSleepRows(UIA::Picture& picture, std::span<const std::string_view> rows) {
    const int32_t height = std::min<int32_t>(picture.height(), static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < height; ++y) {
        const std::string_view row = rows[static_cast<size_t>(y)];
        const int32_t width = std::min<int32_t>(picture.width(), static_cast<int32_t>(row.size()));
        uint32_t* line = picture.pixels() + static_cast<size_t>(y) * static_cast<size_t>(picture.width());
        for (int32_t x = 0; x < width; ++x)
            line[x] = row[static_cast<size_t>(x)] == 'B' ? kSleepBlack : kSleepWhite;
    }
}

ModelSleepClient::ModelSleepClient(InServiceController* controller, SleepScreenOutputs& outputs,
                                   const SleepScreenLayout& layout)
    : SleepModeClient(controller), m_outputs(outputs), m_layout(layout),
      m_pictures([&layout] { return makePictures(layout); }) {}

std::unique_ptr<ModelSleepClient::Pictures> ModelSleepClient::makePictures(const SleepScreenLayout& layout) {
    auto pictures = std::make_unique<Pictures>();
    for (size_t d = 0; d < pictures->size(); ++d) {
        const SleepPictureSource& source = layout.pictures[d];
        if (source.kind == SleepPictureSource::None)
            continue;
        auto picture = std::make_unique<UIA::Picture>();
        if (source.kind == SleepPictureSource::Rows) {
            picture->setSize(source.width, kSleepRows, true);
            picture->fill(kSleepBlack);
            drawSleepRows(*picture, moonSleepRows(source.width, source.rightHalf));
        } else if (!loadPNGResource(*picture, source.png)) {
            picture = std::make_unique<UIA::Picture>(); // a picture that cannot be loaded stays empty
        }
        (*pictures)[d] = std::move(picture);
    }
    return pictures;
}

ModelSleepClient::~ModelSleepClient() = default;

void ModelSleepClient::activate() {
    if (!isDevicePresent())
        return;
    if (Interfaces::LEDs* leds = m_outputs.sleepLeds()) {
        const uint32_t last =
            m_layout.allLeds ? leds->ledCount() - 1 : std::min(m_layout.lastLed, leds->ledCount() - 1);
        for (uint32_t led = m_layout.firstLed; leds->ledCount() > 0 && led <= last; ++led)
            leds->setLED(led, 0);
        if (m_layout.backlightKind == SleepBacklight::LedIndex)
            leds->setLED(m_layout.backlightLed, static_cast<uint8_t>(m_layout.backlight));
        if (m_layout.backlightKind == SleepBacklight::StoredForTheSend) {
            const uint32_t stored = m_outputs.storedBacklight();
            m_outputs.setStoredBacklight(m_layout.backlight);
            leds->flush(true);
            m_outputs.setStoredBacklight(stored);
        } else {
            leds->flush(m_layout.forcedSend);
        }
    }
    if (m_layout.backlightKind == SleepBacklight::Displays)
        m_outputs.setDisplayBacklight(m_layout.backlight);
    if (Interfaces::LCDDisplay* displays = m_outputs.sleepDisplays()) {
        const Pictures& pictures = *m_pictures;
        for (size_t d = 0; d < pictures.size(); ++d)
            if (pictures[d] != nullptr && pictures[d]->width() > 0)
                displays->sendPicture(static_cast<uint32_t>(d), *pictures[d], 0, nullptr);
    }
}

void ModelSleepClient::deactivate() {
    const bool connected = isDevicePresent();
    switch (m_layout.wake) {
    case WakeAction::ResetPadsAndRestoreLed:
        m_outputs.resetPadDetector();
        if (connected)
            if (Interfaces::LEDs* leds = m_outputs.sleepLeds()) {
                leds->setLED(m_layout.backlightLed, static_cast<uint8_t>(m_outputs.storedBacklight()));
                leds->flush(false);
            }
        break;
    case WakeAction::ResetPadsAndRestoreBacklight:
        m_outputs.resetPadDetector();
        if (connected)
            m_outputs.restoreDisplayBacklight();
        break;
    case WakeAction::RestoreBacklight:
        if (connected)
            m_outputs.restoreDisplayBacklight();
        break;
    case WakeAction::Nothing:
        break;
    }
}

} // namespace OV::QHL2::SERVER
