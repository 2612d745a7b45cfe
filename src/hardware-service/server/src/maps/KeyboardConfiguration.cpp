#include "maps/KeyboardConfiguration.h"

#include "OV/GP/StringUtils.h"
#include "OV/QHL2/HWLog.h"
#include "OV/QHL2/NameAbbreviation.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER::KeyboardMK1 {

namespace {

using Plenara::DirixMK1::Map;

constexpr const char* kLogChannel = "PlenaraDirixMK1";
constexpr size_t kNameLength = 8;
constexpr uint8_t kSixBits = 0x3F;

// Control ids of the keyboard's templates.
constexpr uint32_t kFirstKnob = ControlClass::Knob;
constexpr uint32_t kFirstPageButton = ControlClass::Button | 0x18;
constexpr uint32_t kButtonKeys = ControlClass::Button | 0x11;
constexpr uint32_t kButtonArp = ControlClass::Button | 0x12;
constexpr uint32_t kFootswitchTip = ControlClass::Button | 0x22;
constexpr uint32_t kFootswitchRing = ControlClass::Button | 0x21;
constexpr uint32_t kPedal = ControlClass::Pedal | 0;
constexpr uint32_t kSecondPedal = ControlClass::Pedal | 1;
constexpr uint32_t kLeftStrip = ControlClass::Touchstrip | 0;
constexpr uint32_t kRightStrip = ControlClass::Touchstrip | 1;

// Report layouts, named once.
namespace KnobsLayout {
constexpr size_t kRecords = 0;
constexpr size_t kNames = 96;
constexpr size_t kTemplateName = 160;
constexpr size_t kPageName = 168;
} // namespace KnobsLayout
namespace ButtonsLayout {
constexpr size_t kPageButtons = 0;
constexpr size_t kKeys = 96;
constexpr size_t kArp = 108;
constexpr size_t kTip = 120;
constexpr size_t kRing = 132;
constexpr size_t kConfigurationSize = 8; // what 'psC' carries of each footswitch record
} // namespace ButtonsLayout
namespace PedalLayout {
constexpr size_t kPedal = 0;
constexpr size_t kPedalConfigurationSize = 8;
constexpr size_t kLeftStrip = 12;
constexpr size_t kRightStrip = 32;
constexpr size_t kTip = 52;
constexpr size_t kRing = 64;
} // namespace PedalLayout
namespace PageLayout {
constexpr size_t kRecords = 0;
constexpr size_t kNames = 96;
constexpr size_t kPageNumber = 168;
constexpr size_t kChangedKnobs = 169;
} // namespace PageLayout
namespace HeaderLayout {
constexpr size_t kCurrentPage = 0;
constexpr size_t kPageCount = 1;
constexpr size_t kTemplateName = 4;
} // namespace HeaderLayout
namespace VelocityLayout {
constexpr size_t kUpperKey = 0;
constexpr size_t kCurve = 3;
} // namespace VelocityLayout
namespace PedalPayload {
constexpr size_t kTip = 0;
constexpr size_t kRing = 8;
constexpr size_t kPedal = 16;
} // namespace PedalPayload
namespace StripPayload {
constexpr size_t kLeftMode = 10;
constexpr size_t kRightMode = 30;
} // namespace StripPayload

// Seven-bit characters of the text shortened to eight characters; right-aligned texts start with zero bytes.
void putName(std::string_view utf8, bool rightAligned, std::span<uint8_t> field) {
    std::u16string wide = GP::toWide(utf8);
    abbreviateName(wide, kNameLength);
    if (wide.size() > kNameLength)
        wide.resize(kNameLength);
    const size_t start = rightAligned ? kNameLength - wide.size() : 0;
    for (size_t i = 0; i < wide.size(); ++i)
        field[start + i] = static_cast<uint8_t>(wide[i] & 0x7F);
}

template <size_t N> std::span<uint8_t, N> at(std::span<uint8_t> report, size_t offset) {
    return report.subspan(offset).first<N>();
}

const AssignmentMapCollBase* knobPagesOf(const Map& map) {
    return map.getPageCollection(0, 0);
}

// The assignment of the page first, then of the template's own store.
const Assignment* findOnPage(const Map& map, const AssignmentMap* page, uint32_t controlId) {
    if (page != nullptr)
        if (const Assignment* a = page->findAssignmentByControlId(controlId))
            return a;
    return map.IMapAssignmentStorage::findAssignmentByControlId(controlId);
}

// The eight knob records and names of a page.
void putKnobs(const AssignmentMap& page, std::span<uint8_t> records, std::span<uint8_t> names) {
    for (uint32_t k = 0; k < 8; ++k) {
        const Assignment* knob = page.findAssignmentByControlId(kFirstKnob + k);
        if (knob == nullptr)
            continue;
        encodeKnobRecord(*knob, at<KnobRecord::kSize>(records, k * KnobRecord::kSize));
        std::string name;
        knob->getDisplayNameOrId(name, kNameLength);
        putName(name, false, names.subspan(k * kNameLength, kNameLength));
    }
}

template <class Encode, size_t N>
void putRecord(const Map& map, const AssignmentMap* page, uint32_t controlId, std::span<uint8_t, N> record,
               Encode encode) {
    if (const Assignment* a = findOnPage(map, page, controlId))
        encode(*a, record);
}

void putPedalAndStrips(const Map& map, std::span<uint8_t> report) {
    putRecord(map, nullptr, kPedal, at<PedalRecord::kSize>(report, PedalLayout::kPedal), encodePedalRecord);
    putRecord(map, nullptr, kLeftStrip, at<TouchstripRecord::kSize>(report, PedalLayout::kLeftStrip),
              encodeTouchstripRecord);
    putRecord(map, nullptr, kRightStrip, at<TouchstripRecord::kSize>(report, PedalLayout::kRightStrip),
              encodeTouchstripRecord);
}

} // namespace

KeyboardConfiguration::KeyboardConfiguration(KeyboardTemplateAccess& templates, KeyboardDevicePort& device)
    : m_templates(templates), m_device(device) {
    m_knobs.forget();
    m_buttons.forget();
    m_pedalAndStrips.forget();
    m_keyZones.forget();
    for (auto& page : m_knobPages)
        page.forget();
    m_secondPedal.forget();
    m_header.forget();
}

void KeyboardConfiguration::onDeviceConnected() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_knobs.forget();
    m_buttons.forget();
    m_pedalAndStrips.forget();
    m_keyZones.forget();
    for (auto& page : m_knobPages)
        page.forget();
    m_secondPedal.forget();
    m_header.forget();
    uint32_t value = 0;
    if (m_device.getFirmwareVersion(value))
        m_firmware = value;
    if (m_device.getHardwareRevision(value))
        m_revision = value;
    if (m_device.getKeyCount(value))
        m_keys = value;
}

void KeyboardConfiguration::setDeviceFacts(uint32_t firmware, uint32_t revision, uint32_t keys) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_firmware = firmware;
    m_revision = revision;
    m_keys = keys;
}

uint32_t KeyboardConfiguration::firmwareVersion() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_firmware;
}

bool KeyboardConfiguration::write(uint8_t reportId, std::span<const uint8_t> content) {
    std::vector<uint8_t> report(content.size() + 1);
    report[0] = reportId;
    std::copy(content.begin(), content.end(), report.begin() + 1);
    return m_device.writeOutputReport(report);
}

template <size_t N>
bool KeyboardConfiguration::sendWhenChanged(uint8_t reportId, std::span<const uint8_t> content, Cache<N>& cache,
                                            size_t compareLength) {
    const size_t compared = std::min({compareLength, content.size(), N});
    if (std::memcmp(content.data(), cache.bytes.data(), compared) == 0)
        return false;
    if (!write(reportId, content))
        return false;
    std::copy_n(content.begin(), std::min(content.size(), N), cache.bytes.begin());
    cache.known = true;
    return true;
}

// --- MIDI mode ---

void KeyboardConfiguration::uploadConfiguration() {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_firmware < kFirmwarePagedReports) {
        m_templates.readCurrentTemplate(
            [&](const Map* map) { uploadBefore48(map, m_firmware >= kFirmwareNamedKnobs); });
        return;
    }
    m_templates.writeCurrentTemplate([&](const Map* map) {
        if (map != nullptr)
            uploadFrom48(*map);
    });
}

void KeyboardConfiguration::uploadBefore48(const Map* map, bool withNames) {
    if (map == nullptr)
        return;
    const AssignmentMapCollBase* pages = knobPagesOf(*map);
    const AssignmentMap* page = pages == nullptr ? nullptr : pages->currentPage();

    if (page != nullptr) {
        std::array<uint8_t, Reports::KnobsWithNamesSize> knobs{};
        putKnobs(*page, std::span<uint8_t>(knobs).subspan(KnobsLayout::kRecords),
                 std::span<uint8_t>(knobs).subspan(KnobsLayout::kNames));
        size_t size = Reports::KnobsSize;
        if (withNames) {
            putName(map->templateName(), true, std::span<uint8_t>(knobs).subspan(KnobsLayout::kTemplateName, 8));
            putName(page->displayName(), true, std::span<uint8_t>(knobs).subspan(KnobsLayout::kPageName, 8));
            size = Reports::KnobsWithNamesSize;
        }
        sendWhenChanged(Reports::Knobs, std::span<const uint8_t>(knobs).first(size), m_knobs, size);
    }

    std::array<uint8_t, Reports::ButtonsSize> buttons{};
    for (uint32_t k = 0; k < 8; ++k)
        putRecord(*map, page, kFirstPageButton + k,
                  at<ButtonRecord::kSize>(buttons, ButtonsLayout::kPageButtons + k * ButtonRecord::kSize),
                  encodeButtonRecord);
    putRecord(*map, page, kButtonKeys, at<ButtonRecord::kSize>(buttons, ButtonsLayout::kKeys), encodeButtonRecord);
    putRecord(*map, page, kButtonArp, at<ButtonRecord::kSize>(buttons, ButtonsLayout::kArp), encodeButtonRecord);
    putRecord(*map, page, kFootswitchTip, at<ButtonRecord::kSize>(buttons, ButtonsLayout::kTip), encodeButtonRecord);
    putRecord(*map, page, kFootswitchRing, at<ButtonRecord::kSize>(buttons, ButtonsLayout::kRing), encodeButtonRecord);
    sendWhenChanged(Reports::Buttons, buttons, m_buttons, buttons.size());

    std::array<uint8_t, Reports::PedalAndStripsSize> pedal{};
    putPedalAndStrips(*map, pedal);
    sendWhenChanged(Reports::PedalAndStrips, pedal, m_pedalAndStrips, pedal.size());

    std::array<uint8_t, Reports::KeyZonesSize> zones{};
    buildKeyZones(*map, zones);
    sendWhenChanged(Reports::KeyZones, zones, m_keyZones, zones.size());
}

void KeyboardConfiguration::uploadFrom48(const Map& map) {
    const AssignmentMapCollBase* pages = knobPagesOf(map);
    const size_t pageCount = pages == nullptr ? 0 : pages->pageCount();
    const int32_t currentIndex = pages == nullptr ? -1 : pages->indexOf(pages->currentPage());

    std::array<uint8_t, Reports::TemplateHeaderSize> header{};
    header[HeaderLayout::kCurrentPage] = static_cast<uint8_t>(std::max(currentIndex, 0) & kSixBits);
    header[HeaderLayout::kPageCount] = static_cast<uint8_t>(pageCount & kSixBits);
    putName(map.templateName(), true, std::span<uint8_t>(header).subspan(HeaderLayout::kTemplateName, 8));
    bool headerAfterPages = false;
    if (header != m_header.bytes) {
        if (header[HeaderLayout::kPageCount] < m_header.bytes[HeaderLayout::kPageCount])
            sendWhenChanged(Reports::TemplateHeader, header, m_header, header.size());
        else
            headerAfterPages = true;
    }

    const auto sendPage = [&](size_t n) {
        const AssignmentMap* page = pages->getPage(n);
        Cache<Reports::KnobPageSize>& cache = m_knobPages[n];
        std::array<uint8_t, Reports::KnobPageSize> report{};
        putKnobs(*page, std::span<uint8_t>(report).subspan(PageLayout::kRecords),
                 std::span<uint8_t>(report).subspan(PageLayout::kNames));
        report[PageLayout::kPageNumber] = static_cast<uint8_t>(n);
        uint8_t changed = 0;
        for (size_t k = 0; k < 8; ++k) {
            const size_t offset = PageLayout::kRecords + k * KnobRecord::kSize;
            if (std::memcmp(report.data() + offset, cache.bytes.data() + offset, KnobRecord::kSize) != 0)
                changed = static_cast<uint8_t>(changed | (1u << k));
        }
        report[PageLayout::kChangedKnobs] = changed;
        sendWhenChanged(Reports::KnobPage, report, cache, PageLayout::kChangedKnobs);
    };
    // Pages past the header's six-bit page numbers cannot be addressed and are not sent.
    const size_t addressable = std::min(pageCount, Reports::MaxKnobPages);
    for (size_t n = 0; n < addressable; ++n)
        if (static_cast<int32_t>(n) != currentIndex)
            sendPage(n);
    if (currentIndex >= 0 && static_cast<size_t>(currentIndex) < addressable)
        sendPage(static_cast<size_t>(currentIndex));

    if (headerAfterPages)
        sendWhenChanged(Reports::TemplateHeader, header, m_header, header.size());

    std::array<uint8_t, Reports::CombinedSize> combined{};
    putPedalAndStrips(map, combined);
    putRecord(map, nullptr, kFootswitchTip, at<ButtonRecord::kSize>(combined, PedalLayout::kTip), encodeButtonRecord);
    putRecord(map, nullptr, kFootswitchRing, at<ButtonRecord::kSize>(combined, PedalLayout::kRing), encodeButtonRecord);
    sendWhenChanged(Reports::Combined, combined, m_pedalAndStrips, combined.size());

    if (m_firmware > 70 && m_revision > 2 && m_keys == 88) {
        std::array<uint8_t, Reports::SecondPedalSize> second{};
        putRecord(map, nullptr, kSecondPedal, at<PedalRecord::kSize>(second, 0), encodePedalRecord);
        sendWhenChanged(Reports::SecondPedal, second, m_secondPedal, 10);
    }

    std::array<uint8_t, Reports::KeyZonesSize> zones{};
    buildKeyZones(map, zones);
    sendWhenChanged(Reports::KeyZones, zones, m_keyZones, zones.size());
}

void KeyboardConfiguration::buildKeyZones(const Map& map, std::span<uint8_t, Reports::KeyZonesSize> report) const {
    const auto zones = map.keyZones().zones();
    const size_t taken = std::min(zones.size(), Reports::KeyZonesSize / KeyZoneRecord::kSize);
    for (size_t i = 0; i < Reports::KeyZonesSize / KeyZoneRecord::kSize; ++i) {
        auto record = at<KeyZoneRecord::kSize>(report, i * KeyZoneRecord::kSize);
        if (i < taken)
            encodeKeyZoneRecord(zones[i], i + 1 == taken ? 127 : zones[i].upperKey(), record);
        else
            encodeOffKeyZoneRecord(record);
    }
}

// --- application mode ---

void KeyboardConfiguration::setVelocityCurve(uint32_t curve) {
    if (curve > kMaxVelocityCurve)
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    std::array<uint8_t, Reports::KeyZonesSize> report{};
    report[VelocityLayout::kUpperKey] = 127;
    report[VelocityLayout::kCurve] = static_cast<uint8_t>(curve & 0x0F);
    if (report == m_keyZones.bytes)
        return;
    if (isLogEnabled(kLogDetail, kLogChannel))
        logPrint(kLogDetail, "%s: new Keybed Velocity Curve %d\n", kLogChannel, static_cast<int>(curve));
    sendWhenChanged(Reports::KeyZones, report, m_keyZones, report.size());
}

void KeyboardConfiguration::configurePedals(std::span<const uint8_t, kPedalPayloadSize> payload) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto tip = payload.subspan(PedalPayload::kTip, ButtonsLayout::kConfigurationSize);
    const auto ring = payload.subspan(PedalPayload::kRing, ButtonsLayout::kConfigurationSize);
    const auto pedal = payload.subspan(PedalPayload::kPedal, PedalLayout::kPedalConfigurationSize);

    if (m_firmware < kFirmwarePagedReports) {
        auto report = m_pedalAndStrips.base();
        std::copy(pedal.begin(), pedal.end(), report.begin() + PedalLayout::kPedal);
        if (!std::equal(pedal.begin(), pedal.end(), m_pedalAndStrips.bytes.begin() + PedalLayout::kPedal)) {
            if (isLogEnabled(kLogDetail, kLogChannel))
                logPrint(kLogDetail, "%s: new Pedal configuration (%d - %d)\n", kLogChannel, pedal[0], pedal[1]);
            if (write(Reports::PedalAndStrips, std::span<const uint8_t>(report).first(Reports::PedalAndStripsSize))) {
                std::copy_n(report.begin(), Reports::PedalAndStripsSize, m_pedalAndStrips.bytes.begin());
                m_pedalAndStrips.known = true;
            }
        }
        auto buttons = m_buttons.base();
        std::copy(tip.begin(), tip.end(), buttons.begin() + ButtonsLayout::kTip);
        std::copy(ring.begin(), ring.end(), buttons.begin() + ButtonsLayout::kRing);
        if (buttons != m_buttons.bytes) {
            if (isLogEnabled(kLogDetail, kLogChannel))
                logPrint(kLogDetail, "%s: new Footswitch configuration (%d - %d, %d - %d)\n", kLogChannel, tip[0],
                         tip[1], ring[0], ring[1]);
            sendWhenChanged(Reports::Buttons, buttons, m_buttons, buttons.size());
        }
        return;
    }

    m_templates.writeCurrentTemplate([&](const Map* map) {
        if (map == nullptr)
            return;
        auto report = m_pedalAndStrips.base();
        std::copy(pedal.begin(), pedal.end(), report.begin() + PedalLayout::kPedal);
        std::copy(tip.begin(), tip.end(), report.begin() + PedalLayout::kTip);
        std::copy(ring.begin(), ring.end(), report.begin() + PedalLayout::kRing);
        if (report == m_pedalAndStrips.bytes)
            return;
        if (isLogEnabled(kLogDetail, kLogChannel))
            logPrint(kLogDetail, "%s: reconfigure Pedal(%d - %d), FS Tip(%d - %d), FS Ring(%d - %d)\n", kLogChannel,
                     pedal[0], pedal[1], tip[0], tip[1], ring[0], ring[1]);
        sendWhenChanged(Reports::Combined, report, m_pedalAndStrips, report.size());
    });
}

void KeyboardConfiguration::configureTouchstrip(std::span<const uint8_t, kTouchstripPayloadSize> payload) {
    std::lock_guard<std::mutex> guard(m_mutex);
    const auto differs = [&] {
        return !std::equal(payload.begin(), payload.end(), m_pedalAndStrips.bytes.begin() + PedalLayout::kLeftStrip);
    };
    const auto log = [&] {
        if (isLogEnabled(kLogDetail, kLogChannel))
            logPrint(kLogDetail, "%s: new Touchstrip configuration (%d, %d)\n", kLogChannel,
                     payload[StripPayload::kLeftMode], payload[StripPayload::kRightMode]);
    };
    const auto send = [&](uint8_t reportId, size_t size) {
        auto report = m_pedalAndStrips.base();
        std::copy(payload.begin(), payload.end(), report.begin() + PedalLayout::kLeftStrip);
        if (write(reportId, std::span<const uint8_t>(report).first(size))) {
            std::copy_n(report.begin(), size, m_pedalAndStrips.bytes.begin());
            m_pedalAndStrips.known = true;
        }
    };

    if (m_firmware < kFirmwarePagedReports) {
        if (!differs())
            return;
        log();
        send(Reports::PedalAndStrips, Reports::PedalAndStripsSize);
        return;
    }
    m_templates.writeCurrentTemplate([&](const Map* map) {
        if (map == nullptr || !differs())
            return;
        log();
        send(Reports::Combined, Reports::CombinedSize);
    });
}

} // namespace OV::QHL2::SERVER::KeyboardMK1
