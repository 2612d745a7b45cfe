#pragma once

// Stand-ins for the display path's tests: a controller whose display interface records every picture it is
// handed (and can refuse them), a controller handle that records the button LEDs the pages set, a widget page
// with one coloured bar on a dark ground, and V-OZ2 pages that put such a page into the manager's context.

#include "BarPage.h"

#include "../../dawseam/tests/NeutralControllerHandle.h"
#include "OV/dawcontrol/ControllerHandle.h"
#include "OV/dawcontrol/hw/HardwarePage.h"
#include "ov/pic/Context.h"

#include "OV/GP/Region.h"
#include "OV/QHL2/Controller.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace OV::dawcontrol::hw::testing {

inline std::string text(const GP::Rect& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Starts the widget library once for the test binary; it lives until the process ends.
class WidgetLibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!QWL::isWidgetLibraryInitialised())
            QWL::Init_QWL();
    }
};

// Registered once for the binary, whichever test files it holds.
inline const ::testing::Environment* const kWidgetLibraryEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetLibraryEnvironment);

// One picture handed to a display.
struct Sent {
    unsigned display = 0;
    GP::Rect rectangle;
    bool accepted = true;
    std::chrono::steady_clock::time_point when;
};

class RecordingDisplays final : public QHL2::Interfaces::LCDDisplay {
public:
    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return QHL2::Interfaces::kColourRunsFormat; }
    float getContrast(uint32_t) override { return 0.5f; }
    bool setContrast(uint32_t, float) override { return true; }
    uint32_t getBrightness(uint32_t) override { return 0; }
    bool setBrightness(uint32_t, uint32_t) override { return true; }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t, const UIA::Picture&, uint32_t, const QHL2::Rect*) override { return false; }
    bool sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const QHL2::Rect* rect,
                            const UIA::Picture* previous) override {
        const bool accept = m_refusals.load() == 0 || m_refusals.fetch_sub(1) <= 0;
        EXPECT_NE(previous, nullptr);
        EXPECT_EQ(picture.width(), 480);
        EXPECT_EQ(picture.height(), 272);
        {
            const std::lock_guard lock(m_mutex);
            m_sent.push_back(
                {screen, GP::Rect{rect->x0, rect->y0, rect->x1, rect->y1}, accept, std::chrono::steady_clock::now()});
        }
        m_changed.notify_all();
        return accept;
    }
    bool auxiliaryUpload() override { return false; }

    // The next `count` pictures are refused.
    void refuseNext(int count) { m_refusals.store(count); }
    std::vector<Sent> sent() const {
        const std::lock_guard lock(m_mutex);
        return m_sent;
    }
    // Waits until at least `count` pictures were handed over in all; false at the deadline.
    bool waitForSent(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(20)) const {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return m_sent.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Sent> m_sent;
    std::atomic<int> m_refusals{0};
};

// A controller with two 480 x 272 displays, the V-OZ2's page-mode report and the groove box's DAW query.
class StandInController final : public QHL2::Controller {
public:
    StandInController() : QHL2::Controller(QHL2::ModelDescription{}, 0) {}

    QHL2::Interfaces::LCDDisplay* getLCDDisplay() override { return &displays; }

    void sendPageModeReport(std::uint16_t code) {
        const std::lock_guard lock(m_mutex);
        m_pageModeCodes.push_back(code);
    }
    std::vector<std::uint16_t> pageModeCodes() const {
        const std::lock_guard lock(m_mutex);
        return m_pageModeCodes;
    }
    bool isDawConnected(std::string_view name) const {
        const std::lock_guard lock(m_mutex);
        if (m_daw.empty())
            return false;
        const bool known = m_daw == "Ableton Live" || m_daw == "Apple Logic Pro";
        return name.empty() ? known : known && name == m_daw;
    }
    void connectDaw(std::string name) {
        const std::lock_guard lock(m_mutex);
        m_daw = std::move(name);
    }

    RecordingDisplays displays;

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint16_t> m_pageModeCodes;
    std::string m_daw;
};

// A controller handle that writes down the button-LED calls as "color LED LEVEL COLOUR" and "off LED".
class RecordingHandle final : public dawcontrol::testing::NeutralControllerHandle {
public:
    std::vector<std::string> ledCalls() const {
        const std::lock_guard lock(m_mutex);
        return m_ledCalls;
    }
    void failLedOff(bool fail) { m_failLedOff = fail; }

    void setButtonLedOff(uint32_t led) override {
        if (m_failLedOff)
            throw std::runtime_error("the LED store is gone");
        record("off " + std::to_string(led));
    }
    void setButtonLedColor(uint32_t led, uint8_t brightness, uint8_t colour) override {
        record("color " + std::to_string(led) + " " + std::to_string(brightness) + " " + std::to_string(colour) +
               " = " + std::to_string(ledByte(brightness, colour)));
    }

    bool isShiftPressed() override { return m_shift.load(); }
    void holdShift(bool held) { m_shift.store(held); }

private:
    void record(std::string call) {
        const std::lock_guard lock(m_mutex);
        m_ledCalls.push_back(std::move(call));
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_ledCalls;
    std::atomic<bool> m_failLedOff{false};
    std::atomic<bool> m_shift{false};
};

// A V-OZ2 page whose drawing page is a BarPage of the same id.
class BarHardwarePage final : public plenara_dirix::mk2::PDS2HardwarePage {
public:
    struct Answers {
        bool yieldsToDaw = true;
        bool secondFlag = true;
        std::uint16_t pageModeCode = 144;
    };

    BarHardwarePage(IControllerHandle& handle, GP::InternedString id, PageButton button, std::uint16_t flags,
                    Answers answers)
        : PDS2HardwarePage(handle, button, flags), m_id(id), m_answers(answers) {}

    void attach() override {
        if (context() != nullptr)
            context()->pushPage(std::make_unique<BarPage>(m_id)).wait();
    }
    GP::InternedString id() const override { return m_id; }
    // Records "press N" / "release N" and "active" / "inactive"; uses every button.
    bool handleButton(std::uint32_t button, bool pressed) override {
        record((pressed ? "press " : "release ") + std::to_string(button));
        return true;
    }
    void setActive(bool active) override {
        PDS2HardwarePage::setActive(active);
        record(active ? "active" : "inactive");
    }
    std::vector<std::string> events() const {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    void clearEvents() {
        const std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    bool yieldsToDaw() const override { return m_answers.yieldsToDaw; }
    bool secondFlag() const override { return m_answers.secondFlag; }
    std::uint16_t pageModeCode() const override { return m_answers.pageModeCode; }

private:
    void record(std::string event) {
        const std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    GP::InternedString m_id;
    Answers m_answers;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

} // namespace OV::dawcontrol::hw::testing
