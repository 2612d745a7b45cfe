#pragma once

// The screens of a client proxy: settings requests and picture uploads as 'dsD' messages.
//
// One upload is one message with one rectangle, packed for the screen's pixel format: the grey screens (255) take
// three pixels in 16 bits from a rectangle widened to columns divisible by 3 and at least 6 wide; the 1-bit row
// screens (1) eight pixels per byte with x and width sent in bytes; the 1-bit page screens (0) pages of eight rows;
// the colour screens (96, and any other colour code) a colour frame with the encoded pixels. Two screens of a grey or
// row format may share one picture of twice the width, screen 1 being its right half. The rectangle must lie inside the
// picture; an upload of one that does not is refused.

#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"

#include <cstdint>

namespace OV::QHL2 {

class Controller;
class Message;

namespace Interfaces {

// The screens of a model.
struct ScreenLayout {
    uint32_t count = 0;
    uint32_t pixelFormat = 0;
    int32_t width = 0; // of one screen
    int32_t height = 0;
};

class LCDDisplayImplClient : public LCDDisplay {
public:
    LCDDisplayImplClient(Controller& proxy, const ScreenLayout& layout) : m_proxy(proxy), m_layout(layout) {}

    uint32_t getDisplayCount() const override { return m_layout.count; }
    uint32_t getPixelFormat() const override { return m_layout.pixelFormat; }
    float getContrast(uint32_t screen) override;
    bool setContrast(uint32_t screen, float contrast) override;
    uint32_t getBrightness(uint32_t screen) override;
    bool setBrightness(uint32_t screen, uint32_t brightness) override;
    bool readBrightness(uint32_t screen, uint32_t& brightness) override;
    bool readContrast(uint32_t screen, float& value) override;
    bool isInverted(uint32_t screen) override;
    bool setInverted(uint32_t screen, bool inverted) override;
    bool sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect) override;
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                            const UIA::Picture* previous) override;
    bool auxiliaryUpload() override { return false; }

private:
    bool canUpload() const;
    // A getter: the word at 20 of the reply, or nothing when not connected or the request failed.
    bool requestWord(uint32_t code, uint32_t screen, uint32_t& word);
    bool sendSetting(uint32_t code, uint32_t screen, uint32_t value);
    // Sends a 'dsD' and answers whether the service replied 'true'.
    bool sendDisplayData(Message& message);

    bool sendGrey(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect);
    bool sendMonoRows(uint32_t screen, const UIA::Picture& picture, uint32_t channel, const Rect* rect);
    bool sendMonoPages(const UIA::Picture& picture, uint32_t channel, const Rect* rect);
    bool sendColour(uint32_t screen, const UIA::Picture& picture, const Rect* rect, const UIA::Picture* previous);

    Controller& m_proxy;
    ScreenLayout m_layout;
};

} // namespace Interfaces
} // namespace OV::QHL2
