#pragma once

// A device proxy for the groove-box update threads: a real (unattached) proxy whose device values and screen
// interface are in memory. Everything the thread sends (screen settings, device values, notifications to the
// handler) goes into one log of lines such as "screen B0=64", "set PadS=0.80", "notify DisD=0.05".

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace OV::QHL2::GrooveTesting {

inline std::string keyText(uint32_t key) {
    return {static_cast<char>(key >> 24), static_cast<char>(key >> 16), static_cast<char>(key >> 8),
            static_cast<char>(key)};
}

inline std::string floatText(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

class SettingsLog {
public:
    void add(std::string line) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lines.push_back(std::move(line));
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The screen interface: brightness per screen, contrast and the float settings (64.. gains) by id, invert state;
// pictures are counted.
class SettingsScreen : public Interfaces::LCDDisplay {
public:
    explicit SettingsScreen(SettingsLog& log) : m_log(log) {}

    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return 0; }
    float getContrast(uint32_t id) override {
        std::lock_guard<std::mutex> hold(mutex);
        const auto found = floats.find(id);
        return found == floats.end() ? 0.5f : found->second;
    }
    bool setContrast(uint32_t id, float value) override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            floats[id] = value;
        }
        m_log.add("screen C" + std::to_string(id) + "=" + floatText(value));
        return true;
    }
    uint32_t getBrightness(uint32_t screen) override {
        std::lock_guard<std::mutex> hold(mutex);
        return brightness[screen & 1];
    }
    bool setBrightness(uint32_t screen, uint32_t level) override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            brightness[screen & 1] = level;
        }
        m_log.add("screen B" + std::to_string(screen) + "=" + std::to_string(level));
        return true;
    }
    bool isInverted(uint32_t screen) override { return inverted[screen & 1]; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t, const UIA::Picture&, uint32_t, const Rect*) override {
        ++pictures;
        return true;
    }
    bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override {
        ++pictures;
        return true;
    }
    bool auxiliaryUpload() override { return false; }

    std::mutex mutex;
    std::map<uint32_t, float> floats;
    uint32_t brightness[2] = {0, 0};
    bool inverted[2] = {false, false};
    std::atomic<int> pictures{0};

private:
    SettingsLog& m_log;
};

class SettingsProxy : public Controller {
public:
    SettingsProxy() : Controller(ModelDescription{}, 0), screen(log) {}

    Interfaces::LCDDisplay* getLCDDisplay() override { return withScreen ? &screen : nullptr; }
    bool getValueU(uint32_t key, uint32_t& value) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        const auto found = valuesU.find(key);
        if (found == valuesU.end())
            return false;
        value = found->second;
        return true;
    }
    bool setValueU(uint32_t key, uint32_t value) override {
        log.add("set " + keyText(key) + "=" + std::to_string(value));
        std::lock_guard<std::mutex> hold(m_mutex);
        if (refused.count(key) != 0)
            return false;
        valuesU[key] = value;
        return true;
    }
    bool getValueF(uint32_t key, float& value) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        const auto found = valuesF.find(key);
        if (found == valuesF.end())
            return false;
        value = found->second;
        return true;
    }
    bool setValueF(uint32_t key, float value) override {
        log.add("set " + keyText(key) + "=" + floatText(value));
        std::lock_guard<std::mutex> hold(m_mutex);
        if (refused.count(key) != 0)
            return false;
        valuesF[key] = value;
        return true;
    }
    bool getServiceVersion(uint32_t&) override { return false; }
    bool getFirmwareVersion(uint32_t&) override { return false; }
    bool getDriverVersion(std::string&) override { return false; }
    bool getSerialNumber(std::string&) override { return false; }

    // The thread's notifications to its handler go into the log as well.
    void listenTo(MapHandlerUpdateThread& thread) {
        thread.notifyValueU = [this](uint32_t key, uint32_t value) {
            log.add("notify " + keyText(key) + "=" + std::to_string(value));
        };
        thread.notifyValueF = [this](uint32_t key, float value) {
            log.add("notify " + keyText(key) + "=" + floatText(value));
        };
    }

    SettingsLog log;
    SettingsScreen screen;
    bool withScreen = true;
    std::map<uint32_t, uint32_t> valuesU;
    std::map<uint32_t, float> valuesF;
    std::set<uint32_t> refused; // writes of these keys fail

private:
    std::mutex m_mutex;
};

using Lines = std::vector<std::string>;

} // namespace OV::QHL2::GrooveTesting
