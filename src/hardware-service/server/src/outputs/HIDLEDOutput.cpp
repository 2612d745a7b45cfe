/*
 * Turns the bytes of an LED store into device brightness and sends them as HID output reports. The
 * layout's runs are flattened into one role per LED, and the role picks the levels or the replaced
 * value for that LED. convertLEDs computes each byte directly, while HIDLEDOutput looks it up in
 * two tables that are rebuilt when a level or the maximum changes. A new rule for a role must go
 * into both paths for them to agree. HIDLEDOutput holds the layout by reference, so the layout has
 * to outlive it.
 */
#include "outputs/HIDLEDOutput.h"

#include <algorithm>
#include <cstring>

namespace OV::QHL2::SERVER::Outputs {

namespace {

// Runs are inclusive at both ends: first 2 and last 4 mark LEDs 2, 3 and 4. The size test cuts off
// a run that reaches past the layout's LED count.
void mark(std::vector<LEDRole>& roles, std::span<const LEDRun> runs, LEDRole role) {
    for (const auto& run : runs) {
        for (uint32_t i = run.first; i <= run.last && i < roles.size(); ++i)
            roles[i] = role;
    }
}

} // namespace

// Later marks overwrite earlier ones: where runs overlap, AlwaysOn wins over FullOrOff, and
// FullOrOff over SecondFactor.
std::vector<LEDRole> ledRoles(const HIDLEDLayout& layout) {
    std::vector<LEDRole> roles(layout.ledCount, LEDRole::Plain);
    mark(roles, layout.secondFactorLEDs, LEDRole::SecondFactor);
    mark(roles, layout.fullOrOff, LEDRole::FullOrOff);
    mark(roles, layout.alwaysOn, LEDRole::AlwaysOn);
    return roles;
}

void convertLEDs(const Interfaces::LEDsV1& store, const HIDLEDLayout& layout, std::span<const LEDRole> roles,
                 std::span<uint8_t> out) {
    const auto levels =
        layout.levels == LevelFunction::Scaled ? store.computeLevelsScaled(layout.factor) : store.computeLevels();
    const auto second = layout.secondFactorLEDs.empty() ? levels : store.computeLevelsScaled(layout.secondFactor);
    const uint32_t count =
        std::min<uint32_t>({layout.ledCount, store.ledCount(), uint32_t(out.size()), uint32_t(roles.size())});
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t value = store.ledByte(i);
        const auto* use = &levels;
        switch (roles[i]) {
        case LEDRole::Plain:
            break;
        case LEDRole::SecondFactor:
            use = &second;
            break;
        case LEDRole::FullOrOff:
            value = value == kFullValue ? kFullValue : 0;
            break;
        case LEDRole::AlwaysOn:
            value = kFullValue;
            break;
        }
        out[i] = store.toDeviceBrightness(value, use->base, use->slope);
    }
    // Bytes with no LED behind them become 0 instead of keeping what the caller's buffer held.
    std::fill(out.begin() + count, out.end(), uint8_t{0});
}

// Row 0 holds the normal levels and row 1 those of the second factor; without second-factor LEDs
// both rows are equal. The returned reference is to the member tables, so a later rebuild changes
// what it shows.
const std::array<std::array<uint8_t, 256>, 2>& BrightnessTables::forLevels(const Interfaces::LEDsV1& store) {
    const uint32_t on = store.onLevel(), off = store.dimLevel();
    if (on == m_on && off == m_off && store.ledMaximum() == m_maximum)
        return m_tables;
    const auto first =
        m_layout.levels == LevelFunction::Scaled ? store.computeLevelsScaled(m_layout.factor) : store.computeLevels();
    const auto second = m_layout.secondFactorLEDs.empty() ? first : store.computeLevelsScaled(m_layout.secondFactor);
    for (uint32_t value = 0; value < 256; ++value) {
        m_tables[0][value] = store.toDeviceBrightness(uint8_t(value), first.base, first.slope);
        m_tables[1][value] = store.toDeviceBrightness(uint8_t(value), second.base, second.slope);
    }
    m_on = on;
    m_off = off;
    m_maximum = store.ledMaximum();
    return m_tables;
}

HIDLEDOutput::HIDLEDOutput(const HIDLEDLayout& layout)
    : m_layout(layout), m_roles(ledRoles(layout)), m_tables(layout), m_converted(layout.ledCount),
      m_shadow(layout.ledCount, 0xFF) {
    size_t largest = 0;
    for (const auto& report : layout.reports)
        largest = std::max<size_t>(largest, report.count);
    // Room for the report ID and the longest report, so that write can refill the buffer without a
    // new allocation.
    m_report.reserve(largest + 1);
}

bool HIDLEDOutput::write(const Interfaces::LEDsV1& store, OutputPort& port, bool /*force*/) {
    const auto& tables = m_tables.forLevels(store);
    // With a store shorter than the layout, the bytes past its end are not converted and stay at
    // the 0 they got at construction.
    const uint32_t count = std::min<uint32_t>(store.ledCount(), uint32_t(m_converted.size()));
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t value = store.ledByte(i);
        switch (m_roles[i]) {
        case LEDRole::Plain:
            m_converted[i] = tables[0][value];
            break;
        case LEDRole::SecondFactor:
            m_converted[i] = tables[1][value];
            break;
        case LEDRole::FullOrOff:
            m_converted[i] = tables[0][value == kFullValue ? kFullValue : 0];
            break;
        case LEDRole::AlwaysOn:
            m_converted[i] = tables[0][kFullValue];
            break;
        }
    }
    bool allWritten = true;
    for (const auto& range : m_layout.reports) {
        if (range.first + range.count > m_converted.size())
            continue; // a range past the store is a table fault; it is never sent
        const uint8_t* bytes = m_converted.data() + range.first;
        uint8_t* shadow = m_shadow.data() + range.first;
        if (m_layout.changeDetection && std::memcmp(bytes, shadow, range.count) == 0)
            continue;
        m_report.assign(1, range.reportId);
        m_report.insert(m_report.end(), bytes, bytes + range.count);
        if (port.writeOutputReport(m_report)) {
            std::memcpy(shadow, bytes, range.count);
        } else {
            // One failed report does not stop the others. Its shadow stays old, so the next write
            // tries it again while the bytes still differ.
            allWritten = false;
        }
    }
    return allWritten;
}

void HIDLEDOutput::forgetShadow() {
    std::fill(m_shadow.begin(), m_shadow.end(), uint8_t{0xFF});
}

} // namespace OV::QHL2::SERVER::Outputs
