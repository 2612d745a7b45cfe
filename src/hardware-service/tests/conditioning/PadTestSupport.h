#pragma once

// Shared pieces of the pad conditioning tests: pad words from readings, a scripted pad stream, and a probe that
// runs the detector's frame routine one frame at a time so that every event is seen with its frame.

#include "conditioning/PadDetector.h"

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <vector>

namespace OV::QHL2 {

inline const char* kindName(PadEventKind kind) {
    switch (kind) {
    case PadEventKind::SwitchOn:
        return "SwitchOn";
    case PadEventKind::HitOn:
        return "HitOn";
    case PadEventKind::SwitchOff:
        return "SwitchOff";
    case PadEventKind::HitOff:
        return "HitOff";
    case PadEventKind::Pressure:
        return "Pressure";
    }
    return "?";
}

inline std::ostream& operator<<(std::ostream& out, PadEventKind kind) {
    return out << kindName(kind);
}

// An event with the frame it came from, frames counted from 0 after construction.
struct FramedPadEvent {
    int frame = 0;
    uint32_t pad = 0;
    PadEventKind kind = PadEventKind::Pressure;
    float value = 0.0f;
};

inline std::ostream& operator<<(std::ostream& out, const FramedPadEvent& event) {
    return out << "{frame " << event.frame << ", pad " << event.pad << ", " << event.kind << ", " << event.value << "}";
}

// The 16 words of one frame: reading[pad] at each pad, in pad order.
inline std::array<uint16_t, PadDetector::kPadCount>
frameWords(const std::array<uint16_t, PadDetector::kPadCount>& readings) {
    std::array<uint16_t, PadDetector::kPadCount> words{};
    for (std::size_t pad = 0; pad < PadDetector::kPadCount; ++pad) {
        words[pad] = uint16_t(pad << 12 | (readings[pad] & 0xFFF));
    }
    return words;
}

// The reading of every pad in a frame.
using PadScript = std::function<std::array<uint16_t, PadDetector::kPadCount>(int frame)>;

// One pad reading `value` in frames [from, to), every other pad 0.
inline PadScript singlePad(std::size_t pad, uint16_t value, int from, int to) {
    return [=](int frame) {
        std::array<uint16_t, PadDetector::kPadCount> readings{};
        readings[pad] = frame >= from && frame < to ? value : 0;
        return readings;
    };
}

// The 32 words of the call that carries frames 2 x call and 2 x call + 1.
inline std::array<uint16_t, PadDetector::kWordsPerCall> callWords(const PadScript& script, int call) {
    std::array<uint16_t, PadDetector::kWordsPerCall> words{};
    for (int half = 0; half < 2; ++half) {
        const auto frame = frameWords(script(call * 2 + half));
        std::copy(frame.begin(), frame.end(), words.begin() + half * PadDetector::kPadCount);
    }
    return words;
}

// Runs the detector's frame routine on two stored frames one frame at a time.
class PadDetectorFrameProbe {
public:
    explicit PadDetectorFrameProbe(PadDetector& detector) : m_detector(detector) {}

    // The events of each of the two frames.
    std::array<std::vector<PadEvent>, 2> process(std::span<const uint16_t, PadDetector::kWordsPerCall> words) {
        m_detector.storeFramesOnly(words.data());
        std::array<std::vector<PadEvent>, 2> result;
        for (auto& frameEvents : result) {
            std::array<PadEvent, PadDetector::kEventCapacity> events{};
            uint32_t count = 0;
            m_detector.processOneStoredFrame(count, events.data());
            frameEvents.assign(events.begin(), events.begin() + count);
        }
        return result;
    }

private:
    PadDetector& m_detector;
};

// Every event of the scripted frames [0, 2 x calls), with its frame.
inline std::vector<FramedPadEvent> framedEvents(PadDetector& detector, const PadScript& script, int calls) {
    PadDetectorFrameProbe probe(detector);
    std::vector<FramedPadEvent> result;
    for (int call = 0; call < calls; ++call) {
        const auto words = callWords(script, call);
        const auto perFrame = probe.process(words);
        for (int half = 0; half < 2; ++half) {
            for (const PadEvent& event : perFrame[half]) {
                result.push_back({call * 2 + half, event.pad, event.kind, event.value});
            }
        }
    }
    return result;
}

// The events of each processFrame call, through the given frame routine (processFrame's own when none).
inline std::vector<std::vector<PadEvent>> callEvents(PadDetector& detector, const PadScript& script, int calls,
                                                     PadDetector::FrameRoutine routine = nullptr) {
    std::vector<std::vector<PadEvent>> result;
    for (int call = 0; call < calls; ++call) {
        const auto words = callWords(script, call);
        std::array<PadEvent, PadDetector::kEventCapacity> events{};
        uint32_t count = 0;
        if (routine) {
            routine(detector, words.data(), count, events.data());
        } else {
            detector.processFrame(words, count, events);
        }
        result.emplace_back(events.begin(), events.begin() + count);
    }
    return result;
}

} // namespace OV::QHL2
