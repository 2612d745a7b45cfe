/*
 * Stands in for a device so that tests can run the screen update threads without hardware. A
 * thread reaches the screen through ScreenProxy::getLCDDisplay and the settings through getValueU
 * and setValueU; writes change the values in memory and add a line to one shared DeviceLog.
 * Picture sends go to a separate list in RecordingScreen. DeviceLog, RecordingScreen and
 * ScreenProxy each have their own mutex, so a thread can write while the test drains lines with
 * take and sends with takeSends.
 */
#pragma once

// A device proxy for the DJ screen update threads: a screen interface that records every picture send (screen,
// rectangle or whole, bytes) and every setting, device values in memory, and one log of what went to the device and
// to the handler ("B0=64", "C64=0.51", "set FUsr=1", "notify DisB=64").

#include "OV/QHL2/Interfaces.h"
#include "dj/DirixUpdateThreads.h"

#include "../MappingTestSupport.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV::QHL2::Testing {

// Puts the top byte first, so 0x44697342 gives "DisB"; the result has four characters whatever the
// bytes are.
inline std::string fourCCText(uint32_t key) {
    return {static_cast<char>(key >> 24), static_cast<char>(key >> 16), static_cast<char>(key >> 8),
            static_cast<char>(key)};
}

// Prints three digits after the point, so 0.5 comes out as "0.500"; expected log lines have to be
// spelled that way.
inline std::string twoDecimals(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
    return text;
}

class DeviceLog {
public:
    void add(std::string line) {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_lines.push_back(std::move(line));
    }
    // Empties the log as it reads it, so a second call returns just the lines added since the
    // first.
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return std::exchange(m_lines, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

struct PictureSend {
    uint32_t screen;
    std::optional<Rect> rect; // none: the whole screen
    size_t bytes;             // 32-bit pixels of the rectangle
};

class RecordingScreen : public Interfaces::LCDDisplay {
public:
    explicit RecordingScreen(DeviceLog& log) : m_log(log) {}

    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return 96; }
    float getContrast(uint32_t id) override {
        float value = 0.5f;
        readContrast(id, value);
        return value;
    }
    bool readContrast(uint32_t id, float& value) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        // A silent screen leaves the caller's value alone and returns false, so getContrast then
        // falls back to its 0.5 and getBrightness to its 0.
        if (silent)
            return false;
        const auto found = parameters.find(id);
        value = found == parameters.end() ? 0.5f : found->second;
        return true;
    }
    bool setContrast(uint32_t id, float value) override {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            parameters[id] = value;
        }
        // The value is stored before the line is logged and the two locks are not nested: whoever
        // sees the line can already read the new value.
        m_log.add("C" + std::to_string(id) + "=" + twoDecimals(value));
        return true;
    }
    uint32_t getBrightness(uint32_t screen) override {
        uint32_t value = 0;
        readBrightness(screen, value);
        return value;
    }
    // One brightness serves both screens; the screen number shows up in the log line of
    // setBrightness but does not select a value.
    bool readBrightness(uint32_t, uint32_t& value) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (silent)
            return false;
        value = brightness;
        return true;
    }
    bool setBrightness(uint32_t screen, uint32_t value) override {
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            brightness = value;
        }
        m_log.add("B" + std::to_string(screen) + "=" + std::to_string(value));
        return true;
    }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t, const UIA::Picture&, uint32_t, const Rect*) override { return false; }
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                            const UIA::Picture*) override {
        std::lock_guard<std::mutex> hold(m_mutex);
        // A null rectangle means the whole picture. A 10 by 4 rectangle counts 40 pixels and is
        // recorded as 160 bytes.
        const size_t pixels = rect != nullptr ? static_cast<size_t>(rect->width()) * static_cast<size_t>(rect->height())
                                              : static_cast<size_t>(picture.width()) * picture.height();
        sends.push_back({screen, rect != nullptr ? std::optional<Rect>(*rect) : std::nullopt, pixels * 4});
        // The send is recorded before the result is decided, so failed sends appear in takeSends
        // too.
        return !failSends;
    }
    bool auxiliaryUpload() override { return false; }

    std::vector<PictureSend> takeSends() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return std::exchange(sends, {});
    }
    void setSilent(bool on) {
        std::lock_guard<std::mutex> hold(m_mutex);
        silent = on;
    }
    void setFailing(bool on) {
        std::lock_guard<std::mutex> hold(m_mutex);
        failSends = on;
    }

    // Code that uses these two fields directly does not hold m_mutex, so set them before a thread
    // uses the screen.
    std::map<uint32_t, float> parameters;
    uint32_t brightness = 0;

private:
    DeviceLog& m_log;
    std::mutex m_mutex;
    std::vector<PictureSend> sends;
    bool silent = false;
    bool failSends = false;
};

class ScreenProxy : public FakeController {
public:
    ScreenProxy() : screen(log) {}

    Interfaces::LCDDisplay* getLCDDisplay() override { return withScreen ? &screen : nullptr; }
    bool getValueU(uint32_t key, uint32_t& value) override {
        std::lock_guard<std::mutex> hold(m_values);
        const auto found = values.find(key);
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    bool setValueU(uint32_t key, uint32_t value) override {
        // The line goes in before the value is stored, so a test that reads the new value through
        // getValueU finds its line already in the log.
        log.add("set " + fourCCText(key) + "=" + std::to_string(value));
        std::lock_guard<std::mutex> hold(m_values);
        values[key] = value;
        return true;
    }
    bool setDeviceMode(uint32_t mode) override {
        log.add("mode " + fourCCText(mode));
        return true;
    }

    // The thread's reports to its handler go into the log as well.
    void listenTo(MapHandlerUpdateThread& thread) {
        // The callbacks capture this proxy by pointer, so it must outlive the last report of the
        // thread.
        thread.notifyValueU = [this](uint32_t key, uint32_t value) {
            log.add("notify " + fourCCText(key) + "=" + std::to_string(value));
        };
        thread.notifyValueF = [this](uint32_t key, float value) {
            log.add("notify " + fourCCText(key) + "=" + twoDecimals(value));
        };
    }

    // Declared before the screen, which holds a reference to it: members are destroyed in reverse
    // order, so the log outlives the screen.
    DeviceLog log;
    RecordingScreen screen;
    bool withScreen = true;
    std::map<uint32_t, uint32_t> values;

private:
    std::mutex m_values;
};

using Lines = std::vector<std::string>;

} // namespace OV::QHL2::Testing
