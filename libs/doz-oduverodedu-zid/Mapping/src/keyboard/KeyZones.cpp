// The keyboard's key zones: the zone record, the ordered zone set with its editing operations, and their XML form.

#include "OV/QHL2/PlenaraDirix.h"
#include "OV/QHL2/XmlOutput.h"
#include "model/NoteNames.h"

#include "../xml/XmlValues.h"

#include <algorithm>
#include <string_view>

namespace OV::QHL2::Plenara::DirixMK1 {

namespace {

constexpr const char* kZoneElement = "KeyZone";
constexpr uint32_t kColourStep = 3;
constexpr uint32_t kColourCycle = 16;

// Limits before narrowing: 300 with a limit of 100 gives 100, while a plain cast to uint8_t would
// give 44.
uint8_t atMost(uint32_t value, uint8_t limit) {
    return static_cast<uint8_t>(std::min<uint32_t>(value, limit));
}

// An unsigned number read from a file; a text that is no such number reads as 0.
uint32_t unsignedText(XmlNode element) {
    return Xml::unsignedText(element);
}

} // namespace

// --- KeyZone ---

KeyZone KeyZone::defaultZone() {
    KeyZone zone;
    zone.m_id = "Key Zone 1";
    return zone;
}

std::string KeyZone::displayName() const {
    if (m_off)
        return "Off";
    if (m_lowerKey == m_upperKey)
        return noteName(m_lowerKey);
    return noteName(m_lowerKey) + " - " + noteName(m_upperKey);
}

std::string KeyZone::listText() const {
    return m_label.empty() ? displayName() : m_label;
}

// Each end is limited on its own and the two are not put in order. A lower key above the upper one
// is kept here and left for KeyZones::isValid to refuse.
void KeyZone::setRange(uint32_t lower, uint32_t upper) {
    m_lowerKey = atMost(lower, kMaxKey);
    m_upperKey = atMost(upper, kMaxKey);
}

void KeyZone::setColorIndex(uint32_t index) {
    m_colorIndex = atMost(index, kMaxColorIndex);
}

void KeyZone::setMidiChannel(uint32_t channel) {
    m_midiChannel = atMost(channel, kMaxMidiChannel);
}

void KeyZone::setTranspose(int32_t semitones) {
    m_transpose = static_cast<int8_t>(std::clamp<int32_t>(semitones, -kMaxTranspose, kMaxTranspose));
}

void KeyZone::setVelocityCurve(int32_t curve) {
    m_velocityCurve = static_cast<uint8_t>(std::clamp<int32_t>(curve, 0, kMaxVelocityCurve));
}

void KeyZone::setLedMode(uint32_t mode) {
    m_ledMode = atMost(mode, kMaxLedMode);
}

// Starts from a fresh zone, so an absent child element leaves the default value. Numbers are
// limited to their ranges and unknown elements are ignored. With another element name the zone
// stays as it was.
bool KeyZone::readXml(XmlNode element) {
    if (std::string_view(element.name()) != kZoneElement)
        return false;
    *this = KeyZone{};
    m_id = element.attribute("id").value();
    for (XmlNode child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != XmlNodeKind::Element)
            continue;
        // An id element overrides the id attribute read above. The off element counts by its
        // presence, whatever its text, which is why writeXml writes it only for a zone that is
        // off.
        const std::string_view name = child.name();
        if (name == "label")
            m_label = Xml::textOf(child);
        else if (name == "id")
            m_id = Xml::textOf(child);
        else if (name == "lowerKey")
            m_lowerKey = atMost(unsignedText(child), kMaxKey);
        else if (name == "upperKey")
            m_upperKey = atMost(unsignedText(child), kMaxKey);
        else if (name == "velocityCurve")
            setVelocityCurve(Xml::signedText(child));
        else if (name == "color-index")
            setColorIndex(unsignedText(child));
        else if (name == "transpose")
            setTranspose(Xml::signedText(child));
        else if (name == "channel")
            setMidiChannel(unsignedText(child));
        else if (name == "off")
            m_off = true;
        else if (name == "ledMode")
            setLedMode(unsignedText(child));
    }
    return true;
}

void KeyZone::writeXml(XmlOutput& out) const {
    out.openElement(kZoneElement);
    if (!m_id.empty())
        out.attribute("id", m_id);
    if (!m_label.empty())
        out.textElement("label", m_label);
    out.numberElement("lowerKey", uint32_t{m_lowerKey});
    out.numberElement("upperKey", uint32_t{m_upperKey});
    out.numberElement("velocityCurve", uint32_t{m_velocityCurve});
    out.numberElement("transpose", int32_t{m_transpose});
    out.numberElement("color-index", uint32_t{m_colorIndex});
    out.numberElement("channel", uint32_t{m_midiChannel});
    out.numberElement("ledMode", uint32_t{m_ledMode});
    if (m_off)
        out.emptyElement("off");
    out.closeElement();
}

// --- KeyZones ---

KeyZones::KeyZones() {
    addDefaultZone();
}

// Keeps the set ordered by upper key and refuses a second zone with the same one. Lower keys are
// not looked at, so gaps and overlaps can get in here; isValid finds them.
bool KeyZones::insert(const KeyZone& zone) {
    const auto at = std::lower_bound(m_zones.begin(), m_zones.end(), zone.upperKey(),
                                     [](const KeyZone& z, uint8_t upper) { return z.upperKey() < upper; });
    if (at != m_zones.end() && at->upperKey() == zone.upperKey())
        return false;
    m_zones.insert(at, zone);
    return true;
}

// Splits the last zone in half if it has more than one key: 60 to 71 has 12 keys, is split at 66
// and gives 60 to 65 and 66 to 71. Otherwise an earlier, wider zone gives up a key. An empty or
// full set stays as it is.
void KeyZones::addZone() {
    if (m_zones.empty() || m_zones.size() >= kMaxZones)
        return;
    const KeyZone& last = m_zones.back();
    if (last.keyCount() > 1) {
        splitAt(last.lowerKey() + static_cast<int32_t>(last.keyCount() / 2));
        return;
    }
    // The nearest zone before the last that spans more than one key (the search stops at the first zone).
    size_t wide = m_zones.size() - 1;
    while (wide > 0) {
        --wide;
        if (m_zones[wide].keyCount() > 1)
            break;
    }
    if (m_zones[wide].keyCount() <= 1)
        return; // every zone spans one key: there is no key to give up
    // The wide zone loses its top key and the zones after it move down by one, which frees the
    // highest key for the new zone. With M for kMaxKey, zones 0 to M-1 and M to M become 0 to M-2
    // and M-1 to M-1, and the added one is M to M.
    m_zones[wide].setUpperKey(m_zones[wide].upperKey() - 1u);
    for (size_t i = wide + 1; i < m_zones.size(); ++i)
        m_zones[i].setRange(m_zones[i].lowerKey() - 1u, m_zones[i].upperKey() - 1u);
    KeyZone appended = m_zones.back();
    appended.setRange(appended.upperKey() + 1u, KeyZone::kMaxKey);
    appended.setColorIndex((appended.colorIndex() + kColourStep) % kColourCycle);
    m_zones.push_back(appended);
}

void KeyZones::splitAt(int32_t key) {
    if (m_zones.size() >= kMaxZones || key < 0 || key > KeyZone::kMaxKey)
        return;
    const auto holder = std::find_if(m_zones.begin(), m_zones.end(),
                                     [key](const KeyZone& z) { return z.lowerKey() <= key && key <= z.upperKey(); });
    // A key that lies in no zone, or in a zone of one key, changes nothing.
    if (holder == m_zones.end() || holder->keyCount() <= 1)
        return;
    const size_t index = static_cast<size_t>(holder - m_zones.begin());
    const KeyZone original = *holder;
    const uint32_t splitKey = static_cast<uint32_t>(key);
    KeyZone first = original;
    KeyZone second = original;
    // The split key normally starts the second zone: 10 to 20 split at 15 gives 10 to 14 and 15 to
    // 20. At the lowest key that would leave the first zone without keys, so this key becomes a
    // zone of its own: 10 to 10 and 11 to 20.
    if (splitKey == original.lowerKey()) {
        first.setRange(splitKey, splitKey);
        second.setRange(splitKey + 1, original.upperKey());
    } else {
        first.setRange(original.lowerKey(), splitKey - 1);
        second.setRange(splitKey, original.upperKey());
    }
    // The lower part keeps the label and the off state; the upper part starts unlabelled and
    // switched on.
    second.setLabel({});
    second.setOff(false);
    // Colours advance by 3 and wrap at 16, so 14 is followed by 1. If the next zone already has
    // colour 1, the step is doubled and gives 4, so the new zone differs from both neighbours.
    const uint32_t nextColour = (original.colorIndex() + kColourStep) % kColourCycle;
    const bool followerHasIt = index + 1 < m_zones.size() && m_zones[index + 1].colorIndex() == nextColour;
    second.setColorIndex(followerHasIt ? (original.colorIndex() + 2 * kColourStep) % kColourCycle : nextColour);
    m_zones[index] = first;
    m_zones.insert(m_zones.begin() + static_cast<std::ptrdiff_t>(index) + 1, second);
}

// A neighbour takes over the removed keys so that no gap opens: of 0 to 9, 10 to 19 and 20 to 29,
// removing index 1 leaves 0 to 19 and 20 to 29. Only the first zone hands its keys upwards. A
// single remaining zone is not removed.
void KeyZones::removeZone(size_t index) {
    if (m_zones.size() <= 1 || index >= m_zones.size())
        return;
    const KeyZone removed = m_zones[index];
    if (index > 0) {
        KeyZone& previous = m_zones[index - 1];
        previous.setRange(previous.lowerKey(), removed.upperKey());
    } else {
        KeyZone& next = m_zones[1];
        next.setRange(removed.lowerKey(), next.upperKey());
    }
    m_zones.erase(m_zones.begin() + static_cast<std::ptrdiff_t>(index));
}

// Moves the border to the zone before, so the first zone is left alone. Both zones keep at least
// one key: with 10 to 19 before 20 to 30, key 5 is raised to 11, giving 10 to 10 and 11 to 30.
void KeyZones::setLowerKey(size_t index, int32_t key) {
    if (index == 0 || index >= m_zones.size() || key == m_zones[index].lowerKey())
        return;
    KeyZone& zone = m_zones[index];
    KeyZone& previous = m_zones[index - 1];
    const int32_t least = previous.lowerKey() + 1;
    // std::clamp requires a lower bound that does not exceed the upper one, so this test has to
    // come first.
    if (least > zone.upperKey())
        return; // a set stored by replaceAt may leave no room
    const int32_t lower = std::clamp<int32_t>(key, least, zone.upperKey());
    zone.setLowerKey(static_cast<uint32_t>(lower));
    previous.setUpperKey(static_cast<uint32_t>(lower - 1));
}

// Mirrors setLowerKey for the border to the following zone, so the last zone is left alone. With
// 10 to 19 before 20 to 30, key 40 is lowered to 29, giving 10 to 29 and 30 to 30.
void KeyZones::setUpperKey(size_t index, int32_t key) {
    if (index + 1 >= m_zones.size() || key == m_zones[index].upperKey())
        return;
    KeyZone& zone = m_zones[index];
    KeyZone& next = m_zones[index + 1];
    const int32_t most = next.upperKey() - 1;
    if (zone.lowerKey() > most)
        return; // a set stored by replaceAt may leave no room
    const int32_t upper = std::clamp<int32_t>(key, zone.lowerKey(), most);
    zone.setUpperKey(static_cast<uint32_t>(upper));
    next.setLowerKey(static_cast<uint32_t>(upper + 1));
}

// The zone is stored as given, without fitting its neighbours to it, and may land at another index
// because insert orders by upper key.
bool KeyZones::replaceAt(size_t index, const KeyZone& zone) {
    if (index >= m_zones.size())
        return false;
    // Checked before the erase: when no other zone has this upper key, insert cannot refuse the
    // new zone after the old one is gone.
    for (size_t i = 0; i < m_zones.size(); ++i)
        if (i != index && m_zones[i].upperKey() == zone.upperKey())
            return false;
    m_zones.erase(m_zones.begin() + static_cast<std::ptrdiff_t>(index));
    insert(zone);
    return true;
}

// Valid means 1 to kMaxZones zones that cover key 0 to kMaxKey in order, without gap or overlap.
bool KeyZones::isValid() const {
    if (m_zones.empty() || m_zones.size() > kMaxZones || m_zones.front().lowerKey() != 0 ||
        m_zones.back().upperKey() != KeyZone::kMaxKey)
        return false;
    for (size_t i = 0; i < m_zones.size(); ++i) {
        if (m_zones[i].upperKey() < m_zones[i].lowerKey())
            return false;
        if (i > 0 && m_zones[i].lowerKey() != m_zones[i - 1].upperKey() + 1)
            return false;
    }
    return true;
}

// The result tells only whether every child element was a zone: a set that is not valid is
// replaced by the default zone and can still give true. A foreign child ends the reading, and the
// zones before it stay if they form a valid set. Another element name leaves the set untouched.
bool KeyZones::readXml(XmlNode element) {
    if (std::string_view(element.name()) != Map::kKeyZonesName)
        return false;
    m_zones.clear();
    bool allZones = true;
    for (XmlNode child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != XmlNodeKind::Element)
            continue;
        KeyZone zone;
        if (!zone.readXml(child)) {
            allZones = false;
            break;
        }
        insert(zone);
    }
    if (!isValid()) {
        m_zones.clear();
        addDefaultZone();
    }
    return allZones;
}

void KeyZones::writeXml(XmlOutput& out) const {
    out.openElement(Map::kKeyZonesName);
    for (const KeyZone& zone : m_zones)
        zone.writeXml(out);
    out.closeElement();
}

} // namespace OV::QHL2::Plenara::DirixMK1
