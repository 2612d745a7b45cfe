#include "OV/QHL2/DisplayOutput.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Message.h"

#include <algorithm>
#include <bit>

namespace OV::QHL2::Interfaces {

namespace {

// Marks the screen word of the formats whose service side addresses screens that way.
constexpr uint32_t kScreenWordFlag = 0x10000000;
// A narrow grey rectangle on screen 0 that ends at or before this column grows to the right, else to the left.
constexpr int32_t kGreyGrowRightLimit = 251;

bool inside(const Rect& rect, const UIA::Picture& picture) {
    return rect.x0 >= 0 && rect.y0 >= 0 && rect.x1 <= picture.width() && rect.y1 <= picture.height() &&
           picture.pixels() != nullptr;
}

bool meets(const Rect& a, const Rect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

int32_t floorTo(int32_t value, int32_t step) {
    const int32_t remainder = value % step;
    return remainder < 0 ? value - remainder - step : value - remainder;
}

int32_t ceilTo(int32_t value, int32_t step) {
    const int32_t down = floorTo(value, step);
    return down == value ? value : down + step;
}

// The colour screens' formats: the plain 32- and 16-bit ones and the three run formats.
bool isColourFormat(uint32_t code) {
    return (code >= 16 && code <= 33) || code == 80 || code == 96 || code == 97;
}

} // namespace

bool LCDDisplayImplClient::canUpload() const {
    return m_proxy.isConnected() && m_proxy.hasFocus();
}

bool LCDDisplayImplClient::requestWord(uint32_t code, uint32_t screen, uint32_t& word) {
    if (!m_proxy.isConnected())
        return false;
    Message message(code);
    message.setRequestSize(8);
    message.setWord(WordFrame::kSubjectOffset, screen);
    message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
    if (!m_proxy.send(message))
        return false;
    word = message.word(WordFrame::kValueOffset);
    return true;
}

bool LCDDisplayImplClient::sendSetting(uint32_t code, uint32_t screen, uint32_t value) {
    if (!m_proxy.isConnected())
        return false;
    Message message(code);
    message.setRequestSize(12);
    message.setWord(WordFrame::kSubjectOffset, screen);
    message.setWord(WordFrame::kValueOffset, value);
    message.setReply(Message::kPayloadOffset, 0);
    return m_proxy.send(message);
}

float LCDDisplayImplClient::getContrast(uint32_t screen) {
    uint32_t word = 0;
    return requestWord(Codes::GetDisplayContrast, screen, word) ? std::bit_cast<float>(word) : 0.5f;
}

bool LCDDisplayImplClient::setContrast(uint32_t screen, float contrast) {
    return sendSetting(Codes::SetDisplayContrast, screen, std::bit_cast<uint32_t>(contrast));
}

uint32_t LCDDisplayImplClient::getBrightness(uint32_t screen) {
    uint32_t word = 0;
    return requestWord(Codes::GetDisplayBrightness, screen, word) ? word : 0;
}

bool LCDDisplayImplClient::readBrightness(uint32_t screen, uint32_t& brightness) {
    uint32_t word = 0;
    if (!requestWord(Codes::GetDisplayBrightness, screen, word))
        return false;
    brightness = word;
    return true;
}

bool LCDDisplayImplClient::readContrast(uint32_t screen, float& value) {
    uint32_t word = 0;
    if (!requestWord(Codes::GetDisplayContrast, screen, word))
        return false;
    value = std::bit_cast<float>(word);
    return true;
}

bool LCDDisplayImplClient::setBrightness(uint32_t screen, uint32_t brightness) {
    return sendSetting(Codes::SetDisplayBrightness, screen, brightness);
}

bool LCDDisplayImplClient::isInverted(uint32_t screen) {
    uint32_t word = 0;
    return requestWord(Codes::GetDisplayInversion, screen, word) && word == FourCC::True;
}

bool LCDDisplayImplClient::setInverted(uint32_t screen, bool inverted) {
    return sendSetting(Codes::SetDisplayInversion, screen, inverted ? FourCC::True : 0u);
}

bool LCDDisplayImplClient::sendDisplayData(Message& message) {
    return m_proxy.send(message) && message.isTrue();
}

bool LCDDisplayImplClient::sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t channel,
                                       const Rect* rect) {
    switch (m_layout.pixelFormat) {
    case kGrey3In16Format:
        return sendGrey(screen, picture, channel, rect);
    case kMonoRowsFormat:
        return sendMonoRows(screen, picture, channel, rect);
    case kMonoPagesFormat:
        return sendMonoPages(picture, channel, rect);
    default:
        if (isColourFormat(m_layout.pixelFormat))
            return sendColour(screen, picture, rect, nullptr);
        return false; // the settings-only screens take no pictures
    }
}

bool LCDDisplayImplClient::sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                                              const UIA::Picture* previous) {
    if (isColourFormat(m_layout.pixelFormat))
        return sendColour(screen, picture, rect, previous);
    if (!previous)
        return sendPicture(screen, picture, 0, rect);
    // Nothing to show is no failure for these screens.
    if (previous->width() != picture.width() || previous->height() != picture.height())
        return true;
    Rect box;
    if (!differenceBounds(*previous, picture, box))
        return true;
    if (rect) {
        if (rect->isEmpty() || !meets(*rect, box))
            return true;
        box = Rect{std::max(box.x0, rect->x0), std::max(box.y0, rect->y0), std::min(box.x1, rect->x1),
                   std::min(box.y1, rect->y1)};
    }
    return sendPicture(screen, picture, 0, &box);
}

bool LCDDisplayImplClient::sendGrey(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* given) {
    if (!canUpload())
        return false;
    const int32_t screenWidth = m_layout.width; // 255
    Rect rect;
    if (!given) {
        rect = screen == 1 && picture.width() > screenWidth ? Rect{screenWidth, 0, 2 * screenWidth, m_layout.height}
                                                            : Rect{0, 0, screenWidth, m_layout.height};
    } else {
        rect = *given;
        rect.x0 = floorTo(rect.x0, 3);
        rect.x1 = ceilTo(rect.x1, 3);
        if (rect.width() < 6) {
            const bool growRight = screen == 0 ? rect.x1 <= kGreyGrowRightLimit : rect.x1 < picture.width() - 3;
            if (growRight)
                rect.x1 += 3;
            else
                rect.x0 -= 3;
        }
    }
    if (rect.isEmpty() || !inside(rect, picture))
        return false;

    const uint32_t bytes = uint32_t(int64_t(rect.height()) * rect.width() * 2 / 3);
    Rect sent = rect;
    if (screen == 1 && meets(rect, Rect{screenWidth, 0, 2 * screenWidth, m_layout.height})) {
        sent.x0 -= screenWidth;
        sent.x1 -= screenWidth;
    }
    Message message = Message::newDisplayData(screen | kScreenWordFlag,
                                              DisplayRect{sent.x0, sent.y0, sent.width(), sent.height()}, bytes);
    packGrey3In16(1, picture, channel, rect, std::span<uint8_t>(message.displayPixels(), bytes));
    return sendDisplayData(message);
}

bool LCDDisplayImplClient::sendMonoRows(uint32_t screen, const UIA::Picture& picture, uint32_t channel,
                                        const Rect* given) {
    if (!canUpload())
        return false;
    const int32_t screenWidth = m_layout.width; // 256
    Rect rect;
    if (!given) {
        rect = screen == 1 && picture.width() > screenWidth ? Rect{screenWidth, 0, 2 * screenWidth, m_layout.height}
                                                            : Rect{0, 0, screenWidth, m_layout.height};
    } else {
        rect = *given;
        rect.alignForFormat(kMonoRowsFormat);
    }
    if (rect.isEmpty() || !inside(rect, picture))
        return false;

    const uint32_t bytes = uint32_t(int64_t(rect.height()) * rect.width() / 8);
    Rect sent = rect;
    if (screen == 1 && meets(rect, Rect{screenWidth, 0, 2 * screenWidth, m_layout.height})) {
        sent.x0 -= screenWidth;
        sent.x1 -= screenWidth;
    }
    Message message = Message::newDisplayData(
        screen, DisplayRect{sent.x0 / 8, sent.y0, sent.x1 / 8 - sent.x0 / 8, sent.height()}, bytes);
    packMonoRows(picture, channel, rect, std::span<uint8_t>(message.displayPixels(), bytes));
    return sendDisplayData(message);
}

bool LCDDisplayImplClient::sendMonoPages(const UIA::Picture& picture, uint32_t channel, const Rect* given) {
    if (!canUpload())
        return false;
    Rect rect = given ? *given : Rect{0, 0, m_layout.width, m_layout.height};
    uint32_t bytes = 0;
    if (m_layout.height == 64) {
        bytes = rect.alignToPages();
    } else {
        rect.alignForFormat(kMonoPagesFormat);
        bytes = uint32_t(std::max<int64_t>(0, int64_t(rect.height()) * rect.width() / 8));
    }
    if (rect.isEmpty() || !inside(rect, picture))
        return false;

    Message message =
        Message::newDisplayData(kScreenWordFlag, DisplayRect{rect.x0, rect.y0, rect.width(), rect.height()}, bytes);
    packMonoPages(picture, channel, rect, std::span<uint8_t>(message.displayPixels(), bytes));
    return sendDisplayData(message);
}

bool LCDDisplayImplClient::sendColour(uint32_t screen, const UIA::Picture& picture, const Rect* given,
                                      const UIA::Picture* previous) {
    if (!canUpload())
        return false;
    Rect rect = Rect{0, 0, m_layout.width, m_layout.height};
    if (given) {
        rect = *given;
        rect.alignForFormat(m_layout.pixelFormat);
    }
    if (rect.isEmpty())
        return false;

    const std::size_t capacity = ColourFrame::uploadBufferSize(rect.width(), rect.height());
    Message message =
        Message::newDisplayData(screen, DisplayRect{rect.x0, rect.y0, rect.width(), rect.height()}, uint32_t(capacity));
    const std::size_t length = buildColourFrame(std::span<uint8_t>(message.displayPixels(), capacity), screen,
                                                m_layout.pixelFormat, picture, rect, previous);
    if (length == 0)
        return false; // nothing changed, or the rectangle is not inside the picture
    message.setDataLength(uint32_t(length));
    return sendDisplayData(message);
}

} // namespace OV::QHL2::Interfaces
