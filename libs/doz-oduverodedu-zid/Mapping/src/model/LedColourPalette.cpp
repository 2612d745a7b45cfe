/*
 * Looks up LED colours by palette id, and the index of a colour within a palette. Both functions
 * read one set of tables, built on the first call and kept until the program ends, so a returned
 * reference stays valid. An unknown id counts as a palette without colours, not as an error.
 */
#include "OV/QHL2/LedColourPalette.h"

#include <algorithm>
#include <map>

namespace OV::QHL2 {

const std::vector<uint32_t>& ledColourPalette(int32_t paletteId) {
    static const std::map<int32_t, std::vector<uint32_t>> palettes = [] {
        const std::vector<uint32_t> first = {0xFF7F0000, 0xFF7F2300, 0xFF7F5000, 0xFF7F6C00, 0xFF7F7F00, 0xFF4E7F00,
                                             0xFF007F00, 0xFF007F3C, 0xFF007F78, 0xFF005A7F, 0xFF00007F, 0xFF30007F,
                                             0xFF5A007F, 0xFF7F007F, 0xFF7F004B, 0xFF7F001E};
        const std::vector<uint32_t> second = {0xFF7F0000, 0xFF7F0700, 0xFF7F1000, 0xFF7F3A00, 0xFF5A4B00, 0xFF2B6800,
                                              0xFF007F03, 0xFF007F12, 0xFF006252, 0xFF00197F, 0xFF00007F, 0xFF0A007F,
                                              0xFF11007F, 0xFF1E007F, 0xFF64005C, 0xFF73000E};
        const std::vector<uint32_t> later = {0xFF7F0000, 0xFF7F0C00, 0xFF7F3000, 0xFF7F4A00, 0xFF7F6E00, 0xFF267F00,
                                             0xFF007F00, 0xFF007F20, 0xFF007F78, 0xFF003C7F, 0xFF00007F, 0xFF26007F,
                                             0xFF56007F, 0xFF7F003E, 0xFF7F001E, 0xFF7F000A};
        // Ids 2 to 5 share one set of colours, but each holds its own copy of the list.
        return std::map<int32_t, std::vector<uint32_t>>{{0, first}, {1, second}, {2, later},
                                                        {3, later}, {4, later},  {5, later}};
    }();
    // Static because a reference to it is returned; a local vector would be gone by then.
    static const std::vector<uint32_t> none;
    const auto found = palettes.find(paletteId);
    return found == palettes.end() ? none : found->second;
}

// Compares all 32 bits, so a near match is a miss: 0xFF007F00 is index 6 in palette 0, but palette
// 1 has 0xFF007F03 there and the answer is false. On false, index keeps its old value.
bool findPaletteColourIndex(int32_t paletteId, uint32_t colour, int32_t& index) {
    const std::vector<uint32_t>& colours = ledColourPalette(paletteId);
    const auto found = std::find(colours.begin(), colours.end(), colour);
    if (found == colours.end())
        return false;
    const auto position = found - colours.begin();
    index = position >= 19 ? 0 : static_cast<int32_t>(position);
    return true;
}

} // namespace OV::QHL2
