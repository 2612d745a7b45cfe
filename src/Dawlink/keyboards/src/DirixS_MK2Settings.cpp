// The V-OZ2 controller's MIDI-mode settings messages ('E'): each record is read at its full size (a shorter message
// is refused without a change) into the keyboard's mapping, which is then sent in the part that changed.

#include "OV/dawcontrol/hw/plenara_dirix/mk2/DirixS_MK2.h"

#include "OV/Dawlink/PlenaraDirixMK2.h"
#include "OV/Dawlink/Settings/MK2SettingsBytes.h"
#include "OV/dawcontrol/Identifiers.h"

#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/core/RequestWords.h"
#include "OV/QHL2/SERVER/focus/FocusControl.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

namespace OV::dawcontrol::hw::plenara_dirix::mk2 {

namespace {

using QHL2::makeCode;
using QHL2::Message;

constexpr uint32_t kResetValues = makeCode('E', 'r', 'v');
constexpr uint32_t kEditActive = makeCode('E', 's', 'A');
constexpr uint32_t kPageSetting = makeCode('E', 's', 'P');
constexpr uint32_t kPedalBlock = makeCode('E', 's', 'e');
constexpr uint32_t kKeyZones = makeCode('E', 's', 'k');
constexpr uint32_t kTemplateName = makeCode('E', 's', 'n');
constexpr uint32_t kKnobPage = makeCode('E', 's', 'p');
constexpr uint32_t kPedalAConfig = makeCode('E', 's', 'q');
constexpr uint32_t kTouchStrip = makeCode('E', 's', 'r');
constexpr uint32_t kPedalBConfig = makeCode('E', 's', 'w');

// The record of a settings message starts twelve bytes into its payload.
constexpr std::size_t kRecordOffset = Message::kPayloadOffset + 12;
constexpr std::size_t kPedalConfigRecordSize = 3;
constexpr std::size_t kTouchStripRecordSize = 16;
constexpr std::size_t kPageNumberByte = 202;
constexpr std::size_t kMaximumNameLength = 255;
constexpr uint16_t kResetPageMarker = 0xFFFF;

// The record's bytes when the message holds all of them.
std::optional<std::span<const uint8_t>> recordOf(const Message& request, std::size_t size) {
    const std::size_t end = QHL2::SERVER::receivedEnd(request);
    if (end < kRecordOffset || end - kRecordOffset < size)
        return std::nullopt;
    return std::span<const uint8_t>(request.data() + kRecordOffset, size);
}

template <std::size_t N> std::span<const uint8_t, N> fixed(std::span<const uint8_t> bytes, std::size_t at = 0) {
    return std::span<const uint8_t, N>(bytes.data() + at, N);
}

// One control of a knob page record into the mapping; the current values are kept.
void copyControl(cmm::Button& button, cmm::Knob& knob, const cmm::Button& from, const cmm::Knob& fromKnob) {
    constexpr uint8_t kNoteOffType = 1;
    constexpr uint8_t kRangeKeepingType = 4;
    button.messageType = from.messageType;
    button.number = from.number;
    button.channel = from.channel;
    button.flags = uint8_t((((button.flags & ~cmm::kModeBits) | (from.flags & cmm::kModeBits)) | 0x30) & ~0x40);
    button.offValue = from.messageType == kNoteOffType ? 0 : from.offValue;
    button.onValue = from.onValue;
    button.increment = from.increment;

    knob.messageType = fromKnob.messageType;
    knob.number = fromKnob.number;
    knob.channel = fromKnob.channel;
    const uint8_t mode = fromKnob.messageType == kRangeKeepingType ? 0 : uint8_t(fromKnob.flags & cmm::kModeBits);
    knob.flags = uint8_t((knob.flags & ~cmm::kModeBits) | mode);
    const bool keepsRange = fromKnob.messageType == kRangeKeepingType || (fromKnob.flags & cmm::kModeBits) == 0;
    knob.minimum = keepsRange ? fromKnob.minimum : 0;
    knob.maximum = keepsRange ? fromKnob.maximum : 127;
    knob.increment = fromKnob.increment;
}

// A foot-switch contact of the pedal block: all but the current value, and of the flags bits 0, 1 and 3.
void copyContact(cmm::Button& to, const cmm::Button& from) {
    constexpr uint8_t kCopiedFlags = 0x0B;
    to.messageType = from.messageType;
    to.number = from.number;
    to.channel = from.channel;
    to.flags = uint8_t((to.flags & ~kCopiedFlags) | (from.flags & kCopiedFlags));
    to.offValue = from.offValue;
    to.onValue = from.onValue;
    to.increment = from.increment;
}

} // namespace

bool DirixS_MK2::refreshesCurrentPage(uint32_t code) {
    return code == kResetValues || code == kPageSetting || code == kTemplateName || code == kKnobPage;
}

bool DirixS_MK2::isSettingsMessage(uint32_t code) {
    switch (code) {
    case kResetValues:
    case kEditActive:
    case kPageSetting:
    case kPedalBlock:
    case kKeyZones:
    case kTemplateName:
    case kKnobPage:
    case kPedalAConfig:
    case kTouchStrip:
    case kPedalBConfig:
        return true;
    default:
        return false;
    }
}

bool DirixS_MK2::handleSettingsMessage(uint64_t clientId, Message& request) {
    using namespace QHL2::Plenara::DirixMK2;
    const uint32_t code = request.code();
    switch (code) {
    case kResetValues:
        clearKnobPages();
        sendDeviceTemplate();
        return true;
    case kEditActive: {
        const auto record = recordOf(request, 4);
        if (!record)
            return false;
        uint32_t word = 0;
        std::memcpy(&word, record->data(), 4);
        const bool active = word == QHL2::FourCC::True;
        m_templateEditing.store(active);
        if (!active && m_pageManager->currentPageId() == kPageMidiControl)
            static_cast<void>(reloadSettings()); // without stored settings the kept ones stay
        applyMode(active ? QHL2::FourCC::MIDI : QHL2::FourCC::App, false);
        m_editingClient.store(clientId);
        m_forcedFlush.store(true);
        return true;
    }
    case kPageSetting: {
        const auto record = recordOf(request, 2);
        if (!record)
            return false;
        {
            const std::lock_guard lock(m_settingsLock);
            m_deviceTemplate.currentPage = (*record)[0];
            m_deviceTemplate.pageCount = (*record)[1];
            writeReportAF(std::array<uint8_t, 2>{(*record)[0], (*record)[1]});
        }
        requestControlValues();
        return true;
    }
    case kPedalBlock: {
        const auto record = recordOf(request, cmm::PedalBlockLayout::kSize);
        if (!record)
            return false;
        cmm::Settings decoded;
        cmm::decodePedalBlock(fixed<cmm::PedalBlockLayout::kSize>(*record), decoded);
        const std::lock_guard lock(m_settingsLock);
        m_deviceTemplate.pedalA = decoded.pedalA;
        m_deviceTemplate.pedalB = decoded.pedalB;
        copyContact(m_deviceTemplate.fsTipA, decoded.fsTipA);
        copyContact(m_deviceTemplate.fsRingA, decoded.fsRingA);
        copyContact(m_deviceTemplate.fsTipB, decoded.fsTipB);
        copyContact(m_deviceTemplate.fsRingB, decoded.fsRingB);
        writeReportA3(pedalBlock(m_deviceTemplate));
        return true;
    }
    case kKeyZones: {
        constexpr std::size_t kZoneSize = cmm::KeyZoneLayout::kSize;
        const auto record = recordOf(request, kDeviceKeyZoneCount * kZoneSize);
        if (!record)
            return false;
        const std::lock_guard lock(m_settingsLock);
        for (std::size_t zone = 0; zone < kDeviceKeyZoneCount; ++zone) {
            const cmm::KeyZone decoded = cmm::decodeKeyZone(fixed<kZoneSize>(*record, zone * kZoneSize));
            m_deviceTemplate.keyZones[zone] = cmm::toDeviceKeyZone(decoded, uint64_t(effectiveVelocityCurve()));
        }
        sendKeyZones();
        return true;
    }
    case kTemplateName: {
        const std::size_t end = QHL2::SERVER::receivedEnd(request);
        if (end < kRecordOffset)
            return false;
        const std::string_view bytes(reinterpret_cast<const char*>(request.data() + kRecordOffset),
                                     end - kRecordOffset);
        const std::size_t terminator = bytes.find('\0');
        if (terminator == std::string_view::npos)
            return false; // a name without its end is refused
        const std::lock_guard lock(m_settingsLock);
        cmm::setName(m_deviceTemplate.name, bytes.substr(0, std::min(terminator, kMaximumNameLength)));
        return true;
    }
    case kKnobPage: {
        const auto record = recordOf(request, cmm::PageLayout::kSize);
        if (!record)
            return false;
        const cmm::Page from = cmm::decodePage(fixed<cmm::PageLayout::kSize>(*record));
        const uint8_t number = (*record)[kPageNumberByte];
        const std::size_t position = number < m_deviceTemplate.pages.size() ? number : 0;
        const std::lock_guard lock(m_settingsLock);
        cmm::Page& page = m_deviceTemplate.pages[position];
        for (std::size_t slot = 0; slot < cmm::Page::kSlotCount; ++slot)
            copyControl(page.buttons[slot], page.knobs[slot], from.buttons[slot], from.knobs[slot]);
        page.buttonNames = from.buttonNames;
        page.knobNames = from.knobNames;
        page.slotBytes.fill(31);
        page.pageWord = 0;
        page.pageNumber = uint8_t(position);
        std::array<uint8_t, cmm::PageLayout::kSize> bytes{};
        cmm::encode(page, bytes);
        writeReportA1(std::span<const uint8_t, 203>(bytes.data(), 203));
        return true;
    }
    case kPedalAConfig:
    case kPedalBConfig: {
        const auto record = recordOf(request, kPedalConfigRecordSize);
        if (!record)
            return false;
        const bool pedalA = code == kPedalAConfig;
        cmm::PedalConfig config;
        config.continuousMode = (*record)[0] != 0;
        config.invert = (*record)[1] != 0;
        config.swapTipAndRing = (*record)[2] != 0;
        {
            const std::lock_guard lock(m_settingsLock);
            (pedalA ? m_deviceTemplate.pedalConfigA : m_deviceTemplate.pedalConfigB) = config;
        }
        // The device answers false while the unit is away; the whole template goes again at the next start.
        static_cast<void>(setValueU(pedalA ? kPdAM : kPdBM, pedalMode(config)));
        static_cast<void>(setValueU(pedalA ? kPdAI : kPdBI, (*record)[1]));
        return true;
    }
    case kTouchStrip: {
        const auto record = recordOf(request, kTouchStripRecordSize);
        if (!record)
            return false;
        const std::lock_guard lock(m_settingsLock);
        std::array<uint8_t, cmm::TouchStripLayout::kSize> strip{};
        cmm::encode(m_deviceTemplate.touchStrip, strip);
        const std::span<const uint8_t> in = *record;
        strip[0] = in[0];
        strip[1] = in[1];
        strip[2] = in[2];
        for (const std::size_t word : {std::size_t(4), std::size_t(6), std::size_t(14)}) {
            strip[word] = in[word];
            strip[word + 1] = in[word + 1];
        }
        strip[10] = in[10];
        strip[12] = in[12];
        m_deviceTemplate.touchStrip = cmm::decodeTouchStrip(strip);
        writeReportA2(touchStripBlock(m_deviceTemplate));
        return true;
    }
    default:
        return false;
    }
}

void DirixS_MK2::clearKnobPages() {
    const std::lock_guard lock(m_settingsLock);
    for (cmm::Page& page : m_deviceTemplate.pages) {
        for (cmm::Button& button : page.buttons)
            button.currentValue = 0;
        for (cmm::Knob& knob : page.knobs)
            knob.currentValue = 0;
        page.pageWord = kResetPageMarker;
    }
}

bool DirixS_MK2::reloadSettings() {
    const std::lock_guard lock(m_settingsLock);
    return loadStoredSettings();
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk2
