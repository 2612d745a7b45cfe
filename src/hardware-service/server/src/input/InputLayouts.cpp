#include "InputLayouts.h"

#include "core/ServerTrace.h"

#include "OV/QHL2/MessageCodes.h"

#include <algorithm>
#include <array>

namespace OV::QHL2::SERVER {

namespace {

using D = FieldDecoder;

constexpr uint32_t key(const char (&text)[5]) {
    return makeFourCC(text[0], text[1], text[2], text[3]);
}

constexpr SwitchField detect(uint8_t shift, const char (&k)[5], const char* name, uint8_t width = 1) {
    return {shift, width, key(k), true, name};
}

constexpr SwitchField toggle(uint8_t shift, const char (&k)[5], const char* name, uint8_t width = 1) {
    return {shift, width, key(k), false, name};
}

// --- Brakka groove boxes ---

constexpr std::array kMK2Report1{FieldStep{D::ButtonsShiftFirst, 1, 6, 0, 0, 0, {}, 39}, FieldStep{D::Encoders, 8},
                                 FieldStep{D::ERPs, 9, 24}};
constexpr std::array kPadFrame{FieldStep{D::PadFrame, 1, 64}};
constexpr std::array kMK2Reports{ReportLayout{0x01, 25, 25, kMK2Report1}, ReportLayout{0x20, 65, 65, kPadFrame}};

constexpr std::array kQuillReport1{FieldStep{D::Buttons, 1, 4}, FieldStep{D::Encoders, 5}};
constexpr std::array kPadRecords{FieldStep{D::PadRecords, 0}};
constexpr std::array kQuillMK1Reports{ReportLayout{0x01, 6, 6, kQuillReport1}, ReportLayout{0x20, 65, 65, kPadFrame}};
constexpr std::array kQuillMK2Reports{ReportLayout{0x01, 6, 6, kQuillReport1}, ReportLayout{0x20, 65, 65, kPadFrame},
                                      ReportLayout{0x28, 1, 1, kPadRecords}};

constexpr std::array kStudioFootswitches{detect(2, "FS01", "Footswitch 1 detect"),
                                         detect(6, "FS02", "Footswitch 2 detect")};
constexpr std::array kStudioReport1{FieldStep{D::Buttons, 1, 12}, FieldStep{D::Encoders, 13},
                                    FieldStep{D::ERPs, 15, 32},
                                    FieldStep{D::Switches, 8, 0, 0, 0, 0, kStudioFootswitches}};
constexpr std::array kStudioPads{FieldStep{D::StudioPadFrame, 1, 48}};
constexpr std::array kStudioReports{ReportLayout{0x01, 33, 33, kStudioReport1},
                                    ReportLayout{0x20, 49, 49, kStudioPads}};

// --- DJ controllers ---

constexpr std::array kD2Report1{FieldStep{D::Encoders, 1}, FieldStep{D::Buttons, 2, 10},
                                FieldStep{D::Touchstrips, 11, 16}};
constexpr std::array kD2Report2{FieldStep{D::ERPs, 1, 8}, FieldStep{D::Potis, 9, 24}};
constexpr std::array kD2Reports{ReportLayout{0x01, 17, 17, kD2Report1}, ReportLayout{0x02, 25, 25, kD2Report2}};

constexpr std::array kF1Report1{FieldStep{D::Buttons, 1, 4}, FieldStep{D::Encoders, 5}, FieldStep{D::Potis, 6, 21}};
constexpr std::array kF1Reports{ReportLayout{0x01, 22, 22, kF1Report1}};

constexpr std::array kS2MK1Microphone{detect(7, "MIC ", "Microphone detect")};
constexpr std::array kS2MK1Report1{FieldStep{D::Jogwheels, 1, 8, 15, 7}, FieldStep{D::Buttons, 9, 15},
                                   FieldStep{D::Switches, 14, 0, 0, 0, 0, kS2MK1Microphone}};
constexpr std::array kS2MK1Report2{FieldStep{D::Encoders, 1, 4}, FieldStep{D::PotisAndJogPush, 5, 50}};
constexpr std::array kS2MK1Reports{ReportLayout{0x01, 16, 16, kS2MK1Report1},
                                   ReportLayout{0x02, 53, 53, kS2MK1Report2}};

constexpr std::array kBusPower{detect(0, "BPwr", "Bus Powered Mode")};
constexpr std::array kS2MK2Report1{FieldStep{D::Jogwheels, 1, 8, 16, 7}, FieldStep{D::Buttons, 9, 15},
                                   FieldStep{D::Switches, 13, 0, 0, 0, 0, kBusPower}};
constexpr std::array kS2MK2Report2{FieldStep{D::Encoders, 1, 4}, FieldStep{D::Potis, 5, 50}};
constexpr std::array kS2MK2Reports{ReportLayout{0x01, 17, 17, kS2MK2Report1},
                                   ReportLayout{0x02, 51, 51, kS2MK2Report2}};

constexpr std::array kS4MK2Switches{detect(0, "BPwr", "Bus Powered Mode"), detect(2, "FS  ", "Footswitch detect"),
                                    toggle(5, "PhnA", "Phono/Line A"), toggle(6, "PhnB", "Phono/Line B")};
constexpr std::array kS4MK2Report1{FieldStep{D::Jogwheels, 1, 8, 20, 7}, FieldStep{D::Buttons, 9, 19},
                                   FieldStep{D::Switches, 9, 0, 0, 0, 0, kS4MK2Switches}};
constexpr std::array kS4MK2Report2{FieldStep{D::Encoders, 1, 5}, FieldStep{D::Potis, 7, 78}};
constexpr std::array kS4MK2Reports{ReportLayout{0x01, 21, 21, kS4MK2Report1},
                                   ReportLayout{0x02, 125, 125, kS4MK2Report2}};

constexpr std::array kS5AuxMode{toggle(0, "AUXm", "Aux mode")};
constexpr std::array kS5Report1{FieldStep{D::Encoders, 1, 3}, FieldStep{D::Buttons, 4, 17},
                                FieldStep{D::Touchstrips, 18, 29}, FieldStep{D::Switches, 12, 0, 0, 0, 0, kS5AuxMode}};
constexpr std::array kS5Report2{FieldStep{D::Potis, 1, 78}};
constexpr std::array kS5Reports{ReportLayout{0x01, 30, 30, kS5Report1}, ReportLayout{0x02, 79, 79, kS5Report2}};

constexpr std::array kS8Byte21{toggle(2, "PhnA", "Phono/Line A"), toggle(1, "PhnB", "Phono/Line B"),
                               toggle(3, "PhnC", "Phono/Line C"), toggle(0, "PhnD", "Phono/Line D")};
constexpr std::array kS8Byte24{toggle(4, "XFAA", "XFader A assigment", 2), toggle(0, "XFAB", "XFader B assigment", 2),
                               toggle(6, "XFAC", "XFader C assigment", 2), toggle(2, "XFAD", "XFader D assigment", 2)};
constexpr std::array kS8Byte38{toggle(0, "SpdA", "Spindra Mode A"), toggle(1, "SpdB", "Spindra Mode B"),
                               toggle(2, "SpdC", "Spindra Mode C"), toggle(3, "SpdD", "Spindra Mode D"),
                               toggle(4, "FltA", "Filter A"),       toggle(5, "FltB", "Filter B"),
                               toggle(6, "FltC", "Filter C"),       toggle(7, "FltD", "Filter D")};
constexpr std::array kS8Byte39{toggle(0, "CueA", "Cue A"),       toggle(1, "CueB", "Cue B"),
                               toggle(2, "CueC", "Cue C"),       toggle(3, "CueD", "Cue D"),
                               toggle(4, "MIC1", "Mic 1 state"), toggle(5, "MIC2", "Mic 2 state")};
constexpr std::array kS8Byte40{toggle(0, "McA1", "Mic 1 assign", 2), toggle(2, "McA2", "Mic 2 assign", 2),
                               SwitchField{4, 4, key("InpA"), true, "Input Activity", true}};
constexpr std::array kS8Report1{FieldStep{D::Encoders, 1, 3},
                                FieldStep{D::Buttons, 4, 25},
                                FieldStep{D::Touchstrips, 26, 37},
                                FieldStep{D::Switches, 21, 0, 0, 0, 0, kS8Byte21},
                                FieldStep{D::Switches, 24, 0, 0, 0, 1, kS8Byte24},
                                FieldStep{D::Switches, 38, 0, 0, 0, 2, kS8Byte38},
                                FieldStep{D::Switches, 39, 0, 0, 0, 3, kS8Byte39},
                                FieldStep{D::Switches, 40, 0, 0, 0, 4, kS8Byte40}};
constexpr std::array kS8Report2{FieldStep{D::ERPs, 1, 16}, FieldStep{D::Potis, 17, 108}};
// Byte 40 of report 1 reads as 0 when the report ends before it.
constexpr std::array kS8Reports{ReportLayout{0x01, 41, 40, kS8Report1}, ReportLayout{0x02, 109, 109, kS8Report2}};

constexpr std::array kX1MK2Report1{FieldStep{D::Potis, 1, 16}, FieldStep{D::Encoders, 17, 18},
                                   FieldStep{D::Buttons, 19, 23}, FieldStep{D::Touchstrips, 25, 30}};
constexpr std::array kX1MK2Reports{ReportLayout{0x01, 31, 31, kX1MK2Report1}};

constexpr std::array kZ1Report1{FieldStep{D::Potis, 1, 28}, FieldStep{D::Buttons, 29, 29}};
constexpr std::array kZ1Reports{ReportLayout{0x01, 30, 30, kZ1Report1}};

constexpr std::array kZ2ModeSwitches{toggle(0, "MIC ", "Microphone mode"), toggle(1, "CueA", "Cue Mode A"),
                                     toggle(2, "CueB", "Cue Mode B"), toggle(3, "SpdA", "Spindra Mode A"),
                                     toggle(4, "SpDB", "Spindra Mode B")};
constexpr std::array kZ2Report1{FieldStep{D::Encoders, 1, 2}, FieldStep{D::ButtonsAndSwitches, 3, 8},
                                FieldStep{D::Switches, 9, 0, 0, 0, 0, kZ2ModeSwitches, 0, true}};
constexpr std::array kZ2Report2{FieldStep{D::Potis, 1, 52}};
constexpr std::array kZ2Reports{ReportLayout{0x01, 10, 10, kZ2Report1}, ReportLayout{0x02, 53, 53, kZ2Report2}};
constexpr std::array kZ2ButtonSwitches{ButtonSwitch{23, toggle(0, "PhnB", "Phono/Line B")},
                                       ButtonSwitch{31, toggle(0, "PhnA", "Phono/Line A")},
                                       ButtonSwitch{47, toggle(0, "XFRv", "XFade Rev")}};

constexpr InputCounts counts(uint32_t buttons, uint32_t encoders, uint32_t potis, uint32_t erps, uint32_t jogwheels,
                             uint32_t touchstrips, uint32_t pads, uint32_t jogTops = 0, uint32_t potiBase = 0) {
    InputCounts c;
    c.buttons = buttons;
    c.encoders = encoders;
    c.potis = potis;
    c.erps = erps;
    c.jogwheels = jogwheels;
    c.touchstrips = touchstrips;
    c.pads = pads;
    c.jogTops = jogTops;
    c.potiBase = potiBase;
    return c;
}

constexpr JogTopChannels kS2MK1JogTops{{4, 12}, {48, 49}};

const std::array kLayouts{
    ModelInputLayout{"BrakkaMK2", counts(48, 1, 0, 8, 0, 0, 16), kMK2Reports},
    ModelInputLayout{"BrakkaQuillMK1", counts(32, 1, 0, 0, 0, 0, 16), kQuillMK1Reports},
    ModelInputLayout{"BrakkaQuillMK2", counts(32, 1, 0, 0, 0, 0, 16), kQuillMK2Reports},
    ModelInputLayout{"BrakkaStudio", counts(96, 1, 0, 9, 0, 0, 16), kStudioReports},
    ModelInputLayout{"SpindraDirixD2", counts(72, 2, 8, 4, 0, 1, 0, 0, 4), kD2Reports},
    ModelInputLayout{"SpindraDirixF1", counts(32, 1, 8, 0, 0, 0, 0), kF1Reports},
    ModelInputLayout{"SpindraDirixS2MK1", counts(50, 7, 23, 0, 2, 0, 0, 2), kS2MK1Reports, {}, kS2MK1JogTops},
    ModelInputLayout{"SpindraDirixS2MK2", counts(53, 7, 23, 0, 2, 0, 0), kS2MK2Reports},
    ModelInputLayout{"SpindraDirixS4MK2", counts(85, 9, 36, 0, 2, 0, 0), kS4MK2Reports},
    ModelInputLayout{"SpindraDirixS5", counts(112, 5, 39, 0, 0, 2, 0), kS5Reports},
    ModelInputLayout{"SpindraDirixS8", counts(176, 5, 46, 8, 0, 2, 0, 0, 8), kS8Reports},
    ModelInputLayout{"SpindraDirixX1MK2", counts(37, 3, 8, 0, 0, 1, 0), kX1MK2Reports},
    ModelInputLayout{"SpindraDirixZ1", counts(5, 0, 14, 0, 0, 0, 0), kZ1Reports},
    ModelInputLayout{"SpindraDirixZ2", counts(48, 3, 26, 0, 0, 0, 0), kZ2Reports, kZ2ButtonSwitches},
};

std::span<const uint8_t> fieldOf(std::span<const uint8_t> report, const FieldStep& step) {
    const std::size_t last = step.last == 0 ? step.first : step.last;
    if (step.first >= report.size()) {
        return {};
    }
    return report.subspan(step.first, std::min<std::size_t>(last + 1, report.size()) - step.first);
}

void runStep(const ModelInputLayout& layout, InputContext& context, const FieldStep& step,
             std::span<const uint8_t> report, uint64_t stamp) {
    const std::span<const uint8_t> field = fieldOf(report, step);
    switch (step.decoder) {
    case D::Buttons:
        decodeButtons(context, field, stamp);
        break;
    case D::ButtonsShiftFirst:
        decodeButtonsShiftFirst(context, field, stamp, step.shiftButton);
        break;
    case D::ButtonsAndSwitches:
        decodeButtonsAndSwitches(context, field, stamp, layout.buttonSwitches);
        break;
    case D::Encoders:
        decodeEncoders(context, field, stamp);
        break;
    case D::ERPs:
        decodeERPs(context, field, stamp);
        break;
    case D::Potis:
        decodePotis(context, field, stamp);
        break;
    case D::PotisAndJogPush:
        decodePotisAndJogPush(context, field, stamp, layout.jogTops);
        break;
    case D::Jogwheels: {
        const uint8_t flagByte = step.flagByte < report.size() ? report[step.flagByte] : 0;
        decodeJogwheels(context, field, stamp, static_cast<uint8_t>((flagByte >> step.flagBit) & 1u));
        break;
    }
    case D::Touchstrips:
        decodeTouchstrips(context, field, stamp);
        break;
    case D::PadRecords:
        decodePads(context, report, stamp);
        break;
    case D::PadFrame:
        forwardPadFrame(context, field, stamp);
        break;
    case D::StudioPadFrame:
        unpackStudioPads(context, field, stamp);
        break;
    case D::Switches: {
        const uint8_t value = step.first < report.size() ? report[step.first] : 0;
        const uint8_t stored = context.state.switchByte(step.switchSlot);
        if (step.setsDeckModes && ((value ^ stored) & 0x18) != 0) {
            context.state.deckModeFlags() = ((value >> 3) & 1u) | (((value >> 4) & 1u) << 1);
        }
        decodeSwitchByte(context, step.switches, step.switchSlot, value);
        break;
    }
    }
}

} // namespace

const ModelInputLayout* findInputLayout(std::string_view model) {
    for (const ModelInputLayout& layout : kLayouts) {
        if (layout.model == model) {
            return &layout;
        }
    }
    return nullptr;
}

std::span<const ModelInputLayout> inputLayouts() {
    return kLayouts;
}

bool decodeInputReport(const ModelInputLayout& layout, InputContext& context, std::span<const uint8_t> report,
                       uint64_t stamp) {
    if (report.empty()) {
        return false;
    }
    for (const ReportLayout& entry : layout.reports) {
        if (entry.id != report[0]) {
            continue;
        }
        if (report.size() < entry.minimumLength) {
            serverTrace(kTraceError, "Device", "%s: %.*s: report 0x%02X of %zu bytes dropped (%u expected)\n",
                        static_cast<int>(layout.model.size()), layout.model.data(), entry.id, report.size(),
                        static_cast<unsigned>(entry.minimumLength));
            return false;
        }
        for (const FieldStep& step : entry.steps) {
            runStep(layout, context, step, report, stamp);
        }
        return true;
    }
    return false;
}

} // namespace OV::QHL2::SERVER
