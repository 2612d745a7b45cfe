#include "OV/GP/NoteNames.h"

#include "OV/GP/Localizer.h"

#include <array>

namespace OV::GP {

namespace {

constexpr uint32_t kNoNote = 0xFFFF;

// The localizer's cache is unlocked, so it is used only here, under the one-time initialisation of the static below.
const std::array<std::string, 128>& noteTable() {
    static const std::array<std::string, 128> table = [] {
        static constexpr const char* pitches[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        static std::array<std::string, 128> english; // the Localizer caches by address: the keys stay in place
        std::array<std::string, 128> notes;
        for (size_t n = 0; n < english.size(); ++n) {
            english[n] = std::string(pitches[n % 12]) + std::to_string(int(n / 12) - 2);
            notes[n] = libraryStrings().translate(english[n].c_str());
        }
        return notes;
    }();
    return table;
}

} // namespace

const std::string& noteName(uint32_t note) {
    static const std::string none;
    return note < 128 ? noteTable()[note] : none;
}

uint32_t parseNoteName(const char* text) {
    if (text == nullptr) {
        return kNoNote;
    }
    const auto skipSpaces = [&text] {
        while (*text == ' ') {
            ++text;
        }
    };
    skipSpaces();
    int base;
    if (*text >= 'A' && *text <= 'G') {
        base = 2 * (*text - 'A');
    } else if (*text >= 'a' && *text <= 'g') {
        base = 2 * (*text - 'a');
    } else {
        return kNoNote;
    }
    ++text;
    skipSpaces();
    if (*text == '#') {
        ++base;
        ++text;
    }
    skipSpaces();
    const bool negative = *text == '-';
    if (negative) {
        ++text;
        skipSpaces();
    }
    if (*text < '0' || *text > '8') {
        return kNoNote;
    }
    const int digit = *text - '0';
    // Semitones by base: A, A#, B, B# (none), C, C#, D, D#, E, E# (none), F, F#, G, G#.
    static constexpr int semitones[14] = {9, 10, 11, -1, 0, 1, 2, 3, 4, -1, 5, 6, 7, 8};
    const int semitone = semitones[base];
    if (semitone < 0) {
        return kNoNote;
    }
    const int note = negative ? semitone + 12 * (2 - digit) : semitone + 12 * (digit + 2);
    // A note below 0 ("C-3") is no note either.
    return note < 0 || note > 127 ? kNoNote : uint32_t(note);
}

} // namespace OV::GP
