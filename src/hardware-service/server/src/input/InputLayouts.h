#pragma once

// Where each control of an HID model sits in its input reports, as data: per report id its length and the field
// decoders in the order they run, per model its control counts and its switches. decodeInputReport dispatches a
// report through its model's table.

#include "input/InputDecoders.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace OV::QHL2::SERVER {

enum class FieldDecoder : uint8_t {
    Buttons,
    ButtonsShiftFirst,  // `shiftButton` first
    ButtonsAndSwitches, // the model's button switches
    Encoders,
    ERPs,
    Potis,
    PotisAndJogPush, // the model's jog-top channels
    Jogwheels,       // flag = bit `flagBit` of byte `flagByte`
    Touchstrips,
    PadRecords,     // the whole report
    PadFrame,       // 32 little-endian pad words
    StudioPadFrame, // 16 packed groups of 3 bytes
    Switches,       // byte `first` (0 when past the report) against switch slot `switchSlot`
};

struct FieldStep {
    FieldDecoder decoder;
    uint8_t first;    // first byte (the report id is byte 0)
    uint8_t last = 0; // last byte, inclusive; 0 for a single byte
    uint8_t flagByte = 0;
    uint8_t flagBit = 0;
    uint8_t switchSlot = 0;
    std::span<const SwitchField> switches = {};
    uint32_t shiftButton = 0;
    bool setsDeckModes = false; // bits 3 and 4 are the deck-mode switches
};

struct ReportLayout {
    uint8_t id;
    uint16_t length;        // the full report, id included; what a poll reads
    uint16_t minimumLength; // shorter reports are dropped
    std::span<const FieldStep> steps;
};

struct ModelInputLayout {
    std::string_view model; // the model's class name
    InputCounts counts;
    std::span<const ReportLayout> reports;
    std::span<const ButtonSwitch> buttonSwitches = {};
    JogTopChannels jogTops = {};
};

// The layout of an HID model by its class name; null for a model whose input is decoded elsewhere.
const ModelInputLayout* findInputLayout(std::string_view model);
// Every HID model's layout.
std::span<const ModelInputLayout> inputLayouts();

// Runs the decoders of the report's id in order. An id the model does not list is ignored; a report shorter than
// its layout is dropped with a "Device" error line. Answers whether the report was decoded.
bool decodeInputReport(const ModelInputLayout& layout, InputContext& context, std::span<const uint8_t> report,
                       uint64_t stamp);

} // namespace OV::QHL2::SERVER
