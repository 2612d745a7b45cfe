#pragma once

// The pads of a groove box: runs the pad detector over every raw pad frame and sends the pad events it finds to
// the device's focus client as one 'PN' message; holds the pad settings that clients read and write as device
// values; loads the device's pad compensation data, repairing the known all-zero data of three products.
//
// No lock of its own: the controller model serialises the frame path and the settings calls with its input mutex.
// The one exception is a detector reset asked from outside the input path (a client losing the focus, which may run
// under the focus lock that the input thread takes while it holds the input mutex): it is only flagged here and
// done by the next frame, on the input thread.

#include "clients/ControllerServices.h"
#include "conditioning/PadDetector.h"

#include "OV/QHL2/Message.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

namespace OV::QHL2::SERVER {

class PadControlImplementation {
public:
    static constexpr uint8_t kDefaultVelocityCurve = 3;
    static constexpr uint8_t kMaxVelocityCurve = 6;
    static constexpr float kDefaultSensitivity = 0.75f;
    static constexpr uint32_t kMaxSensitivityValue = 1000;
    static constexpr uint32_t kDefaultThresholdIndex = 5;
    static constexpr uint32_t kDefaultThreshold = 300;
    static constexpr uint8_t kCompensationReportFirst = 218;
    static constexpr uint8_t kCompensationReportSecond = 219;
    static constexpr std::size_t kMaxEvents = PadDetector::kEventCapacity;

    // Two blocks of sixteen values, one per pad each.
    using CompensationData = std::array<uint16_t, 2 * PadDetector::kPadCount>;

    // The detector is made with the frame rate the model gives.
    PadControlImplementation(PadController& controller, float frameRate);
    virtual ~PadControlImplementation();
    PadControlImplementation(const PadControlImplementation&) = delete;
    PadControlImplementation& operator=(const PadControlImplementation&) = delete;

    // The built-in compensation data of the controller's product, or none.
    virtual std::optional<CompensationData> getDefaultCompensation(const PadController& controller) const;

    // The device values of the pads ('Prs0' .. 'Hit1', 'PadC', 'PadV', 'PadS'); false for any other key.
    bool getProperty(uint32_t key, uint32_t& value) const;
    bool getPropertyF(uint32_t key, float& value) const;
    bool setProperty(uint32_t key, uint32_t value);
    bool setPropertyF(uint32_t key, float value);

    // The sensitivity as the "Pad Sensitivity" setting keeps it: 0-1000.
    uint32_t getPadSensitivity() const;
    // Values above 1000 are ignored.
    void applyPadSensitivity(uint16_t value);
    // Resets the detector and the velocity curve, and the sensitivity when asked.
    void resetPads(bool withDefaultSensitivity);
    // Resets the detector's state only.
    void resetDetector();
    // Asks for resetDetector before the next frame is looked at; safe from any thread, takes no lock.
    void requestDetectorReset() { m_resetRequested.store(true); }
    bool isDetectorResetPending() const { return m_resetRequested.load(); }
    // Curves above 6 are ignored.
    void setVelocityCurve(uint8_t curve);
    uint8_t getVelocityCurve() const { return m_velocityCurve; }
    // Threshold 5 ('SwH1') to 300.
    void applyDefaultThreshold();

    // Runs the detector over one raw frame (two frames of 16 pad words) and sends what it finds.
    void processPadData(std::span<const uint16_t, PadDetector::kWordsPerCall> frame, uint64_t timestamp);
    // Reads the compensation data from the device (feature reports 218 and 219) and gives it to the detector.
    void loadPadCompensation(bool enable);

    PadDetector& detector() { return m_detector; }
    const PadDetector& detector() const { return m_detector; }

private:
    PadController& m_controller;
    PadDetector m_detector;
    uint8_t m_velocityCurve = kDefaultVelocityCurve;
    std::atomic<bool> m_resetRequested{false};
    Message m_padMessage; // kept, so that a frame does not allocate its message
    std::array<PadEvent, kMaxEvents> m_events{};
};

} // namespace OV::QHL2::SERVER
