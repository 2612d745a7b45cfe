#include "OV/QHL2/NoteNames.h"

#include <array>

namespace OV::QHL2 {

const std::string& noteName(uint32_t note) {
    static const std::array<std::string, 128> names = [] {
        static constexpr const char* letters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        std::array<std::string, 128> table;
        for (int n = 0; n < 128; ++n)
            table[n] = std::string(letters[n % 12]) + std::to_string(n / 12 - 2);
        return table;
    }();
    static const std::string none;
    return note < names.size() ? names[note] : none;
}

} // namespace OV::QHL2
