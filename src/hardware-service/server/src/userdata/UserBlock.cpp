/*
 * Converts the settings block stored in a device to UserDataValues and back, and keeps the last
 * block known to be on the device. A UserBlockLayout supplies the offsets, byte order, identity
 * form and transport, so the same code serves differing models. UserBlockStore::read fetches the
 * bytes, lets checkBlock judge them and hands a valid block to decodeBlock. UserBlockStore::write
 * has encodeBlock lay the live values over the kept copy and sends the parts that differ from it.
 * A write needs an earlier read that reached the device, and one mutex guards the copy together
 * with its two flags.
 */
#include "userdata/UserBlock.h"

#include "core/ServerTrace.h"
#include "devices/OlderUserData.h"

#include <algorithm>

namespace OV::QHL2::SERVER::UserData {

namespace {

constexpr uint8_t kFirstReportId = 0xD0;

uint32_t le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void putLE32(std::span<uint8_t> b, size_t at, uint32_t v) {
    for (size_t k = 0; k < 4; ++k)
        b[at + k] = uint8_t(v >> (8 * k));
}
// Bytes 0x01 0x02 give 0x0102 when bigEndian is true and 0x0201 otherwise. Neither get16 nor put16
// checks bounds, so the caller must have at + 1 inside the block.
uint16_t get16(std::span<const uint8_t> b, size_t at, bool bigEndian) {
    return bigEndian ? uint16_t(b[at] << 8 | b[at + 1]) : uint16_t(b[at] | b[at + 1] << 8);
}
void put16(std::span<uint8_t> b, size_t at, uint16_t v, bool bigEndian) {
    b[at + (bigEndian ? 1 : 0)] = uint8_t(v);
    b[at + (bigEndian ? 0 : 1)] = uint8_t(v >> 8);
}
// A stored value at or above kCalibrationLimit counts as absent, which lets merge keep an earlier
// field instead of overwriting it.
std::optional<uint16_t> calibration(std::span<const uint8_t> b, size_t at, bool bigEndian) {
    const uint16_t v = get16(b, at, bigEndian);
    return v < kCalibrationLimit ? std::optional<uint16_t>(v) : std::nullopt;
}
bool has(int16_t offset) {
    return offset != kNone;
}
// Later fields win, an absent later field keeps the earlier one (the entries are applied in order).
void merge(PotFields& into, const PotFields& later) {
    if (later.minimum)
        into.minimum = later.minimum;
    if (later.centre)
        into.centre = later.centre;
    if (later.maximum)
        into.maximum = later.maximum;
}

} // namespace

// Decides whether a block may be decoded. The size test comes first because the identity checks
// read up to four bytes.
BlockCheck checkBlock(const UserBlockLayout& layout, std::span<const uint8_t> block) {
    if (block.size() < 4)
        return BlockCheck::ForeignId;
    // This has to precede the identity tests: two 0xFF bytes would otherwise be reported as a bad
    // header or a foreign id rather than as an empty block.
    if (layout.emptyMeansNoData && block[0] == 0xFF && block[1] == 0xFF)
        return BlockCheck::Empty;
    if (layout.identity == Identity::Header)
        return block[0] == 1 && block[1] == 0 ? BlockCheck::Valid : BlockCheck::BadHeader;
    // The product sits in the upper 16 bits and the version in the lowest byte. For a product
    // 0x1234, the bytes 01 00 34 12 read as 0x12340001 and match. The version is masked out of the
    // comparison and matters only when the layout rejects zero; it is not compared with
    // layout.version.
    const uint32_t id = le32(block, 0);
    const uint32_t family = uint32_t(layout.productId) << 16; // kind 0: user data
    if ((id & 0xFFFFFF00u) != family || (layout.rejectVersionZero && (id & 0xFFu) == 0))
        return BlockCheck::ForeignId;
    return BlockCheck::Valid;
}

// Fields the layout lacks, or whose stored value is out of range, stay unset, and encodeBlock then
// leaves their bytes alone. A block shorter than the layout yields no values at all, which keeps
// the offsets below within bounds.
UserDataValues decodeBlock(const UserBlockLayout& layout, std::span<const uint8_t> block) {
    UserDataValues v;
    if (block.size() < layout.size)
        return v;
    auto byteAt = [&](int16_t offset) { return block[size_t(offset)]; };
    if (has(layout.unitOffset)) {
        const uint8_t unit = byteAt(layout.unitOffset);
        // Unlike the other ranged fields, an out-of-range unit number becomes 0 instead of staying
        // unset: with a maximum of 3, a stored 0xFF decodes as 0.
        v.unitNumber = unit > layout.unitMaximum ? 0 : unit;
    }
    if (layout.ledLevels != LEDLevelForm::None) {
        v.ledOn = byteAt(layout.ledOnOffset);
        v.ledOff = byteAt(layout.ledOffOffset);
    }
    if (has(layout.deckModeOffset))
        v.deckMode = byteAt(layout.deckModeOffset);
    if (has(layout.backlightOffset) && byteAt(layout.backlightOffset) <= 100)
        v.backlight = byteAt(layout.backlightOffset);
    if (has(layout.padFlagOffset))
        v.padCompensation = byteAt(layout.padFlagOffset) != 0;
    if (has(layout.padCurveOffset) && byteAt(layout.padCurveOffset) <= 6)
        v.padCurve = byteAt(layout.padCurveOffset);
    if (has(layout.padSensitivityOffset)) {
        const uint16_t sensitivity = get16(block, size_t(layout.padSensitivityOffset), false);
        if (sensitivity <= 1000)
            v.padSensitivity = sensitivity;
    }
    if (has(layout.etsnOffset) && byteAt(layout.etsnOffset) < 8)
        v.etsn = byteAt(layout.etsnOffset);
    const bool big = layout.bigEndian;
    for (size_t k = 0; k < layout.triples.pots.size(); ++k) {
        // A triple is minimum, centre and maximum at two bytes each, so entry k starts 6 * k bytes
        // in. A pair below has no centre and takes 4 bytes.
        const size_t at = layout.triples.offset + 6 * k;
        PotFields fields{calibration(block, at, big), calibration(block, at + 2, big), calibration(block, at + 4, big)};
        // A pot may be listed more than once, so its entries are merged rather than assigned.
        // Pairs are applied after triples and would win for a pot found in both.
        merge(v.pots[layout.triples.pots[k]], fields);
    }
    for (size_t k = 0; k < layout.pairs.pots.size(); ++k) {
        const size_t at = layout.pairs.offset + 4 * k;
        PotFields fields{calibration(block, at, big), std::nullopt, calibration(block, at + 2, big)};
        merge(v.pots[layout.pairs.pots[k]], fields);
    }
    if (has(layout.jogOffset)) {
        for (uint32_t deck = 0; deck < 2; ++deck) {
            const size_t at = size_t(layout.jogOffset) + 4 * deck;
            // Jog thresholds are big-endian whatever layout.bigEndian says; encodeBlock writes
            // them the same way.
            const uint16_t baseline = get16(block, at, true), top = get16(block, at + 2, true);
            // Both thresholds must be in range, otherwise the deck gets no entry and its marker is
            // ignored too.
            if (baseline < kCalibrationLimit && top < kCalibrationLimit)
                v.jog[deck] = JogThresholds{baseline, top, byteAt(int16_t(layout.jogMarkerOffset + deck))};
        }
    }
    return v;
}

// Builds the block in layers: the base bytes, then the identity, then each value that is present.
// The order matters, since the identity step clears or rewrites bytes at the front that a later
// field may own.
std::vector<uint8_t> encodeBlock(const UserBlockLayout& layout, std::span<const uint8_t> copy,
                                 const UserDataValues& v) {
    std::vector<uint8_t> block(layout.size, 0xFF);
    // Starting from the copy preserves bytes that no field covers and values that are unset in v.
    // With buildFromFF those bytes become 0xFF instead.
    if (!layout.buildFromFF) {
        std::copy_n(copy.begin(), std::min<size_t>(copy.size(), block.size()), block.begin());
        // Everything past keptSize is sent as zero. read clears the same range in its copy, so the
        // two blocks stay comparable.
        if (layout.keptSize != 0)
            std::fill(block.begin() + std::min<size_t>(layout.keptSize, block.size()), block.end(), uint8_t{0});
    }
    if (layout.identity == Identity::Id) {
        // At this point the first four bytes hold the id from the copy, or 0xFFFFFFFF when the
        // base is all 0xFF.
        putLE32(block, 0, OlderUserData::normalizeUserDataId(layout.productId, le32(block, 0)));
    } else if (layout.buildFromFF && !has(layout.unitOffset)) {
        putLE32(block, 0, 1); // the 32-bit value 1
    } else {
        block[0] = 1;
        block[1] = 0;
        // Byte 2 is skipped because header layouts with a unit number keep it there; it is filled
        // by the put calls below.
        block[3] = block[4] = block[5] = 0;
    }
    // An unset value leaves the base byte as it is, so it never overwrites what was stored.
    auto put = [&](int16_t offset, const std::optional<uint8_t>& value) {
        if (has(offset) && value)
            block[size_t(offset)] = *value;
    };
    put(layout.unitOffset, v.unitNumber);
    put(layout.ledOnOffset, v.ledOn);
    put(layout.ledOffOffset, v.ledOff);
    put(layout.deckModeOffset, v.deckMode);
    put(layout.backlightOffset, v.backlight);
    put(layout.screenBacklightOffset, v.screenBacklight);
    put(layout.contrast1Offset, v.contrast1);
    put(layout.contrast2Offset, v.contrast2);
    put(layout.padCurveOffset, v.padCurve);
    put(layout.etsnOffset, v.etsn);
    if (has(layout.padFlagOffset))
        block[size_t(layout.padFlagOffset)] = 0xFF;
    if (has(layout.padSensitivityOffset) && v.padSensitivity)
        put16(block, size_t(layout.padSensitivityOffset), *v.padSensitivity, false);
    if (has(layout.displayCalibrationOffset) && v.displayCalibration) {
        // Three bytes per screen, so two screens take at most 6. The smaller of the two counts
        // stops the copy from running into the following fields or past the end of the source.
        const size_t count = std::min<size_t>(3u * layout.displayCalibrationScreens, v.displayCalibration->size());
        std::copy_n(v.displayCalibration->begin(), count, block.begin() + layout.displayCalibrationOffset);
    }
    const bool big = layout.bigEndian;
    auto putField = [&](size_t at, const std::optional<uint16_t>& value) {
        if (value)
            put16(block, at, *value, big);
    };
    for (size_t k = 0; k < layout.triples.pots.size(); ++k) {
        // A pot that is missing from the map keeps its base bytes. One listed twice gets the same
        // values in both places.
        const auto found = v.pots.find(layout.triples.pots[k]);
        if (found == v.pots.end())
            continue;
        const size_t at = layout.triples.offset + 6 * k;
        putField(at, found->second.minimum);
        putField(at + 2, found->second.centre);
        putField(at + 4, found->second.maximum);
    }
    for (size_t k = 0; k < layout.pairs.pots.size(); ++k) {
        const auto found = v.pots.find(layout.pairs.pots[k]);
        if (found == v.pots.end())
            continue;
        const size_t at = layout.pairs.offset + 4 * k;
        putField(at, found->second.minimum);
        putField(at + 2, found->second.maximum);
    }
    if (has(layout.jogOffset)) {
        for (uint32_t deck = 0; deck < 2; ++deck) {
            if (!v.jog[deck])
                continue;
            const size_t at = size_t(layout.jogOffset) + 4 * deck;
            put16(block, at, v.jog[deck]->baseline, true);
            put16(block, at + 2, v.jog[deck]->top, true);
            block[size_t(layout.jogMarkerOffset) + deck] = v.jog[deck]->marker;
        }
    }
    return block;
}

// Reads one deck's thresholds from a 32-byte factory block: baseline at 8 and top at 10 for deck
// 0, at 12 and 14 for deck 1. Byte 16 selects how top is understood. formInvalid is set only for
// an unknown byte 16, which separates that case from a bad deck or out-of-range values.
std::optional<JogThresholds> factoryJogThresholds(std::span<const uint8_t, 32> block, uint32_t deck,
                                                  bool& formInvalid) {
    formInvalid = false;
    if (deck > 1)
        return std::nullopt;
    const uint16_t baseline = get16(block, 8 + 4 * deck, true), top = get16(block, 10 + 4 * deck, true);
    if (baseline >= kCalibrationLimit || top >= kCalibrationLimit)
        return std::nullopt;
    switch (block[16]) {
    case 0x2A:
        // Uses the midpoint as the top threshold: baseline 100 and top 300 give 200. The signed
        // arithmetic also handles a top below the baseline, where 300 and 100 again give 200.
        return JogThresholds{baseline, uint16_t(baseline + (int(top) - int(baseline)) / 2), 255};
    case 0xFF:
        return JogThresholds{baseline, top, 255};
    default:
        formInvalid = true;
        return std::nullopt;
    }
}

// --- the store ---

UserBlockStore::UserBlockStore(const UserBlockLayout& layout)
    : m_layout(layout), m_category(layout.className), m_copy(layout.size, 0xFF) {}

std::vector<uint8_t> UserBlockStore::copy() const {
    std::lock_guard lock(m_mutex);
    return m_copy;
}

// Returns the store to its initial content. Until the next successful read, write refuses to send
// anything.
void UserBlockStore::forget() {
    std::lock_guard lock(m_mutex);
    std::fill(m_copy.begin(), m_copy.end(), uint8_t{0xFF});
    m_known = false;
    m_readable = false;
}

// The caller must hold m_mutex and pass a block of layout.size bytes prefilled with 0xFF, because
// an empty block ends the loop early and leaves the remaining parts untouched.
bool UserBlockStore::readBlock(OutputPort& port, std::vector<uint8_t>& block) {
    if (m_layout.transport == Transport::MemoryBlocks)
        return port.readBlocks(0, block);
    // The division drops a remainder, so size has to be a multiple of partSize or the tail would
    // be neither read nor written.
    const size_t parts = m_layout.size / m_layout.partSize;
    for (size_t part = 0; part < parts; ++part) {
        std::span<uint8_t> bytes(block.data() + part * m_layout.partSize, m_layout.partSize);
        if (!port.getFeatureReport(uint8_t(kFirstReportId + part), bytes))
            return false;
        if (part == 0 && m_layout.emptyMeansNoData && bytes[0] == 0xFF && bytes[1] == 0xFF)
            return true; // no user data: the check below stops here
    }
    return true;
}

// Returns values only for a valid block. A failed read, an empty block and a rejected one all give
// nullopt, but they differ in whether a later write is allowed.
std::optional<UserDataValues> UserBlockStore::read(OutputPort& port) {
    if (!port.isOpen())
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> block(m_layout.size, 0xFF);
    // Cleared before the transfer so that a failure leaves writing blocked, even if an earlier
    // read had succeeded.
    m_readable = false;
    if (!readBlock(port, block)) {
        switch (m_layout.readFailure) {
        case ReadFailureText::UserData:
            serverTrace(kTraceWarning, category(), "%s: Error reading user data from device\n");
            break;
        case ReadFailureText::Data:
            serverTrace(kTraceWarning, category(), "%s: Error reading data\n");
            break;
        case ReadFailureText::None:
            break;
        }
        return std::nullopt;
    }
    // Set before the content is checked: an empty or rejected block was still read, so write may
    // replace it.
    m_readable = true;
    switch (checkBlock(m_layout, block)) {
    case BlockCheck::Valid:
        break;
    case BlockCheck::Empty:
        return std::nullopt;
    case BlockCheck::ForeignId:
        serverTrace(kTraceInfo, category(), "%s: Invalid user data ID\n");
        return std::nullopt;
    case BlockCheck::BadHeader:
        if (m_layout.badHeaderLogged)
            serverTrace(kTraceInfo, category(), "%s: Invalid data (header 0x%02X, version %d)\n", block[1], block[0]);
        return std::nullopt;
    }
    // Without this, leftover bytes past keptSize would differ from encodeBlock's zeros and make
    // the next write look like a change.
    if (m_layout.keptSize != 0) // only the kept bytes are carried back
        std::fill(block.begin() + m_layout.keptSize, block.end(), uint8_t{0});
    if (!m_layout.writeEveryTime) {
        m_copy = block;
        m_known = true;
    }
    return decodeBlock(m_layout, block);
}

// Sends one part by the layout's transport. Memory is addressed in 32-byte blocks, hence the
// division; feature reports carry their id, 0xD0 plus the part number, in front of the data.
bool UserBlockStore::writePart(OutputPort& port, size_t part, std::span<const uint8_t> bytes) {
    if (m_layout.transport == Transport::MemoryBlocks)
        return port.writeBlocks(uint8_t(part * m_layout.partSize / 32), bytes);
    std::vector<uint8_t> report(1 + bytes.size());
    report[0] = uint8_t(kFirstReportId + part);
    std::copy(bytes.begin(), bytes.end(), report.begin() + 1);
    return port.setFeatureReport(report);
}

// Returns true when the device already holds the values, as well as after a complete transfer.
bool UserBlockStore::write(OutputPort& port, const UserDataValues& live) {
    if (!port.isOpen())
        return false;
    std::lock_guard lock(m_mutex);
    if (!m_readable)
        return false; // never over what could not be read
    const auto block = encodeBlock(m_layout, m_copy, live);
    // These layouts skip the comparison and send the whole block in one call; read does not fill
    // the copy for them either.
    if (m_layout.writeEveryTime)
        return port.writeBlocks(0, block);
    if (m_known && block == m_copy) {
        if (m_layout.unchanged == UnchangedText::Note)
            serverTrace(kTraceInfo, category(), "%s: User data not written because there weren't any changes\n");
        else if (m_layout.unchanged == UnchangedText::Error)
            serverTrace(kTraceWarning, category(), "%s: User data not written because there weren't any changes\n");
        return true;
    }
    const size_t parts = m_layout.size / m_layout.partSize;
    for (size_t part = 0; part < parts; ++part) {
        if (int(part) == m_layout.unwrittenPart)
            continue;
        const size_t at = part * m_layout.partSize;
        std::span<const uint8_t> bytes(block.data() + at, m_layout.partSize);
        // Unchanged parts are skipped only while the copy is known to match the device; otherwise
        // each part is sent, apart from unwrittenPart. With 256-byte parts, a change at byte 40
        // alone sends just report 0xD0.
        if (m_known && std::equal(bytes.begin(), bytes.end(), m_copy.begin() + at))
            continue;
        if (!writePart(port, part, bytes)) {
            if (m_layout.writeFailure == WriteFailureText::ToDevice)
                serverTrace(kTraceWarning, category(), "%s: Error writing to device\n");
            else
                serverTrace(kTraceWarning, category(), "%s: Error writing data to device\n");
            return false;
        }
    }
    // The copy moves on only after every part went through. After a failure it still holds the old
    // content, so the next attempt sends the changed parts again.
    m_copy = block;
    m_known = true;
    return true;
}

} // namespace OV::QHL2::SERVER::UserData
