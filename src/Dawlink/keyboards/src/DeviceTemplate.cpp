#include "OV/dawcontrol/hw/plenara_dirix/mk2/DeviceTemplate.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/Dawlink/Settings/MK2SettingsBytes.h"
#include "OV/HWS2/PlenaraKeyboardModels.h"

#include <algorithm>
#include <string>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

namespace {

constexpr uint8_t kFirstButtonNumber = 112;
constexpr uint8_t kFirstKnobNumber = 14;
constexpr std::size_t kPageReportSize = 203;
constexpr std::size_t kStripReportSize = 44;

std::string controlChangeName(uint8_t number) {
    return "CC " + std::to_string(number);
}

cmm::Page defaultPage(uint8_t pageNumber) {
    cmm::Page page;
    page.pageNumber = pageNumber;
    for (std::size_t slot = 0; slot < cmm::Page::kSlotCount; ++slot) {
        page.buttons[slot] = cmm::defaultButton();
        page.buttons[slot].number = uint8_t(kFirstButtonNumber + pageNumber * cmm::Page::kSlotCount + slot);
        page.knobs[slot] = cmm::defaultKnob();
        page.knobs[slot].number = uint8_t(kFirstKnobNumber + pageNumber * cmm::Page::kSlotCount + slot);
        cmm::setName(page.buttonNames[slot], controlChangeName(page.buttons[slot].number));
        cmm::setName(page.knobNames[slot], controlChangeName(page.knobs[slot].number));
    }
    return page;
}

// The settings record that carries the template's pedals and foot-switch contacts, for the pedal block's encoder.
cmm::Settings pedalSettings(const DeviceTemplate& deviceTemplate) {
    cmm::Settings settings;
    settings.pedalA = deviceTemplate.pedalA;
    settings.pedalB = deviceTemplate.pedalB;
    settings.fsTipA = deviceTemplate.fsTipA;
    settings.fsRingA = deviceTemplate.fsRingA;
    settings.fsTipB = deviceTemplate.fsTipB;
    settings.fsRingB = deviceTemplate.fsRingB;
    return settings;
}

} // namespace

DeviceTemplate defaultDeviceTemplate() {
    DeviceTemplate result;
    cmm::setName(result.name, "Default template");
    for (std::size_t page = 0; page < result.pages.size(); ++page)
        result.pages[page] = defaultPage(uint8_t(page));
    result.pitchBend = cmm::defaultPitchBendAssignment();
    result.modulation = cmm::defaultModulationAssignment();
    result.touchStrip = cmm::defaultTouchStrip();
    result.pedalA = cmm::defaultPedal();
    result.pedalB = cmm::defaultPedal();
    result.fsTipA = cmm::defaultFootSwitchTip();
    result.fsTipB = cmm::defaultFootSwitchTip();
    result.fsRingA = cmm::defaultFootSwitchRing();
    result.fsRingB = cmm::defaultFootSwitchRing();
    result.pedalConfigA.continuousMode = false;
    result.pedalConfigB.continuousMode = true;
    result.keyZones[0] = cmm::defaultDeviceKeyZone();
    result.currentPage = 0;
    result.pageCount = uint8_t(result.pages.size());
    return result;
}

void applyTemplate(DeviceTemplate& deviceTemplate, const cmm::Template& source, int32_t curve) {
    constexpr uint8_t kNoteOffType = 1;
    constexpr uint8_t kRangeKeepingType = 4;
    constexpr uint8_t kButtonFlagsSet = 0x30;
    constexpr uint8_t kButtonFlagCleared = 0x40;
    constexpr uint8_t kSlotByte = 31;
    constexpr int16_t kFullRangeMaximum = 127;

    deviceTemplate.name = source.name;
    const std::size_t pageCount = std::min(source.pages.size(), deviceTemplate.pages.size());
    for (std::size_t position = 0; position < pageCount; ++position) {
        const cmm::Page& from = source.pages[position];
        cmm::Page& to = deviceTemplate.pages[position];
        to.buttons = from.buttons;
        to.knobs = from.knobs;
        to.buttonNames = from.buttonNames;
        to.knobNames = from.knobNames;
        for (cmm::Button& button : to.buttons) {
            if (button.messageType == kNoteOffType)
                button.offValue = 0;
            button.flags = uint8_t((button.flags | kButtonFlagsSet) & ~kButtonFlagCleared);
        }
        for (cmm::Knob& knob : to.knobs) {
            const bool keepsRange = (knob.flags & cmm::kModeBits) == 0 || knob.messageType == kRangeKeepingType;
            if (!keepsRange) {
                knob.minimum = 0;
                knob.maximum = kFullRangeMaximum;
            }
            if (knob.messageType == kRangeKeepingType)
                knob.flags = uint8_t(knob.flags & ~cmm::kModeBits);
        }
        to.slotBytes.fill(kSlotByte);
        to.pageWord = 0;
        to.pageNumber = uint8_t(position);
    }
    deviceTemplate.keyZones = DeviceKeyZones{};
    const std::size_t zoneCount = std::min(source.keyZones.size(), deviceTemplate.keyZones.size());
    for (std::size_t zone = 0; zone < zoneCount; ++zone)
        deviceTemplate.keyZones[zone] = cmm::toDeviceKeyZone(source.keyZones[zone], uint64_t(curve));
    deviceTemplate.currentPage = 0;
    deviceTemplate.pageCount = uint8_t(pageCount);
}

void resetCurrentValues(DeviceTemplate& deviceTemplate) {
    for (cmm::Page& page : deviceTemplate.pages) {
        for (cmm::Button& button : page.buttons)
            button.currentValue = 0;
        for (cmm::Knob& knob : page.knobs)
            knob.currentValue = 0;
    }
    for (cmm::Pedal* pedal :
         {&deviceTemplate.pitchBend, &deviceTemplate.modulation, &deviceTemplate.pedalA, &deviceTemplate.pedalB})
        pedal->currentValue = 0;
    for (cmm::Button* contact :
         {&deviceTemplate.fsTipA, &deviceTemplate.fsRingA, &deviceTemplate.fsTipB, &deviceTemplate.fsRingB})
        contact->currentValue = 0;
    deviceTemplate.touchStrip.currentValue = 0;
}

void applyStoredPedals(DeviceTemplate& deviceTemplate, const cmm::Settings& settings) {
    deviceTemplate.pedalA = settings.pedalA;
    deviceTemplate.pedalB = settings.pedalB;
    deviceTemplate.fsTipA = settings.fsTipA;
    deviceTemplate.fsRingA = settings.fsRingA;
    deviceTemplate.fsTipB = settings.fsTipB;
    deviceTemplate.fsRingB = settings.fsRingB;
    deviceTemplate.pedalConfigA = settings.pedalConfigA;
    deviceTemplate.pedalConfigB = settings.pedalConfigB;
    deviceTemplate.touchStrip = settings.touchStrip;
}

void writeVelocityCurve(DeviceKeyZones& zones, int32_t curve) {
    for (cmm::DeviceKeyZone& zone : zones)
        zone[kKeyZoneCurveByte] = uint8_t((zone[kKeyZoneCurveByte] & ~kKeyZoneCurveBits) | (curve & kKeyZoneCurveBits));
}

std::array<uint8_t, kDeviceKeyZoneCount * 8> keyZoneBytes(const DeviceKeyZones& zones) {
    std::array<uint8_t, kDeviceKeyZoneCount * 8> bytes{};
    for (std::size_t zone = 0; zone < zones.size(); ++zone)
        std::copy(zones[zone].begin(), zones[zone].end(), bytes.begin() + std::ptrdiff_t(zone * 8));
    return bytes;
}

uint32_t pedalMode(const cmm::PedalConfig& config) {
    if (!config.continuousMode)
        return 3;
    return config.swapTipAndRing ? 1 : 2;
}

std::array<uint8_t, cmm::PedalBlockLayout::kSize> pedalBlock(const DeviceTemplate& deviceTemplate) {
    std::array<uint8_t, cmm::PedalBlockLayout::kSize> pedals{};
    cmm::encodePedalBlock(pedalSettings(deviceTemplate), pedals);
    return pedals;
}

std::array<uint8_t, 44> touchStripBlock(const DeviceTemplate& deviceTemplate) {
    std::array<uint8_t, kStripReportSize> strip{};
    std::span<uint8_t, kStripReportSize> stripBytes(strip);
    cmm::encode(deviceTemplate.pitchBend, stripBytes.subspan<0, cmm::AssignmentLayout::kSize>());
    cmm::encode(deviceTemplate.modulation,
                stripBytes.subspan<cmm::AssignmentLayout::kSize, cmm::AssignmentLayout::kSize>());
    cmm::encode(deviceTemplate.touchStrip,
                stripBytes.subspan<2 * cmm::AssignmentLayout::kSize, cmm::TouchStripLayout::kSize>());
    return strip;
}

void sendDeviceTemplate(QHL2::SERVER::PlenaraDirixMK2& keyboard, const DeviceTemplate& deviceTemplate) {
    using namespace QHL2::Plenara::DirixMK2;
    for (std::size_t position = 0; position < deviceTemplate.pageCount; ++position) {
        const cmm::Page& page = deviceTemplate.pages[position < deviceTemplate.pages.size() ? position : 0];
        std::array<uint8_t, cmm::PageLayout::kSize> pageBytes{};
        cmm::encode(page, pageBytes);
        keyboard.writeReportA1(std::span<const uint8_t, kPageReportSize>(pageBytes.data(), kPageReportSize));
    }

    keyboard.writeReportA2(touchStripBlock(deviceTemplate));

    keyboard.writeReportA3(pedalBlock(deviceTemplate));

    keyboard.writeReportA4(keyZoneBytes(deviceTemplate.keyZones));
    keyboard.writeReportAF(std::array<uint8_t, 2>{deviceTemplate.currentPage, deviceTemplate.pageCount});

    // The device answers false for a value it cannot take now (the unit is away); the template is sent again at
    // the next start.
    static_cast<void>(keyboard.setValueU(kPdAM, pedalMode(deviceTemplate.pedalConfigA)));
    static_cast<void>(keyboard.setValueU(kPdAI, deviceTemplate.pedalConfigA.invert ? 1 : 0));
    static_cast<void>(keyboard.setValueU(kPdBM, pedalMode(deviceTemplate.pedalConfigB)));
    static_cast<void>(keyboard.setValueU(kPdBI, deviceTemplate.pedalConfigB.invert ? 1 : 0));
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
