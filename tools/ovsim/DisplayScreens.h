#pragma once

// The screens of a simulated unit as the host's writes build them up. The colour screens: each frame that reaches
// the bulk display interface is decoded the way the unit's screens put it together, its screen and rectangle are
// told, and each screen's last picture can be saved as PNG. The report screens: the screens drawn with HID reports,
// each set up by its settings feature report (0xF8 + screen: width and height 16-bit little-endian at 1 and 3, the
// pixel format at 6) and drawn by its pixel reports (0xE0 + screen: x, y, width and rows 16-bit little-endian at 1,
// 3, 5 and 7, the pixels from 9). The pictures of two formats are kept: the one-bit row format (code 1: a byte is
// eight pixels, the leftmost in bit 7, a set bit dark; x and width in bytes) and RGB565 (code 96, as the colour
// screens take it when they have no bulk interface: two bytes a pixel, high byte first). A screen without settings
// of its own takes the first screen's (the groove boxes set both screens up with one report).

#include "OV/TestSupport/ColourScreenFrames.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace OV::UIA {
class Picture;
}

namespace OV::Tools {

// Where one decoded frame drew: the screen and its rectangle in the screen's own pixels.
using DisplayWrite = QHL2::Testing::ColourScreenFrames::Drawn;

class DisplayScreens {
public:
    // Applies one frame; nothing when it is not a whole run-encoded colour frame of a screen (the screens keep what
    // they showed).
    std::optional<DisplayWrite> apply(std::span<const uint8_t> frame);
    // Writes what the screen shows now to the file as PNG; the error when the screen does not exist
    // (std::errc::no_such_device) or the file cannot be written.
    std::error_code save(unsigned screen, const std::filesystem::path& file) const;

private:
    mutable std::mutex m_mutex;
    QHL2::Testing::ColourScreenFrames m_screens;
};

// The rows a pixel report drew on its screen (bottom exclusive).
struct ReportRows {
    unsigned screen = 0;
    int32_t top = 0;
    int32_t bottom = 0;
};

class ReportScreens {
public:
    static constexpr uint8_t kFirstSettingsId = 0xF8;
    static constexpr uint8_t kFirstPixelsId = 0xE0;
    static constexpr unsigned kMaximumScreens = 8;

    // Whether a screen's picture is kept.
    enum class Kept {
        Yes,
        NotSetUp, // no settings report came for it yet
        NotDrawn, // its pixel format is not one of the two
    };

    // Takes a settings report: the screen's size and format. False for a report too short to be one.
    bool applySettings(std::span<const uint8_t> report);
    // Draws a pixel report on its screen; nothing when it does not fit a screen of a kept format set up before (the
    // rows it names are still told when its header is whole).
    std::optional<ReportRows> applyPixels(std::span<const uint8_t> report);
    Kept kept(unsigned screen) const;
    // The screen's pixel format; 0 for a screen not set up.
    uint8_t format(unsigned screen) const;
    // Writes the screen's picture as PNG; the error when no picture of it is kept (std::errc::no_such_device) or
    // the file cannot be written.
    std::error_code save(unsigned screen, const std::filesystem::path& file) const;

private:
    struct Screen {
        int32_t width = 0;
        int32_t height = 0;
        uint8_t format = 0;
        std::vector<uint32_t> pixels; // opaque 0xAARRGGBB, row by row; empty for a format that is not kept
    };

    // Puts the report's pixels on the screen; nothing when they do not fit it.
    static void draw(Screen& screen, int32_t x, int32_t y, int32_t width, int32_t rows,
                     std::span<const uint8_t> pixels);
    const Screen* keptScreen(unsigned screen) const;

    mutable std::mutex m_mutex;
    std::map<unsigned, Screen> m_screens;
};

// Writes the picture as PNG beside the file first and then puts it in place, so that a viewer never opens half of it;
// the error when the file cannot be written.
std::error_code savePictureInPlace(const UIA::Picture& picture, const std::filesystem::path& file);

} // namespace OV::Tools
