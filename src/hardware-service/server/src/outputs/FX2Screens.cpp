/*
 * Puts pictures and raw client frames on the screens of two devices and keeps their contrast,
 * inversion and backlight. Drawing passes the ready flag, which start sets once the displays are
 * initialized; settings do not. A changed picture goes through drawChanges and changedRect, which
 * narrow the region, and then through sendPicture. A client's frame is first unpacked from the
 * message by screenFrameOf and then checked and drawn by writeFrame. The backlight does not go
 * through the display but through the LED store and its flush.
 */
#include "outputs/FX2Screens.h"

#include "OV/QHL2/DisplayPacking.h"
#include "OV/UIA/Picture.h"
#include "core/RequestWords.h"

#include <algorithm>

namespace OV::QHL2::SERVER::Outputs {

namespace {

constexpr size_t kScreenWordOffset = 16;
constexpr size_t kPositionOffset = 20;
constexpr size_t kSizeOffset = 24;
constexpr size_t kByteCountOffset = 28;
constexpr size_t kPixelsOffset = 32;

// x1 and y1 lie just outside the rectangle, so rectangles that merely touch have no common part: x
// from 0 to 10 and from 10 to 20 give an empty one.
Rect intersectRects(const Rect& a, const Rect& b) {
    Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    if (r.x1 <= r.x0 || r.y1 <= r.y0)
        return Rect{};
    return r;
}

// drawPictureChanges: without a previous picture the region (or the whole screen) is drawn with channel 0; with
// one of another size nothing is drawn; otherwise only the changed part of the region.
template <class Draw>
bool drawChanges(const UIA::Picture& picture, const Rect* rect, const UIA::Picture* previous, const Rect& screen,
                 Draw&& draw) {
    if (!previous)
        return draw(rect);
    // Answers true although nothing is drawn: a skipped picture is no failure for the caller, just
    // like an unchanged one below.
    if (previous->width() != picture.width() || previous->height() != picture.height())
        return true;
    const auto changed = changedRect(picture, *previous, rect ? *rect : screen);
    if (!changed)
        return true;
    return draw(&*changed);
}

} // namespace

// The received bytes are a view into the message, so the message must outlive the frame. The byte
// count is copied as the client stated it; writeFrame has to compare it with what was received.
ScreenFrameData screenFrameOf(const Message& message) {
    ScreenFrameData frame;
    frame.screenWord = message.word(kScreenWordOffset);
    frame.position = message.word(kPositionOffset);
    frame.size = message.word(kSizeOffset);
    frame.byteCount = message.word(kByteCountOffset);
    const size_t end = receivedEnd(message);
    // Also keeps the unsigned subtraction from wrapping when the message ends before the pixels;
    // received then stays empty.
    if (end > kPixelsOffset)
        frame.received = std::span<const uint8_t>(message.data() + kPixelsOffset, end - kPixelsOffset);
    return frame;
}

bool carriesScreenFrame(const Message& message) {
    return hasWord(message, kByteCountOffset);
}

std::optional<Rect> changedRect(const UIA::Picture& picture, const UIA::Picture& previous, const Rect& region) {
    Rect box;
    if (!differenceBounds(previous, picture, box))
        return std::nullopt;
    const UIA::PicturePoint origin = picture.origin();
    // The bounds include the picture's origin, whereas region counts from the picture's corner.
    // With origin x 10, a difference from 12 to 15 becomes 2 to 5.
    box = Rect{box.x0 - origin.x, box.y0 - origin.y, box.x1 - origin.x, box.y1 - origin.y};
    const Rect clipped = intersectRects(box, region);
    if (clipped.isEmpty())
        return std::nullopt;
    return clipped;
}

// --- Zeffa ---

void ZeffaScreen::start() {
    m_display.initialize(false);
    // Set last, so that no picture is accepted while the start sequence is still running.
    m_ready.store(true);
}

float ZeffaScreen::getContrast(uint32_t) {
    return float(m_display.contrast()) / float(FX2MonoDisplay::kMaxContrast);
}

bool ZeffaScreen::setContrast(uint32_t, float contrast) {
    m_display.setContrast(contrast);
    return true;
}

uint32_t ZeffaScreen::getBrightness(uint32_t) {
    return m_backlight.load();
}

bool ZeffaScreen::setBrightness(uint32_t, uint32_t brightness) {
    // Limited before the cast: 300 becomes 63, where a bare cast would give 44.
    const uint8_t value = uint8_t(std::min(brightness, kBacklightMaximum));
    m_backlight.store(value);
    // An unchanged level ends at setLED and causes no flush. The check of m_deviceOpen itself is
    // needed because calling an empty std::function throws.
    if (m_leds.setLED(kBacklightLED, value) && m_deviceOpen && m_deviceOpen())
        m_leds.flush(true);
    return true;
}

bool ZeffaScreen::isInverted(uint32_t) {
    return m_display.inverse() != 0;
}

bool ZeffaScreen::setInverted(uint32_t, bool inverted) {
    m_display.setInverse(inverted ? 1 : 0);
    return true;
}

bool ZeffaScreen::sendPicture(uint32_t, const UIA::Picture& picture, uint32_t channel, const Rect* rect) {
    if (!isReady())
        return false;
    return m_display.writePicture(picture, channel, rect);
}

bool ZeffaScreen::sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                                     const UIA::Picture* previous) {
    // Checked here as well as in sendPicture, because drawChanges can answer true without drawing,
    // which would hide that the screen is stopped.
    if (!isReady())
        return false;
    return drawChanges(picture, rect, previous, Rect{0, 0, FX2MonoDisplay::kWidth, FX2MonoDisplay::kHeight},
                       [&](const Rect* r) { return sendPicture(screen, picture, 0, r); });
}

bool ZeffaScreen::writeFrame(const ScreenFrameData& frame) {
    if (!isReady())
        return false;
    if ((frame.screenWord >> 28) != 1)
        return true; // another format writes nothing
    const uint32_t left = frame.position >> 16, top = frame.position & 0xFFFF;
    const uint32_t width = frame.size >> 16, height = frame.size & 0xFFFF;
    const uint64_t right = uint64_t(left) + width, bottom = uint64_t(top) + height;
    // Both edges are rounded down to pages of 8 rows, so a rectangle must reach past a page
    // boundary: top 3 with height 4 ends at 7 and is refused. Top 4 with height 8 ends at 12 and
    // covers page 0.
    if (width == 0 || height == 0 || right > uint32_t(FX2MonoDisplay::kWidth) ||
        bottom > uint32_t(FX2MonoDisplay::kHeight) || bottom / 8 <= top / 8)
        return false;
    // Pages top / 8 to bottom / 8 - 1, a byte per column.
    const uint64_t expected = uint64_t(width) * (bottom / 8 - top / 8);
    // Width 128, top 8 and height 16 need pages 1 and 2, so exactly 256 bytes. Received bytes
    // beyond the count are ignored.
    if (frame.byteCount != expected || frame.received.size() < frame.byteCount)
        return false;
    // The last column and page are inclusive here, hence the two subtractions.
    return m_display.writeChangedBlocks(left, top / 8, uint32_t(right - 1), uint32_t(bottom / 8 - 1),
                                        frame.received.first(frame.byteCount));
}

// --- first groove box ---

GreyScreens::GreyScreens(Interfaces::LEDsV1& leds, std::function<bool()> deviceOpen)
    : m_leds(leds), m_deviceOpen(std::move(deviceOpen)) {}

void GreyScreens::start(uint16_t screenType) {
    for (auto& display : m_displays) {
        display.setRevision(screenType == 0 ? 2 : screenType);
        display.initialize(false);
    }
    // Only after both displays are initialized, since one flag serves the two.
    m_ready.store(true);
}

// Leaves the ready flag as it is, so pictures are not held back meanwhile.
void GreyScreens::refresh() {
    for (auto& display : m_displays)
        display.initialize(true);
}

float GreyScreens::getContrast(uint32_t screen) {
    // An unknown screen reads as contrast 0, while the setters refuse it; the test must precede
    // the array access.
    return screen > 1 ? 0.0f : m_displays[screen].getContrast();
}

bool GreyScreens::setContrast(uint32_t screen, float contrast) {
    if (screen > 1)
        return false;
    m_displays[screen].setContrast(contrast);
    return true;
}

uint32_t GreyScreens::getBrightness(uint32_t) {
    return m_backlight.load();
}

bool GreyScreens::setBrightness(uint32_t, uint32_t brightness) {
    // Limited to the LED levels the device takes: a larger value would wrap in the LED byte.
    const uint32_t value = std::min(brightness, kBacklightMaximum);
    m_backlight.store(value);
    if (m_leds.setLED(kBacklightLED, uint8_t(value)) && m_deviceOpen && m_deviceOpen())
        m_leds.flush(true);
    return true;
}

bool GreyScreens::isInverted(uint32_t screen) {
    return screen <= 1 && m_displays[screen].inverse() != 0;
}

bool GreyScreens::setInverted(uint32_t screen, bool inverted) {
    if (screen > 1)
        return false;
    m_displays[screen].setInverse(inverted ? 1 : 0);
    return true;
}

bool GreyScreens::sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect) {
    if (screen > 1 || !isReady())
        return false;
    return m_displays[screen].writePicture(picture, channel, rect);
}

bool GreyScreens::sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                                     const UIA::Picture* previous) {
    // As on the Zeffa, a stopped or unknown screen must be refused before drawChanges can answer
    // true for an unchanged picture.
    if (screen > 1 || !isReady())
        return false;
    return drawChanges(picture, rect, previous, Rect{0, 0, FX2GreyDisplay::kWidth, FX2GreyDisplay::kHeight},
                       [&](const Rect* r) { return sendPicture(screen, picture, 0, r); });
}

bool GreyScreens::writeFrame(const ScreenFrameData& frame) {
    if (!isReady())
        return false;
    // Both displays are passed on, as the target is chosen from the frame and not by the caller.
    FX2GreyDisplay* screens[2] = {&m_displays[0], &m_displays[1]};
    return writeGreyFrameData(screens, frame);
}

} // namespace OV::QHL2::SERVER::Outputs
