/*
 * Keeps one byte per LED of a controller, lets callers change colour, brightness or RGB levels,
 * and sends all bytes as one message when something changed. The setters other than clearAll end
 * in LEDs::setLED, which stores the byte and marks the object dirty; sendUpdate clears the mark,
 * copies the bytes and sends them. LEDsV1 puts the LED's kind in front of that path, since mono,
 * indexed and RGB LEDs use different byte formats. An optional LEDTables::Table supplies kinds,
 * groups and element indices, which the constructor caches; without it each index counts as a
 * single LED.
 */
#include "OV/QHL2/LEDInterface.h"

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/LEDTables.h"
#include "OV/UIA/PictureColour.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace OV::QHL2::Interfaces {

namespace {

constexpr uint8_t kWhiteBrightness0 = 124; // colour 31, brightness step 0
// A colour byte holds the colour in bits 2-6 and the brightness step in bits 0-1, so white at step
// 0 is 31 * 4 = 124.
constexpr uint8_t kColourBits = 0x7C;
// The kind byte of an index without an LED; other kind bytes hold the kind in bits 0-1 and the component above.
constexpr uint8_t kNoLEDKind = 0xFF;
constexpr uint8_t kUnpackedKind = 0xFE; // a kind above 3: looked up each time
// Bounds the group scans, so they end even with a table that describes every index.
constexpr uint32_t kMaxLedScan = 0x10000;
constexpr uint32_t kNoElementLED = 0xFFFFFFFF;
constexpr uint32_t kElementClasses = 8;
constexpr uint32_t kCachedElements = 256;

// The percentages a mono LED shows for the brightness steps 0-3: 0 %, 30 %, 100 % and (above 228) again 100 %.
constexpr std::array<uint8_t, 4> kMonoStepBytes = {128, 158, 228, 255};

constexpr std::array<std::string_view, 19> kColourNames = {
    "Red",  "Orange", "Light Orange", "Warm Yellow", "Yellow",  "Lime",    "Green", "Mint", "Cyan", "Turquoise",
    "Blue", "Plum",   "Violet",       "Purple",      "Magenta", "Fuchsia", "Black", "Grey", "White"};

// An RGB channel 0.0-1.0 as a level byte 0-127.
uint8_t levelOfChannel(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 127;
    // 0.5 becomes 64. Values just below 1.0 would round to 128 and set bit 7, which marks a
    // percentage: 0.998 * 128 = 127.7, hence the limit.
    return static_cast<uint8_t>(std::min(127.0f, std::round(value * 128.0f)));
}

// The palette row of an LED colour index: colours 1-19 are rows 0-18, 30 is grey, everything else white.
std::size_t paletteRowOfColour(uint32_t colour) {
    if (colour >= 1 && colour <= 19)
        return colour - 1;
    if (colour == 30)
        return 17;
    return 18;
}

} // namespace

// Numbers start at 0 in palette row order: 0 is Red, 17 Grey, 18 White. The LED colour indices
// 1-19 are one higher.
std::string_view colorName(uint32_t colourNumber) {
    return colourNumber < kColourNames.size() ? kColourNames[colourNumber] : std::string_view("<Undefined>");
}

// Bit 7 selects a percentage: 178 is 50 %, and 228 or more is 100 %. Below 128 the scale has two
// slopes, 96 giving 0.75 and each later step 1/124, so that it meets 1.0 at 127.
float decodeLevelByte(uint8_t byte) {
    if (byte & 0x80) {
        const uint32_t percent = byte >= 229 ? 100u : (byte & 0x7Fu);
        return static_cast<float>(percent) * 0.01f;
    }
    if (byte <= 96)
        return static_cast<float>(byte) / 128.0f;
    if (byte == 127)
        return 1.0f;
    return 0.75f + static_cast<float>(byte - 96) * 0.008064516f;
}

// Uses the same two byte forms, but with a scale per section so that sixths of the colour circle
// come out exact: percentages 17, 33, 67 and 83 give 1/6, 1/3, 2/3 and 5/6, as do the plain bytes
// 21, 43, 85 and 107. The middle sections keep the plain scale, where 50 % and byte 64 both give
// 0.5.
float decodeHueByte(uint8_t byte) {
    if (byte & 0x80) {
        const uint32_t p = byte >= 229 ? 100u : (byte & 0x7Fu);
        const float value = static_cast<float>(p);
        if (p <= 17)
            return value * 0.009803922f;
        if (p <= 33)
            return value * 0.010101011f;
        if (p >= 51 && p <= 67)
            return value * 0.0099502485f;
        if (p >= 68 && p <= 106)
            return value * 0.01004016f;
        return value * 0.01f;
    }
    const float value = static_cast<float>(byte);
    if (byte <= 21)
        return value * 0.007936508f;
    if (byte <= 43)
        return value * 0.007751938f;
    if (byte >= 65 && byte <= 85)
        return value * 0.007843138f;
    if (byte >= 86 && byte <= 107)
        return value * 0.0077881617f;
    return value / 128.0f;
}

// --- LEDs ---

LEDs::LEDs(uint32_t count, const LEDTables::Table* table)
    : m_count(count), m_bytes(std::make_unique<std::atomic<uint8_t>[]>(count)), m_table(table) {
    for (uint32_t i = 0; i < m_count; ++i)
        m_bytes[i].store(kWhiteBrightness0, std::memory_order_relaxed);
    if (!m_table)
        return;
    m_kinds = std::make_unique<uint8_t[]>(count);
    for (uint32_t i = 0; i < m_count; ++i) {
        LEDInfo info{i};
        if (!LEDTables::describe(*m_table, info))
            m_kinds[i] = kNoLEDKind;
        else
            m_kinds[i] = info.kind < 4 ? static_cast<uint8_t>(info.kind | (info.component << 2)) : kUnpackedKind;
    }
    // Ends at the first index the table does not describe, just as scanGroupStart does, so the
    // cached list and a fresh scan agree. Groups behind such a gap are not listed.
    for (uint32_t led = 0; led < kMaxLedScan; ++led) {
        LEDInfo probe{led};
        if (!LEDTables::describe(*m_table, probe))
            break;
        if (probe.groupKind != kSingleLED && probe.position == 0 && probe.row == 0)
            m_groupStarts.push_back(probe);
    }
    m_elements.resize(kElementClasses);
    // First sizes each class by its highest element, capped at 255, then fills it below. Elements
    // that no run covers keep the kNoElementLED mark, so a miss is answered from the cache as
    // well.
    for (const LEDTables::ElementRun& run : m_table->elements) {
        if (run.elementClass >= kElementClasses)
            continue;
        std::vector<LEDInfo>& records = m_elements[run.elementClass];
        const uint32_t last = std::min<uint32_t>(run.lastElement, kCachedElements - 1);
        if (records.size() <= last)
            records.resize(last + 1, LEDInfo{kNoElementLED});
    }
    for (uint32_t elementClass = 0; elementClass < kElementClasses; ++elementClass) {
        std::vector<LEDInfo>& records = m_elements[elementClass];
        for (uint32_t element = 0; element < records.size(); ++element) {
            if (!LEDTables::findElement(*m_table, elementClass, element, records[element]))
                records[element] = LEDInfo{kNoElementLED};
        }
    }
}

LEDs::~LEDs() = default;

uint8_t LEDs::ledByte(uint32_t index) const {
    return index < m_count ? m_bytes[index].load(std::memory_order_relaxed) : 0;
}

// Returns true only for a real change, so repeated writes of the same value cause no new message.
// The byte is stored before the mark is set; the other way round, a flush could clear the mark and
// still copy the old byte.
bool LEDs::setLED(uint32_t index, uint8_t value) {
    if (index >= m_count)
        return false;
    std::atomic<uint8_t>& byte = m_bytes[index];
    if (byte.load(std::memory_order_relaxed) == value)
        return false;
    byte.store(value, std::memory_order_relaxed);
    markDirty();
    return true;
}

bool LEDs::setColor(uint32_t index, uint32_t colour) {
    const uint8_t oldStep = ledByte(index) & 3;
    return setLED(index, static_cast<uint8_t>((colour << 2) | oldStep));
}

// A brightness above 3 would run into the colour bits: colour 5 with step 3 is 23, but with 4 it
// becomes 24, colour 6.
bool LEDs::setColorAndBrightness(uint32_t index, uint32_t colour, uint32_t brightness) {
    return setLED(index, static_cast<uint8_t>(colour * 4 + brightness));
}

// Keeps the colour, but an LED without one turns white, as it would otherwise have no colour to
// light up in: byte 0 with step 2 becomes 126.
bool LEDs::setBrightness(uint32_t index, uint32_t brightness) {
    const uint8_t colour = ledByte(index) & kColourBits;
    return setLED(index, static_cast<uint8_t>(brightness + (colour != 0 ? colour : kColourBits)));
}

bool LEDs::clearLED(uint32_t index) {
    return setLED(index, 0);
}

bool LEDs::clearAll() {
    bool anyLit = false;
    for (uint32_t i = 0; i < m_count; ++i)
        anyLit |= m_bytes[i].exchange(0, std::memory_order_relaxed) != 0;
    if (anyLit)
        markDirty();
    return anyLit;
}

bool LEDs::getLEDRange(LEDInfo& info) const {
    if (m_table)
        return LEDTables::describe(*m_table, info);
    if (info.index >= m_count)
        return false;
    info = LEDInfo{info.index};
    return true;
}

// Elements outside the cached records, such as those above 255, are searched in the table on each
// call.
bool LEDs::getLEDIndex(uint32_t elementClass, uint32_t element, LEDInfo& info) const {
    if (!m_table)
        return false;
    if (elementClass < m_elements.size() && element < m_elements[elementClass].size()) {
        const LEDInfo& record = m_elements[elementClass][element];
        if (record.index == kNoElementLED)
            return false;
        info = record;
        return true;
    }
    return LEDTables::findElement(*m_table, elementClass, element, info);
}

bool LEDs::kindOf(uint32_t index, uint8_t& kind, uint8_t& component) const {
    if (!m_kinds || index >= m_count || m_kinds[index] == kUnpackedKind) {
        LEDInfo info{index};
        if (!getLEDRange(info))
            return false;
        kind = info.kind;
        component = info.component;
        return true;
    }
    const uint8_t packed = m_kinds[index];
    if (packed == kNoLEDKind)
        return false;
    kind = packed & 3;
    component = static_cast<uint8_t>(packed >> 2);
    return true;
}

bool LEDs::findGroupStart(uint8_t groupKind, uint32_t number, LEDInfo& info) const {
    if (!m_table || groupKind == kSingleLED)
        return scanGroupStart(groupKind, number, info);
    uint32_t seen = 0;
    for (const LEDInfo& start : m_groupStarts) {
        // The count goes up only when the kind matches, as && stops early; number 0 is the first
        // group of that kind.
        if (start.groupKind == groupKind && seen++ == number) {
            info = start;
            return true;
        }
    }
    return false;
}

bool LEDs::scanGroupStart(uint8_t groupKind, uint32_t number, LEDInfo& info) const {
    uint32_t seen = 0;
    for (uint32_t led = 0; led < kMaxLedScan; ++led) {
        LEDInfo probe{led};
        if (!getLEDRange(probe))
            return false;
        if (probe.groupKind != groupKind || probe.position != 0 || probe.row != 0)
            continue;
        if (seen++ == number) {
            info = probe;
            return true;
        }
    }
    return false;
}

bool LEDs::nextInRange(LEDInfo& info) const {
    if (info.index >= m_count || info.groupKind == kSingleLED || info.position + 1 >= info.groupSize)
        return false;
    info.index += info.kind == kRGBLED ? 3 : 1;
    info.position += 1;
    return true;
}

bool LEDs::nextRow(LEDInfo& info) const {
    if (info.index >= m_count || info.rows == 0 || info.row + 1 >= info.rows)
        return false;
    const uint32_t width = info.kind == kRGBLED ? 3 : 1;
    info.index += width * info.groupSize - info.position;
    info.row += 1;
    return true;
}

bool LEDs::sendUpdate(Controller& proxy, bool force) {
    const bool connected = proxy.isConnected();
    // Without focus or host transport control nothing is sent, the mark stays set for a later
    // flush, and a connected controller still reports true.
    if (!connected || (!proxy.hasFocus() && !proxy.hostTransportControl()))
        return connected;
    if (!force && !isDirty())
        return false;
    // Cleared before the bytes are copied: a change made during the copy sets the mark again and
    // goes out with the next flush. Clearing it afterwards would lose that change.
    m_dirty.exchange(0, std::memory_order_acq_rel);

    Message message(Codes::LEDUpdate, Message::kPayloadOffset + 4 + size_t(m_count));
    message.setRequestSize(m_count + 8);
    message.setReply(Message::kPayloadOffset, 0);
    message.setWord(LEDFrame::kCountOffset, m_count);
    uint8_t* out = message.data() + LEDFrame::kBytesOffset;
    for (uint32_t i = 0; i < m_count; ++i)
        out[i] = m_bytes[i].load(std::memory_order_relaxed);

    if (proxy.send(message))
        return true;
    // The bytes did not arrive: the next flush sends them again, forced or not.
    markDirty();
    return false;
}

// --- LEDsV1 ---

LEDsV1::LEDsV1(uint32_t count, const LEDTables::Table* table, const Palette* palette, uint8_t maximum)
    : LEDs(count, table), m_palette(palette), m_maximum(maximum) {
    // Replaces the white start value of the base class, which would be wrong for mono and RGB
    // bytes, by 0.
    for (uint32_t i = 0; i < count; ++i)
        LEDs::setLED(i, 0);
}

bool LEDsV1::setColor(uint32_t index, uint32_t colour) {
    uint8_t kind = 0;
    uint8_t component = 0;
    if (!kindOf(index, kind, component) || kind != kIndexedLED)
        return false;
    return LEDs::setColor(index, colour);
}

bool LEDsV1::setColorAndBrightness(uint32_t index, uint32_t colour, uint32_t brightness) {
    uint8_t kind = 0;
    uint8_t component = 0;
    if (!kindOf(index, kind, component))
        return false;
    switch (kind) {
    case kMonoLED:
        // Colour 0 means off for a mono LED, whatever the step. This path reports true even if the
        // byte was 0 already.
        if (colour == 0 || brightness >= kMonoStepBytes.size()) {
            LEDs::setLED(index, 0);
            return true;
        }
        return LEDs::setLED(index, kMonoStepBytes[brightness]);
    case kIndexedLED:
        return LEDs::setLED(index, static_cast<uint8_t>(((colour << 2) & 0xFF) + brightness));
    case kRGBLED: {
        if (colour == 0)
            return setRGB(index, 0, 0, 0);
        const PaletteRow& row = getPalette()[paletteRowOfColour(colour)];
        // A palette word holds red, green and blue from bit 16 down: 0x7F2000 gives 127, 32, 0.
        // Steps 2 and 3 take the lit word, others the dim one.
        const uint32_t word = brightness == 2 || brightness == 3 ? row.lit : row.dim;
        return setRGB(index, uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word));
    }
    default:
        return false;
    }
}

// Unlike the base class, an indexed LED without a colour gets no white here, and RGB LEDs refuse a
// bare brightness.
bool LEDsV1::setBrightness(uint32_t index, uint32_t brightness) {
    uint8_t kind = 0;
    uint8_t component = 0;
    if (!kindOf(index, kind, component))
        return false;
    switch (kind) {
    case kIndexedLED:
        return LEDs::setLED(index, static_cast<uint8_t>(brightness + (ledByte(index) & kColourBits)));
    case kMonoLED:
        if (brightness >= kMonoStepBytes.size())
            return false;
        return LEDs::setLED(index, kMonoStepBytes[brightness]);
    default:
        return false;
    }
}

bool LEDsV1::clearLED(uint32_t index) {
    uint8_t kind = 0;
    uint8_t component = 0;
    if (!kindOf(index, kind, component))
        return false;
    if (kind != kRGBLED)
        return LEDs::setLED(index, 0);
    // Only the first byte of an RGB LED clears it, and then all three; the other two indices
    // change nothing.
    return component == 0 && setRGB(index, 0, 0, 0);
}

namespace {

// Rounds to the nearest whole number (exact halves as the rounding says) and keeps the result inside 0..upper;
// NaN gives 0.
uint32_t roundedWithin(double value, double upper, LEDsV1::Rounding rounding = LEDsV1::Rounding::HalvesAwayFromZero) {
    if (!(value > 0.0)) {
        return 0;
    }
    const double limited = std::min(value, upper);
    if (rounding == LEDsV1::Rounding::HalvesToEven) {
        const double below = std::floor(limited);
        const double rest = limited - below;
        const bool up = rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0);
        return static_cast<uint32_t>(up ? below + 1.0 : below);
    }
    return static_cast<uint32_t>(std::round(limited));
}

// NaN passes through both comparisons unchanged, so callers have to deal with it themselves.
float limited(float value, float low, float high) {
    return std::min(std::max(value, low), high);
}

} // namespace

// The two values form the line used by toDeviceBrightness: the result at 0 % and the rise per
// percent. On-level 100 makes a = 1.0 and dim level 125 makes b = 0.5, so the line runs from half
// the maximum at 0 % to the maximum at 100 %.
LEDsV1::Levels LEDsV1::computeLevels() const {
    const float a = 0.1f + 0.009f * static_cast<float>(onLevel());
    const float b = 0.004f * static_cast<float>(dimLevel());
    const float m = m_maximum;
    return Levels{m * a * b, (1.0f - b) * a * (m * 0.01f)};
}

// The same line with narrower limits. The factor is applied after the limits, so the share s may
// leave 0.25-0.5.
LEDsV1::Levels LEDsV1::computeLevelsScaled(float factor) const {
    const float r = limited(0.01f * static_cast<float>(onLevel()), 0.5f, 1.0f);
    const float s = limited(0.01f * static_cast<float>(dimLevel()), 0.25f, 0.5f) * factor;
    const float m = m_maximum;
    return Levels{m * r * s, m * r * ((1.0f - s) * 0.01f)};
}

// Plain bytes are device levels and are only capped at the maximum. Percentages go through the
// line: with base 20 and slope 0.8, byte 178 (50 %) gives 60.
uint8_t LEDsV1::toDeviceBrightness(uint8_t value, float base, float slope) const {
    if ((value & 0x80) == 0) {
        return std::min(value, m_maximum);
    }
    const float level = value <= 228 ? static_cast<float>(value - 128) : 100.0f;
    return static_cast<uint8_t>(roundedWithin(level * slope + base, 255.0, m_rounding));
}

// Inverts computeLevels: 250 undoes the 0.004 and 111.11 the 0.009. With maximum 127, on 64 and
// dim 32 give dim level 125 and on-level 45.
void LEDsV1::setLevelsFromBrightness(uint8_t on, uint8_t dim) {
    if (on == 0 || m_maximum == 0) {
        return; // no ratio to take: the levels stay
    }
    const float a = on;
    const float b = dim;
    // Limited to what the levels can hold: p 0-100 %, q 0-250 (a dim byte above the on byte, an on byte above the
    // maximum).
    const uint32_t q = roundedWithin(b / a * 250.0f, 250.0, m_rounding);
    const uint32_t p = roundedWithin((a / m_maximum - 0.1f) * 111.11111f, 100.0, m_rounding);
    setDimLevel(q);
    setOnLevel(p);
}

// Inverts computeLevelsScaled, with its limits. A zero or NaN factor leaves the levels alone, as
// the share is divided by it.
void LEDsV1::setLevels(uint8_t on, uint8_t dim, float factor) {
    if (on == 0 || m_maximum == 0 || !(factor != 0.0f) || std::isnan(factor)) {
        return;
    }
    const float a = on;
    const float b = dim;
    const uint32_t p = roundedWithin(limited(a / m_maximum, 0.5f, 1.0f) * 100.0f, 100.0);
    const float share = b / a / factor;
    const uint32_t q = roundedWithin(std::isnan(share) ? 25.0f : limited(share, 0.25f, 0.5f) * 100.0f, 50.0);
    setOnLevel(p);
    setDimLevel(q);
}

// The cast cuts off: maximum 127 at level 0.5 gives 63.
bool LEDsV1::setLevelScaled(uint32_t index, float level) {
    const float clamped = std::isnan(level) ? 0.0f : limited(level, 0.0f, 1.0f);
    return setLimited(index, static_cast<uint8_t>(static_cast<float>(m_maximum) * clamped));
}

bool LEDsV1::setLimited(uint32_t index, uint8_t value) {
    uint8_t kind = 0;
    uint8_t component = 0;
    if (!kindOf(index, kind, component))
        return false;
    // Bytes with bit 7 set are percentages, not levels, so the maximum does not apply to them:
    // with maximum 100, 120 becomes 100 but 200 stays.
    const bool allowed = value <= m_maximum || (value & 0x80) != 0;
    return LEDs::setLED(index, allowed ? value : m_maximum);
}

bool LEDsV1::setRGB(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t kind = 0;
    uint8_t component = 0;
    if (!kindOf(index, kind, component) || kind != kRGBLED)
        return false;
    // The index may name any of the three bytes; subtracting the component leads back to red. The
    // results are joined with |=, so all three bytes are written even if the first is unchanged.
    const uint32_t first = index - component;
    bool changed = setLimited(first, red);
    changed |= setLimited(first + 1, green);
    changed |= setLimited(first + 2, blue);
    return changed;
}

// The palette is held as a pointer, so a caller's palette has to outlive this object.
const Palette& LEDsV1::getPalette() const {
    return m_palette ? *m_palette : Palettes::Default;
}

bool LEDsV1::setHSB(uint32_t index, uint8_t hue, uint8_t saturation, uint8_t brightness) {
    const UIA::RgbFloat rgb =
        UIA::hsvToRgb(decodeHueByte(hue), decodeLevelByte(saturation), decodeLevelByte(brightness));
    // The levels stay within 0-127, so setLimited caps each of them at the maximum.
    return setRGB(index, levelOfChannel(rgb.red), levelOfChannel(rgb.green), levelOfChannel(rgb.blue));
}

} // namespace OV::QHL2::Interfaces
