#include "DisplayScreens.h"

#include "OV/UIA/PictureFile.h"

#include <algorithm>
#include <system_error>

namespace OV::Tools {

namespace {

int32_t le16(std::span<const uint8_t> bytes, std::size_t at) {
    return int32_t(bytes[at]) | int32_t(bytes[at + 1]) << 8;
}

constexpr uint8_t kOneBitRows = 1;
constexpr uint32_t kDark = 0xFF000000u;
constexpr uint32_t kLight = 0xFFFFFFFFu;

} // namespace

bool savePictureInPlace(const UIA::Picture& picture, const std::filesystem::path& file) {
    std::filesystem::path partial = file;
    partial += ".part";
    if (!UIA::writePNGFile(picture, partial))
        return false;
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error)
        std::filesystem::remove(partial, error);
    return !error;
}

std::optional<DisplayWrite> DisplayScreens::apply(std::span<const uint8_t> frame) {
    const std::lock_guard lock(m_mutex);
    if (!m_screens.apply(frame))
        return std::nullopt;
    return QHL2::Testing::ColourScreenFrames::drawnBy(frame);
}

bool DisplayScreens::save(unsigned screen, const std::filesystem::path& file) const {
    if (screen >= QHL2::Testing::ColourScreenFrames::kScreens)
        return false;
    std::unique_ptr<UIA::Picture> picture;
    {
        const std::lock_guard lock(m_mutex);
        picture = m_screens.picture(screen);
    }
    return picture != nullptr && savePictureInPlace(*picture, file);
}

bool ReportScreens::applySettings(std::span<const uint8_t> report) {
    constexpr std::size_t kFormatOffset = 6;
    if (report.size() <= kFormatOffset || report[0] < kFirstSettingsId ||
        report[0] - kFirstSettingsId >= int(kMaximumScreens))
        return false;
    const std::lock_guard lock(m_mutex);
    Screen& screen = m_screens[unsigned(report[0] - kFirstSettingsId)];
    const int32_t width = le16(report, 1), height = le16(report, 3);
    const uint8_t format = report[kFormatOffset];
    if (width != screen.width || height != screen.height || format != screen.format) {
        screen = Screen{width, height, format, {}};
        if (format == kOneBitRows && width > 0 && height > 0)
            screen.bits.assign(std::size_t((width + 7) / 8) * std::size_t(height), 0);
    }
    return true;
}

std::optional<ReportRows> ReportScreens::applyPixels(std::span<const uint8_t> report) {
    constexpr std::size_t kPixelsOffset = 9;
    if (report.size() < kPixelsOffset || report[0] < kFirstPixelsId ||
        report[0] - kFirstPixelsId >= int(kMaximumScreens))
        return std::nullopt;
    const unsigned index = unsigned(report[0] - kFirstPixelsId);
    const int32_t x = le16(report, 1), y = le16(report, 3), width = le16(report, 5), rows = le16(report, 7);
    const ReportRows told{index, y, y + rows};
    const std::lock_guard lock(m_mutex);
    auto found = m_screens.find(index);
    // A unit whose screens share one settings report (the first screen's) draws the others at its size.
    if (const auto first = m_screens.find(0); found == m_screens.end() && first != m_screens.end())
        found = m_screens
                    .emplace(index, Screen{first->second.width, first->second.height, first->second.format,
                                           std::vector<uint8_t>(first->second.bits.size(), 0)})
                    .first;
    if (found == m_screens.end() || found->second.bits.empty())
        return told;
    Screen& screen = found->second;
    const int32_t stride = (screen.width + 7) / 8;
    const std::span<const uint8_t> pixels = report.subspan(kPixelsOffset);
    if (x + width > stride || y + rows > screen.height || std::size_t(width) * std::size_t(rows) > pixels.size())
        return told;
    for (int32_t row = 0; row < rows; ++row)
        std::copy_n(pixels.begin() + std::ptrdiff_t(row) * width, width,
                    screen.bits.begin() + std::ptrdiff_t(y + row) * stride + x);
    return told;
}

bool ReportScreens::save(unsigned index, const std::filesystem::path& file) const {
    UIA::Picture picture;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = m_screens.find(index);
        if (found == m_screens.end() || found->second.bits.empty())
            return false;
        const Screen& screen = found->second;
        if (!picture.setSize(screen.width, screen.height, true))
            return false;
        const int32_t stride = (screen.width + 7) / 8;
        for (int32_t y = 0; y < screen.height; ++y) {
            for (int32_t x = 0; x < screen.width; ++x) {
                const bool dark = (screen.bits[std::size_t(y * stride + x / 8)] >> (7 - x % 8) & 1) != 0;
                picture.pixels()[std::size_t(y) * std::size_t(screen.width) + std::size_t(x)] = dark ? kDark : kLight;
            }
        }
    }
    return savePictureInPlace(picture, file);
}

} // namespace OV::Tools
