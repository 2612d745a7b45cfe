#pragma once

// An elevated settings writer for tests: it records every call, answers as told, and counts how often one was
// connected.

#include "platform/settings/ElevatedSettingsWriter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::Platform::Testing {

struct ElevatedWriterLog {
    int connects = 0;
    bool answer = true;             // what every call answers
    std::vector<std::string> calls; // e.g. "setBasePath Software\Orvanta", "setNumber Name=5"
    std::map<std::string, std::string> texts;
    std::map<std::string, std::uint32_t> numbers;
};

class RecordingElevatedWriter final : public ElevatedSettingsWriter {
public:
    explicit RecordingElevatedWriter(std::shared_ptr<ElevatedWriterLog> log) : m_log(std::move(log)) {}

    bool openProductKey(const std::string& productName) override { return record("openProductKey " + productName); }
    bool setBasePath(const std::string& basePath) override { return record("setBasePath " + basePath); }
    bool openKey(const std::string& keyName) override { return record("openKey " + keyName); }
    bool setString(const std::string& name, const std::string& value) override {
        return record("setString " + name + "=" + value);
    }
    bool setNumber(const std::string& name, std::uint32_t value) override {
        return record("setNumber " + name + "=" + std::to_string(value));
    }
    bool getString(const std::string& name, std::string& value) override {
        if (auto found = m_log->texts.find(name); found != m_log->texts.end()) {
            value = found->second;
        }
        return record("getString " + name);
    }
    bool getNumber(const std::string& name, std::uint32_t& value) override {
        if (auto found = m_log->numbers.find(name); found != m_log->numbers.end()) {
            value = found->second;
        }
        return record("getNumber " + name);
    }

private:
    bool record(std::string call) {
        m_log->calls.push_back(std::move(call));
        return m_log->answer;
    }

    std::shared_ptr<ElevatedWriterLog> m_log;
};

// Makes every connection of an elevated writer return a recording writer over `log`.
inline void installRecordingElevatedWriter(const std::shared_ptr<ElevatedWriterLog>& log) {
    setElevatedSettingsWriterFactory([log]() -> std::shared_ptr<ElevatedSettingsWriter> {
        ++log->connects;
        return std::make_shared<RecordingElevatedWriter>(log);
    });
}

} // namespace OV::Platform::Testing
