/*
 * Turns incoming display frames and HID reports into pictures held in memory, and writes those
 * pictures out as PNG on request. Reports pass through two stages: settings create or reset a
 * screen's pixel buffer, then pixel reports paint into it. An empty buffer marks a screen whose
 * picture is not kept, and drawing and saving both test for that. Each object guards its screens
 * with its own mutex, and saving takes a copy under the lock so that slow file work happens
 * outside it.
 */
#include "DisplayScreens.h"

#include "OV/UIA/PictureFile.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace OV::Tools {

namespace {

// Gives 0 to 65535, never a negative number: bytes 0x40 0x01 read as 320. The caller has to make
// sure that at + 1 lies inside the span.
int32_t le16(std::span<const uint8_t> bytes, std::size_t at) {
    return int32_t(bytes[at]) | int32_t(bytes[at + 1]) << 8;
}

constexpr uint8_t kOneBitRows = 1;
constexpr uint8_t kRGB565 = 96;
constexpr uint32_t kDark = 0xFF000000u;
constexpr uint32_t kLight = 0xFFFFFFFFu;

bool keptFormat(uint8_t format) {
    return format == kOneBitRows || format == kRGB565;
}

} // namespace

std::error_code savePictureInPlace(const UIA::Picture& picture, const std::filesystem::path& file) {
    std::filesystem::path partial = file;
    partial += ".part";
    // Cleared so that a value left by an earlier call is not taken for this failure; if it is
    // still 0 after a failed write, EIO is reported.
    errno = 0;
    if (!UIA::writePNGFile(picture, partial)) {
        // Taken before the removal below, which could change errno.
        const std::error_code written(errno != 0 ? errno : EIO, std::generic_category());
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return written;
    }
    std::error_code error;
    // The partial file lies in the same directory as the target, so the rename replaces an
    // existing file without copying data.
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
    }
    return error;
}

std::optional<DisplayWrite> DisplayScreens::apply(std::span<const uint8_t> frame) {
    const std::lock_guard lock(m_mutex);
    if (!m_screens.apply(frame))
        return std::nullopt;
    return QHL2::Testing::ColourScreenFrames::drawnBy(frame);
}

std::error_code DisplayScreens::save(unsigned screen, const std::filesystem::path& file) const {
    if (screen >= QHL2::Testing::ColourScreenFrames::kScreens)
        return std::make_error_code(std::errc::no_such_device);
    std::unique_ptr<UIA::Picture> picture;
    {
        // The lock covers only fetching the picture, so frames can be applied while the PNG is
        // written.
        const std::lock_guard lock(m_mutex);
        picture = m_screens.picture(screen);
    }
    return picture != nullptr ? savePictureInPlace(*picture, file) : std::make_error_code(std::errc::not_enough_memory);
}

bool ReportScreens::applySettings(std::span<const uint8_t> report) {
    constexpr std::size_t kFormatOffset = 6;
    // The size is tested first so that an empty report is never indexed. Byte 6 is the last one
    // read, so seven bytes are enough; id 0xFA means screen 2.
    if (report.size() <= kFormatOffset || report[0] < kFirstSettingsId ||
        report[0] - kFirstSettingsId >= int(kMaximumScreens))
        return false;
    const std::lock_guard lock(m_mutex);
    Screen& screen = m_screens[unsigned(report[0] - kFirstSettingsId)];
    const int32_t width = le16(report, 1), height = le16(report, 3);
    const uint8_t format = report[kFormatOffset];
    // Repeating the same settings leaves the drawn picture alone; any change of size or format
    // discards it and starts again from a light screen.
    if (width != screen.width || height != screen.height || format != screen.format) {
        screen = Screen{width, height, format, {}};
        if (keptFormat(format) && width > 0 && height > 0)
            screen.pixels.assign(std::size_t(width) * std::size_t(height), kLight);
    }
    return true;
}

// The four numbers come from 16-bit fields, so they are not negative and their sums fit an
// int32_t. The caller holds the mutex and passes a screen with a non-empty buffer. A rectangle
// that sticks out is refused whole, not clipped.
void ReportScreens::draw(Screen& screen, int32_t x, int32_t y, int32_t width, int32_t rows,
                         std::span<const uint8_t> pixels) {
    const auto at = [&screen](int32_t px, int32_t py) -> uint32_t& {
        return screen.pixels[std::size_t(py) * std::size_t(screen.width) + std::size_t(px)];
    };
    const std::size_t count = std::size_t(width) * std::size_t(rows);
    switch (screen.format) {
    case kOneBitRows: // x and width in bytes of eight pixels
        // The row length is rounded up to whole bytes: a screen 122 pixels wide takes 16. Byte 15
        // then holds pixels 120 to 127, and the loop's second condition drops the six past the
        // edge.
        if (x + width > (screen.width + 7) / 8 || y + rows > screen.height || count > pixels.size())
            return;
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < width * 8 && x * 8 + column < screen.width; ++column)
                at(x * 8 + column, y + row) =
                    (pixels[std::size_t(row * width + column / 8)] >> (7 - column % 8) & 1) != 0 ? kDark : kLight;
        return;
    case kRGB565:
        if (x + width > screen.width || y + rows > screen.height || 2 * count > pixels.size())
            return;
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < width; ++column) {
                // Two bytes a pixel with the high one first, so 0xF8 0x00 becomes 0xF800 before it
                // is turned into a 32-bit pixel.
                const std::size_t from = 2 * std::size_t(row * width + column);
                at(x + column, y + row) =
                    QHL2::Testing::ColourScreenFrames::pixelOf(uint16_t(pixels[from] << 8 | pixels[from + 1]));
            }
        return;
    default:
        return;
    }
}

std::optional<ReportRows> ReportScreens::applyPixels(std::span<const uint8_t> report) {
    constexpr std::size_t kPixelsOffset = 9;
    if (report.size() < kPixelsOffset || report[0] < kFirstPixelsId ||
        report[0] - kFirstPixelsId >= int(kMaximumScreens))
        return std::nullopt;
    const unsigned index = unsigned(report[0] - kFirstPixelsId);
    const int32_t x = le16(report, 1), y = le16(report, 3), width = le16(report, 5), rows = le16(report, 7);
    const std::lock_guard lock(m_mutex);
    // The borrowed setup is made once, with a light picture of its own. Later settings for the
    // first screen do not reach it; settings for this screen replace it if they differ.
    auto found = m_screens.find(index);
    // A unit whose screens share one settings report (the first screen's) draws the others at its size.
    if (const auto first = m_screens.find(0); found == m_screens.end() && first != m_screens.end())
        found = m_screens
                    .emplace(index, Screen{first->second.width, first->second.height, first->second.format,
                                           std::vector<uint32_t>(first->second.pixels.size(), kLight)})
                    .first;
    if (found != m_screens.end() && !found->second.pixels.empty())
        draw(found->second, x, y, width, rows, report.subspan(kPixelsOffset));
    // The rows come straight from the header, unclipped: y 10 with 4 rows gives 10 to 14, even
    // when nothing was drawn.
    return ReportRows{index, y, y + rows};
}

// Takes no lock itself: the caller must hold m_mutex, and may use the pointer only while holding
// it, as new settings can replace the pixels.
const ReportScreens::Screen* ReportScreens::keptScreen(unsigned index) const {
    const auto found = m_screens.find(index);
    return found == m_screens.end() || found->second.pixels.empty() ? nullptr : &found->second;
}

ReportScreens::Kept ReportScreens::kept(unsigned index) const {
    const std::lock_guard lock(m_mutex);
    if (keptScreen(index) != nullptr)
        return Kept::Yes;
    const auto found = m_screens.find(index);
    // Settings with a zero width or height count as not set up, whatever their format.
    return found == m_screens.end() || found->second.width <= 0 || found->second.height <= 0 ? Kept::NotSetUp
                                                                                             : Kept::NotDrawn;
}

uint8_t ReportScreens::format(unsigned index) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_screens.find(index);
    return found == m_screens.end() ? 0 : found->second.format;
}

std::error_code ReportScreens::save(unsigned index, const std::filesystem::path& file) const {
    UIA::Picture picture;
    {
        const std::lock_guard lock(m_mutex);
        const Screen* screen = keptScreen(index);
        if (screen == nullptr)
            return std::make_error_code(std::errc::no_such_device);
        if (!picture.setSize(screen->width, screen->height, true))
            return std::make_error_code(std::errc::not_enough_memory);
        // Copies width times height pixels, so the picture must have been sized first. After this
        // block the file is written from the copy without the lock.
        std::copy(screen->pixels.begin(), screen->pixels.end(), picture.pixels());
    }
    return savePictureInPlace(picture, file);
}

} // namespace OV::Tools
