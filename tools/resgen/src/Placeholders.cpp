#include "Placeholders.h"

#include <array>
#include <cstdint>

namespace OV::ResGen {

namespace {

// Paints the pixels closer than thickness to one of the four edges, inside the rectangle: with
// width 16 and thickness 3, columns 0 to 2 and 13 to 15.
void frame(Picture& picture, int left, int top, int width, int height, int thickness, std::uint32_t colour) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            if (x - left < thickness || y - top < thickness || left + width - 1 - x < thickness ||
                top + height - 1 - y < thickness)
                picture.at(x, y) = colour;
}

} // namespace

Picture boxSkin(int cellSize, int frames) {
    static constexpr std::array<std::uint32_t, 6> kFills = {0xff303030, 0xff808080, 0xffffffff,
                                                            0xff2060ff, 0xffffd000, 0xff000000};
    Picture picture(cellSize, cellSize * frames, 0);
    for (int i = 0; i < frames; ++i) {
        // The colours repeat after six frames, so frame 6 looks like frame 0.
        const std::uint32_t fill = kFills[std::size_t(i) % kFills.size()];
        for (int y = 0; y < cellSize; ++y)
            for (int x = 0; x < cellSize; ++x)
                picture.at(x, i * cellSize + y) = fill;
        frame(picture, 0, i * cellSize, cellSize, cellSize, 3, 0xff606060);
    }
    return picture;
}

std::string placeholderStyleSheet(const std::string& name) {
    return "/* " + name + ": placeholder style sheet, made when the program was built. */\n";
}

} // namespace OV::ResGen
