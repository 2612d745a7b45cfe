#pragma once

// What a device model tells the editor application about its device, as small event records. A model posts each
// record on the thread that noticed the change (a connection's receive thread, a map handler's thread, the device
// watcher, the UI thread); the one listener, the application, queues it and handles it later on its UI thread.

#include "OV/QHL2/TemplateProperties.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace OV {

class Model;

// The record of a template or device property: value (an unsigned number, or the bits of a float when type is 2),
// four-character key, type (1 integer, 2 float) and flags (2: the map handler works under its template lock).
using PropertyRecord = QHL2::TemplateProperty;

// The header every event record shares: the model that posted it and the event's type (1 to 11).
struct AsynchronousEvent {
    AsynchronousEvent(Model* eventSource, uint8_t eventType) : source(eventSource), type(eventType) {}
    virtual ~AsynchronousEvent() = default;

    Model* source;
    uint8_t type;
};

struct DeviceChangeEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 1;
    DeviceChangeEvent(Model* source, bool isConnected) : AsynchronousEvent(source, kType), connected(isConnected) {}
    bool connected;
};

struct DeviceConflictEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 2;
    explicit DeviceConflictEvent(Model* source) : AsynchronousEvent(source, kType) {}
};

struct FocusChangeEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 3;
    FocusChangeEvent(Model* source, bool isFocused) : AsynchronousEvent(source, kType), focused(isFocused) {}
    bool focused;
};

struct PageChangeEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 4;
    PageChangeEvent(Model* source, uint32_t changedPageSet)
        : AsynchronousEvent(source, kType), pageSet(changedPageSet) {}
    uint32_t pageSet;
};

struct TemplateChangeEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 5;
    explicit TemplateChangeEvent(Model* source) : AsynchronousEvent(source, kType) {}
};

struct ControlTouchedEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 6;
    ControlTouchedEvent(Model* source, uint32_t touchedControl)
        : AsynchronousEvent(source, kType), controlId(touchedControl) {}
    uint32_t controlId;
};

// One of the two values is 0: midiIn when the device's incoming MIDI was applied, midiOut when a control produced
// MIDI; the other is the low byte of the last MIDI word handled (1 when that byte is 0, 64 when no word was made).
struct MidiActivityEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 7;
    MidiActivityEvent(Model* source, uint32_t in, uint32_t out)
        : AsynchronousEvent(source, kType), midiIn(in), midiOut(out) {}
    uint32_t midiIn;
    uint32_t midiOut;
};

struct PropertyChangeEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 8;
    PropertyChangeEvent(Model* source, const PropertyRecord& changed)
        : AsynchronousEvent(source, kType), property(changed) {}
    PropertyRecord property;
};

struct AnyCapacitiveTouchChangeEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 9;
    AnyCapacitiveTouchChangeEvent(Model* source, bool isTouched)
        : AsynchronousEvent(source, kType), touched(isTouched) {}
    bool touched;
};

struct AssignmentChangeEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 10;
    explicit AssignmentChangeEvent(Model* source) : AsynchronousEvent(source, kType) {}
};

// A save of the model's template collection failed (a full disk): the reason, to be said to the user once. The
// change stays marked and is written by a later save.
struct TemplatesNotSavedEvent : AsynchronousEvent {
    static constexpr uint8_t kType = 11;
    TemplatesNotSavedEvent(Model* source, std::string why) : AsynchronousEvent(source, kType), reason(std::move(why)) {}
    std::string reason;
};

// The receiver of every model's events. It is called on any thread and must not block: the application pushes the
// event onto its job stack and returns.
class IAsynchronousEventListener {
public:
    virtual ~IAsynchronousEventListener() = default;
    virtual void onAsynchronousEvent(std::shared_ptr<AsynchronousEvent> event) = 0;
};

// The posting side of a model. Posting takes no lock and costs one allocation (record and reference count together)
// and one virtual call; without a listener nothing is allocated.
class IAsynchronousEventNotifier {
public:
    virtual ~IAsynchronousEventNotifier() = default;
    IAsynchronousEventNotifier(const IAsynchronousEventNotifier&) = delete;
    IAsynchronousEventNotifier& operator=(const IAsynchronousEventNotifier&) = delete;

    virtual void notifyDeviceChange(bool connected) { post<DeviceChangeEvent>(connected); }
    virtual void notifyDeviceConflict() { post<DeviceConflictEvent>(); }
    virtual void notifyFocusChange(bool focused) { post<FocusChangeEvent>(focused); }
    // Posts only when notify is true.
    virtual void notifyTemplateChange(bool notify) {
        if (notify)
            post<TemplateChangeEvent>();
    }
    virtual void notifyAssignmentChange() { post<AssignmentChangeEvent>(); }
    // Posts only when notify is true.
    virtual void notifyPageChange(uint32_t pageSet, bool notify) {
        if (notify)
            post<PageChangeEvent>(pageSet);
    }
    virtual void notifyControlTouched(uint32_t controlId) { post<ControlTouchedEvent>(controlId); }
    virtual void notifyMidiActivity(uint32_t midiIn, uint32_t midiOut) { post<MidiActivityEvent>(midiIn, midiOut); }
    virtual void notifyPropertyChange(const PropertyRecord& property) { post<PropertyChangeEvent>(property); }
    virtual void notifyAnyCapacitiveTouchChange(bool touched) { post<AnyCapacitiveTouchChangeEvent>(touched); }
    virtual void notifyTemplatesNotSaved(const std::string& reason) { post<TemplatesNotSavedEvent>(reason); }
    // Set once while the model is attached, before any device is; null stops all posting.
    virtual void setEventListener(IAsynchronousEventListener* listener) {
        eventListener.store(listener, std::memory_order_release);
    }

protected:
    explicit IAsynchronousEventNotifier(Model* source) : eventSource(source) {}

    template <class Event, class... Args> void post(Args&&... args) {
        IAsynchronousEventListener* listener = eventListener.load(std::memory_order_acquire);
        if (listener == nullptr)
            return;
        listener->onAsynchronousEvent(std::make_shared<Event>(eventSource, std::forward<Args>(args)...));
    }

    // Put into every posted event as its source.
    Model* const eventSource;
    // Not owned.
    std::atomic<IAsynchronousEventListener*> eventListener{nullptr};
};

} // namespace OV
