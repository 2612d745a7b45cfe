#pragma once

// The colour screens of a simulated unit as the host's display frames build them up: each frame that reaches the
// bulk display interface is decoded the way the unit's screens put it together, its screen and rectangle are told,
// and each screen's last picture can be saved as PNG.

#include "OV/TestSupport/ColourScreenFrames.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>

namespace OV::Tools {

// Where one decoded frame drew: the screen and its rectangle in the screen's own pixels.
using DisplayWrite = QHL2::Testing::ColourScreenFrames::Drawn;

class DisplayScreens {
public:
    // Applies one frame; nothing when it is not a whole run-encoded colour frame of a screen (the screens keep what
    // they showed).
    std::optional<DisplayWrite> apply(std::span<const uint8_t> frame);
    // Writes what the screen shows now to the file as PNG; false when the screen does not exist or the file cannot
    // be written.
    bool save(unsigned screen, const std::filesystem::path& file) const;

private:
    mutable std::mutex m_mutex;
    QHL2::Testing::ColourScreenFrames m_screens;
};

} // namespace OV::Tools
