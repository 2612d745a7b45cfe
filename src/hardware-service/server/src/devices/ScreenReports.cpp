#include "devices/ScreenReports.h"

namespace OV::QHL2 {

bool pixelFormatInfo(uint32_t code, uint32_t& bytesPerPixel, uint32_t& pixelsPerByte, uint8_t& hasAlpha) {
    bytesPerPixel = 0;
    pixelsPerByte = 1;
    if (code == 0 || code == 1) {
        bytesPerPixel = 1;
        pixelsPerByte = 8;
    } else if ((code >= 16 && code <= 23) || code == 80) {
        bytesPerPixel = 4;
    } else if ((code >= 24 && code <= 33) || code == 96 || code == 97) {
        bytesPerPixel = 2;
    } else {
        return false;
    }
    switch (code) {
    case 18:
    case 19:
    case 22:
    case 23:
    case 26:
    case 27:
    case 30:
    case 31:
        hasAlpha = 1;
        break;
    default:
        hasAlpha = 0;
        break;
    }
    return true;
}

} // namespace OV::QHL2
