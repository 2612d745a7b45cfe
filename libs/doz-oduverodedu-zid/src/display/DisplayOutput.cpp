#include "OV/QHL2/DisplayOutput.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Message.h"

#include <algorithm>
#include <bit>

namespace OV::QHL2::Interfaces {

namespace {

// Marks the screen word of the formats whose service side addresses screens that way.
constexpr uint32_t kScreenWordFlag = 0x10000000;
constexpr uint8_t kColourBlockStart = 0x84;
constexpr uint8_t kColourBlockEnd = 0x40;
constexpr std::size_t kColourHeaderBytes = 16;
constexpr std::size_t kColourEndBytes = 4;
// Room of the colour message beyond two bytes per pixel; the encoder may use all but 24 bytes of it. A run stream
// takes at most four bytes per pixel pair plus two words, so the capacity holds any stream of the rectangle.
constexpr std::size_t kColourSlack = 80;
constexpr std::size_t kColourReserve = 24;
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

void putBigEndian16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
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
    case kColourRunsFormat:
        return sendColourRuns(screen, picture, rect, nullptr);
    default:
        return false; // the settings-only screens take no pictures
    }
}

bool LCDDisplayImplClient::sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                                              const UIA::Picture* previous) {
    if (m_layout.pixelFormat == kColourRunsFormat)
        return sendColourRuns(screen, picture, rect, previous);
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
        rect.alignRowsToPages(kMonoRowsFormat);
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
        bytes = rect.mergeDirty();
    } else {
        rect.alignRowsToPages(kMonoPagesFormat);
        bytes = uint32_t(std::max<int64_t>(0, int64_t(rect.height()) * rect.width() / 8));
    }
    if (rect.isEmpty() || !inside(rect, picture))
        return false;

    Message message =
        Message::newDisplayData(kScreenWordFlag, DisplayRect{rect.x0, rect.y0, rect.width(), rect.height()}, bytes);
    packMonoPages(picture, channel, rect, std::span<uint8_t>(message.displayPixels(), bytes));
    return sendDisplayData(message);
}

bool LCDDisplayImplClient::sendColourRuns(uint32_t screen, const UIA::Picture& picture, const Rect* given,
                                          const UIA::Picture* previous) {
    if (!canUpload())
        return false;
    Rect rect = Rect{0, 0, m_layout.width, m_layout.height};
    if (given) {
        rect = *given;
        rect.alignRowsToPages(kColourRunsFormat);
    }
    if (rect.isEmpty())
        return false;

    const std::size_t capacity = std::size_t(rect.width()) * std::size_t(rect.height()) * 2 + kColourSlack;
    Message message =
        Message::newDisplayData(screen, DisplayRect{rect.x0, rect.y0, rect.width(), rect.height()}, uint32_t(capacity));
    uint8_t* block = message.displayPixels();
    block[0] = kColourBlockStart;
    block[1] = 0x00;
    block[2] = static_cast<uint8_t>(screen);
    block[3] = kColourRunsFormat;
    block[4] = block[5] = block[6] = block[7] = 0;
    putBigEndian16(block + 8, uint32_t(rect.x0));
    putBigEndian16(block + 10, uint32_t(rect.y0));
    putBigEndian16(block + 12, uint32_t(rect.width()));
    putBigEndian16(block + 14, uint32_t(rect.height()));

    uint8_t* cursor = block + kColourHeaderBytes;
    if (!PixelEncoder::encodeRegion(picture, rect.x0, rect.y0, rect.width(), rect.height(), kColourRunsFormat, cursor,
                                    capacity - kColourReserve, previous))
        return false; // nothing changed, or the rectangle is not inside the picture
    cursor[0] = kColourBlockEnd;
    cursor[1] = 0x00;
    cursor[2] = static_cast<uint8_t>(screen);
    cursor[3] = 0x00;
    cursor += kColourEndBytes;
    message.setDataLength(uint32_t(cursor - block));
    return sendDisplayData(message);
}

} // namespace OV::QHL2::Interfaces
