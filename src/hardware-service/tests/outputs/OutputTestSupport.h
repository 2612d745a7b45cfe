#pragma once

// An output port that records every write and can be told to fail some of them.

#include "outputs/OutputPort.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace OV::QHL2::Testing {

struct RecordedWrite {
    enum Kind { Output, Feature, Vendor, Blocks } kind = Output;
    uint8_t command = 0;        // vendor command, or the first block
    std::vector<uint8_t> bytes; // a report with its id, or the command's data
};

class RecordingPort : public SERVER::Outputs::OutputPort {
public:
    std::atomic<bool> open{true};
    // Decides per write whether it succeeds (all succeed without one).
    std::function<bool(const RecordedWrite&)> accept;
    // Runs inside every write, after it reached the device and before the caller learns so (lets a test widen the
    // window between a write and what the caller does after it).
    std::function<void()> during;

    bool isOpen() const override { return open.load(); }
    bool writeOutputReport(std::span<const uint8_t> report) override {
        return record({RecordedWrite::Output, 0, {report.begin(), report.end()}});
    }
    // A feature report written is what the next read of its id answers.
    bool setFeatureReport(std::span<const uint8_t> report) override {
        if (!record({RecordedWrite::Feature, 0, {report.begin(), report.end()}}))
            return false;
        if (!report.empty())
            setFeature(report[0], {report.begin() + 1, report.end()});
        return true;
    }
    bool vendorCommand(SERVER::Outputs::VendorCommand command, std::span<const uint8_t> data) override {
        return record({RecordedWrite::Vendor, uint8_t(command), {data.begin(), data.end()}});
    }

    bool getFeatureReport(uint8_t reportId, std::span<uint8_t> data) override {
        std::lock_guard lock(m_mutex);
        ++m_featureReads[reportId];
        const auto found = m_features.find(reportId);
        if (!open.load() || found == m_features.end() || found->second.size() != data.size())
            return false; // unknown, or a length other than asked: a failed read
        std::copy(found->second.begin(), found->second.end(), data.begin());
        return true;
    }
    bool readBlocks(uint8_t first, std::span<uint8_t> data) override {
        std::lock_guard lock(m_mutex);
        if (!open.load() || data.size() % 32 != 0 || first * 32u + data.size() > m_memory.size() || failBlockReads)
            return false;
        std::copy_n(m_memory.begin() + first * 32, data.size(), data.begin());
        return true;
    }
    bool writeBlocks(uint8_t first, std::span<const uint8_t> data) override {
        if (!record({RecordedWrite::Blocks, first, {data.begin(), data.end()}}))
            return false;
        std::lock_guard lock(m_mutex);
        if (data.size() % 32 != 0 || first * 32u + data.size() > m_memory.size())
            return false;
        std::copy(data.begin(), data.end(), m_memory.begin() + first * 32);
        return true;
    }

    // The device side: what a feature read of the id answers (data bytes after the id), and its memory.
    void setFeature(uint8_t reportId, std::vector<uint8_t> data) {
        std::lock_guard lock(m_mutex);
        m_features[reportId] = std::move(data);
    }
    void setMemory(size_t offset, std::span<const uint8_t> bytes) {
        std::lock_guard lock(m_mutex);
        std::copy(bytes.begin(), bytes.end(), m_memory.begin() + offset);
    }
    std::vector<uint8_t> memory(size_t offset, size_t size) const {
        std::lock_guard lock(m_mutex);
        return {m_memory.begin() + offset, m_memory.begin() + offset + size};
    }
    int featureReads(uint8_t reportId) const {
        std::lock_guard lock(m_mutex);
        const auto found = m_featureReads.find(reportId);
        return found == m_featureReads.end() ? 0 : found->second;
    }
    std::atomic<bool> failBlockReads{false};

    std::vector<RecordedWrite> writes() const {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_writes.clear();
    }

private:
    bool record(RecordedWrite write) {
        if (!open.load())
            return false;
        const bool ok = !accept || accept(write);
        {
            std::lock_guard lock(m_mutex);
            if (ok)
                m_writes.push_back(std::move(write));
        }
        if (during)
            during();
        return ok;
    }

    mutable std::mutex m_mutex;
    std::vector<RecordedWrite> m_writes;
    std::map<uint8_t, std::vector<uint8_t>> m_features;
    std::map<uint8_t, int> m_featureReads;
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(256 * 32, 0xFF);
};

// An LED value of p percent as the LED stores take it (0x80 plus the percentage).
constexpr uint8_t percent(uint32_t p) {
    return uint8_t(0x80 + p);
}

// The output reports among the port's writes, in their order.
inline std::vector<RecordedWrite> outputReports(const RecordingPort& port) {
    std::vector<RecordedWrite> reports;
    for (auto& write : port.writes()) {
        if (write.kind == RecordedWrite::Output)
            reports.push_back(write);
    }
    return reports;
}

} // namespace OV::QHL2::Testing
