#pragma once

// A device proxy that keeps the MIDI words a map handler sends through it and answers nothing else; for the
// generated-event tests and benchmark, which look at what a control event became.

#include "OV/QHL2/DevicelessController.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace OV::AssigneryTesting {

class MidiRecordingProxy : public QHL2::DevicelessController {
public:
    bool sendMidiWords(std::span<const uint32_t> sent, uint8_t, uint32_t) override {
        words.insert(words.end(), sent.begin(), sent.end());
        return true;
    }
    bool sendMidiBytes(const QHL2::SysExRecord&, uint8_t, uint32_t) override { return false; }

    // The status byte and the two data bytes of each word.
    std::vector<std::vector<uint8_t>> messages() const {
        std::vector<std::vector<uint8_t>> bytes;
        for (const uint32_t word : words)
            bytes.push_back({uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)});
        return bytes;
    }

    std::vector<uint32_t> words;
};

} // namespace OV::AssigneryTesting
