#include "DisplayScreens.h"

#include "OV/UIA/PictureFile.h"

namespace OV::Tools {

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
    return picture != nullptr && UIA::writePNGFile(*picture, file);
}

} // namespace OV::Tools
