/*
 * Reads and writes small data blocks kept on the device: factory data, jog thresholds, a unit
 * number and a threshold block. Each goes through an OutputPort, as feature reports or as block
 * transfers, and its contents are checked before they are used. A byte of 0xFF serves as the sign
 * of data that was never set. ThresholdBlock keeps a copy in memory: read fills it, setByte
 * changes it, and nothing reaches the device until write.
 */
#include "userdata/DeviceDataBlocks.h"

#include "core/ServerTrace.h"

#include <array>

namespace OV::QHL2::SERVER::UserData {

std::optional<GrooveFactoryData> readGrooveFactoryData(Outputs::OutputPort& port, uint16_t productId,
                                                       const char* category, bool failureAsNote) {
    std::array<uint8_t, 32> block{};
    if (!port.getFeatureReport(0xD8, block)) {
        if (failureAsNote)
            serverTrace(kTraceInfo, category, "%s: Error reading factory data from device\n");
        else
            serverTrace(kTraceWarning, category, "%s: Error reading factory data from device\n");
        return std::nullopt;
    }
    // The ID is little-endian: the first byte is the lowest.
    const uint32_t id =
        uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
    // The low byte is ignored and the rest must be 1 followed by the product ID. For product
    // 0x1234, bytes 1 to 3 have to be 01, 34 and 12.
    if ((id & 0xFFFFFF00u) != (uint32_t(productId) << 16 | 1u << 8)) {
        serverTrace(kTraceInfo, category, "%s: Invalid factory data ID\n");
        return std::nullopt;
    }
    GrooveFactoryData data{block[16], block[17] == 1};
    // Missing pad compensation is not a failure: the data is still returned with the flag false,
    // and the caller has to test that flag.
    if (!data.padCompensationValid)
        serverTrace(kTraceInfo, category, "%s: No valid pad compensation data found\n");
    return data;
}

// Replaces thresholds just for decks whose own four bytes are all 0xFF; a calibrated deck keeps
// its values. layout.size must cover both decks' bytes, since the size test relies on it.
void applyFactoryJogThresholds(Outputs::OutputPort& port, std::span<const uint8_t> block, const UserBlockLayout& layout,
                               UserDataValues& values, const char* category) {
    if (layout.jogOffset == kNone || block.size() < layout.size)
        return;
    std::optional<std::array<uint8_t, 32>> factory;
    bool tried = false;
    for (uint32_t deck = 0; deck < 2; ++deck) {
        const size_t at = size_t(layout.jogOffset) + 4 * deck;
        const bool neverCalibrated =
            block[at] == 0xFF && block[at + 1] == 0xFF && block[at + 2] == 0xFF && block[at + 3] == 0xFF;
        if (!neverCalibrated)
            continue;
        // The factory report is requested at most once, even if the first request fails, and
        // serves both decks.
        if (!tried) {
            tried = true;
            std::array<uint8_t, 32> bytes{};
            if (port.getFeatureReport(0xD7, bytes))
                factory = bytes;
        }
        if (!factory)
            continue;
        bool formInvalid = false;
        if (const auto thresholds = factoryJogThresholds(*factory, deck, formInvalid))
            values.jog[deck] = thresholds;
        else if (formInvalid)
            serverTrace(kTraceInfo, category, "%s: Invalid data\n");
    }
}

bool storeFirstX1UnitNumber(Outputs::OutputPort& port, const std::string& serial, uint8_t oldNumber,
                            uint8_t newNumber) {
    if (!port.isOpen())
        return false;
    std::array<uint8_t, 32> block;
    block.fill(0xFF);
    // The block is read first because it is written back whole: bytes 6 to 31 return unchanged,
    // and a failed read ends here with nothing written.
    if (!port.readBlocks(0, block))
        return false;
    serverTrace(kTraceInfo, "Device", "%s: Changing DeviceID of Spindra Dirix X1 (%s) from %d to %d\n", serial.c_str(),
                int(oldNumber), int(newNumber));
    block[0] = 1;
    block[1] = 0;
    block[2] = newNumber;
    block[3] = block[4] = block[5] = 0;
    return port.writeBlocks(0, block);
}

ThresholdBlock::ThresholdBlock(size_t size, size_t guard, const char* category)
    : m_bytes(size, 0xFF), m_guard(guard), m_category(category) {}

bool ThresholdBlock::read(Outputs::OutputPort& port) {
    // Reading into a separate buffer keeps the earlier bytes when the device does not answer.
    std::vector<uint8_t> bytes(m_bytes.size());
    if (!port.getFeatureReport(kReportId, bytes)) {
        serverTrace(kTraceWarning, m_category, "%s: Error reading threshold data from device\n");
        return false;
    }
    m_bytes = std::move(bytes);
    return true;
}

bool ThresholdBlock::write(Outputs::OutputPort& port) {
    // The block starts as all 0xFF, so a guard byte of 0xFF means it holds no real data yet, and
    // writing it would overwrite the device's thresholds. This refusal is not logged.
    if (!port.isOpen() || m_guard >= m_bytes.size() || m_bytes[m_guard] == 0xFF)
        return false;
    // setFeatureReport expects the report ID in front, while getFeatureReport takes it separately,
    // so the buffer is one byte longer here.
    std::vector<uint8_t> report(1 + m_bytes.size());
    report[0] = kReportId;
    std::copy(m_bytes.begin(), m_bytes.end(), report.begin() + 1);
    if (!port.setFeatureReport(report)) {
        serverTrace(kTraceWarning, m_category, "%s: Error writing threshold data to device\n");
        return false;
    }
    return true;
}

bool ThresholdBlock::setByte(size_t index, uint8_t value) {
    if (index >= m_bytes.size())
        return false;
    m_bytes[index] = value;
    return true;
}

std::optional<uint8_t> ThresholdBlock::byteAt(size_t index) const {
    if (index >= m_bytes.size())
        return std::nullopt;
    return m_bytes[index];
}

} // namespace OV::QHL2::SERVER::UserData
