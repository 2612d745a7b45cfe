// Synthetic control events: one event message of the kind a device sends for the control's kind, with the current
// time, the count 1 and the first entry filled, handed to the model's map handler through the same operation that
// carries the device's own events. The handler turns it into MIDI, values, LEDs and the touched-control report.

#include "OV/Assignery/AutomationKeywords.h"

#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Trace.h"
#include "OV/QHL2/Assignment.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/Timestamp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace OV {
namespace {

using QHL2::EventFrame;
using QHL2::Message;
namespace Codes = QHL2::Codes;

constexpr const char* kAutomationTrace = "AX.Automation";
// A button counts as pressed above this value, a pad as struck above the second.
constexpr float kPressedAbove = 0.0000001f;
constexpr float kStruckAbove = 0.00001f;
// The pad event kinds: struck, released, pressure.
constexpr uint32_t kPadStruck = 1;
constexpr uint32_t kPadReleased = 3;
constexpr uint32_t kPadPressure = 4;
// A touch strip's entry: one touch, the strip's range, then the position as a 16-bit value.
constexpr uint32_t kTouchCount = 1;
constexpr uint32_t kTouchstripRange = 512;
constexpr size_t kTouchCountOffset = 4;
constexpr size_t kTouchRangeOffset = 8;
constexpr size_t kTouchPositionOffset = 12;

// An event message of the code with room for one entry of entrySize bytes: protocol version 3, reply offset 16, no
// reply, the current time and the count 1; requestSize counts the id, the frame and the one entry.
Message eventMessage(uint32_t code, size_t entrySize) {
    Message message(code, EventFrame::kEntriesOffset + entrySize);
    message.setReply(Message::kPayloadOffset, 0);
    message.setTimestamp(QHL2::Timestamp::now());
    message.setWord(EventFrame::kCountOffset, 1);
    message.setRequestSize(uint32_t(EventFrame::kEntriesOffset + entrySize - Message::kIdOffset));
    return message;
}

// The value times 1024, cut to an integer and held in 0..65535.
uint16_t touchstripPosition(float value) {
    const double scaled = std::trunc(double(value) * 1024.0);
    return scaled <= 0.0 ? 0 : scaled >= 65535.0 ? 65535 : uint16_t(scaled);
}

} // namespace

void sendGeneratedPadEvent(QHL2::MapHandler& handler, uint32_t controlId, float value, bool pressure) {
    Message message = eventMessage(Codes::PadEvents, EventFrame::kPadEntrySize);
    constexpr size_t at = EventFrame::kEntriesOffset;
    message.setWord(at, controlId);
    message.setWord(at + 4, pressure ? kPadPressure : value > kStruckAbove ? kPadStruck : kPadReleased);
    message.setFloat(at + 8, value);
    handler.onPadEvents(message);
}

void generateHardwareEvent(IModel& model, const std::string& controlName, float value) {
    if (!model.isFocused() || !std::isfinite(value))
        return;
    // Only the control's kind and id are read, under the handler's lock: the assignment itself is not copied.
    QHL2::MapHandler& handler = model.getMapHandler();
    int32_t kind = QHL2::KindUnset;
    uint32_t id = 0;
    if (!handler.getAssignmentControlById(controlName, kind, id))
        return;
    if (GP::isTraceEnabled(kAutomationTrace)) {
        char line[128];
        const int length = std::snprintf(line, sizeof line, "Generating event for type %s (value = %.3f)",
                                         controlKindName(kind).c_str(), double(value));
        GP::trace(kAutomationTrace, line, size_t(std::min<int>(length, sizeof line - 1)));
    }
    constexpr size_t at = EventFrame::kEntriesOffset;
    switch (kind) {
    case QHL2::KindKnob:
    case QHL2::KindPedal: {
        const bool knob = kind == QHL2::KindKnob;
        Message message = eventMessage(knob ? Codes::EncoderEvents : Codes::PedalEvents, EventFrame::kEncoderEntrySize);
        message.setWord(at, id);
        message.setFloat(at + 4, value);
        if (knob)
            handler.onEncoderEvents(message);
        else
            handler.onPedalEvents(message);
        break;
    }
    case QHL2::KindButton:
    case QHL2::KindFootswitch: {
        Message message = eventMessage(Codes::ButtonEvents, EventFrame::kButtonEntrySize);
        message.setWord(at, id);
        message.setByte(at + 4, value > kPressedAbove ? 1 : 0);
        handler.onButtonEvents(message);
        break;
    }
    case QHL2::KindWheel: {
        Message message = eventMessage(Codes::WheelEvents, EventFrame::kWheelEntrySize);
        message.setWord(at, id);
        message.setWord(at + 4, uint32_t(value > 0.5f ? 2 : -2));
        handler.onWheelEvents(message);
        break;
    }
    case QHL2::KindPadTrigger:
    case QHL2::KindPadPressure:
        sendGeneratedPadEvent(handler, id, value, kind == QHL2::KindPadPressure);
        break;
    case QHL2::KindTouchstrip: {
        Message message = eventMessage(Codes::TouchstripEvents, EventFrame::kTouchstripEntrySize);
        message.setWord(at, id);
        message.setWord(at + kTouchCountOffset, kTouchCount);
        message.setWord(at + kTouchRangeOffset, kTouchstripRange);
        message.setWord(at + kTouchPositionOffset, touchstripPosition(value)); // and the 16-bit 0 after it
        handler.onTouchstripEvents(message);
        break;
    }
    default:
        break; // LEDs and unset assignments send nothing
    }
}

void generateHardwareEvent(const std::string& controlName, float value) {
    ControllerManager* manager = ControllerManager::existingInstance();
    Model* model = manager != nullptr ? manager->getSelectedModel() : nullptr;
    if (model != nullptr)
        generateHardwareEvent(*model, controlName, value);
}

} // namespace OV
