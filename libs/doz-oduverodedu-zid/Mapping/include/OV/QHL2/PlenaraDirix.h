#pragma once

// The first keyboard generation: its template (touch strips, footswitches, pedals, eight endless knobs in two knob
// pages and the key zones), the key-zone record and the ordered key-zone set with its editing operations, and the
// keyboard's map handler, which follows the knob page and footswitch mode the device reports, steps through the
// templates with two buttons, lights the mapped and navigation LEDs and offers the key-zone edits under its lock.

#include "OV/GP/Signal.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateXml.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::QHL2::Plenara::DirixMK1 {

// One zone of the keyboard: a key range with its MIDI channel, transpose, velocity curve, colour and LED mode.
// Every setter keeps its number within the zone's limits.
class KeyZone {
public:
    static constexpr uint8_t kMaxKey = 127;
    static constexpr uint8_t kMaxColorIndex = 19;
    static constexpr uint8_t kMaxMidiChannel = 16;
    static constexpr int8_t kMaxTranspose = 127;
    static constexpr uint8_t kMaxVelocityCurve = 7;
    static constexpr uint8_t kMaxLedMode = 4;

    // Empty id and label, keys 0-127, colour 9, channel 0, transpose 0, curve 3, LED mode 3, not off.
    KeyZone() = default;
    // The zone a new template starts with: the defaults with the id "Key Zone 1".
    static KeyZone defaultZone();

    const std::string& id() const { return m_id; }
    void setId(std::string id) { m_id = std::move(id); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    // "Off" for a zone that is off, the note name of the lower key for a one-key zone, else "lower - upper".
    std::string displayName() const;
    // What lists show: the label when there is one, else the display name.
    std::string listText() const;

    uint8_t lowerKey() const { return m_lowerKey; }
    uint8_t upperKey() const { return m_upperKey; }
    // Each key is kept at most 127; the order of the two is the caller's.
    void setRange(uint32_t lower, uint32_t upper);
    void setLowerKey(uint32_t key) { setRange(key, m_upperKey); }
    void setUpperKey(uint32_t key) { setRange(m_lowerKey, key); }
    // The number of keys from the lower to the upper key.
    uint32_t keyCount() const { return m_upperKey >= m_lowerKey ? m_upperKey - m_lowerKey + 1u : 0u; }

    uint8_t colorIndex() const { return m_colorIndex; }
    void setColorIndex(uint32_t index);
    bool off() const { return m_off; }
    void setOff(bool off) { m_off = off; }
    uint8_t midiChannel() const { return m_midiChannel; }
    void setMidiChannel(uint32_t channel);
    int8_t transpose() const { return m_transpose; }
    void setTranspose(int32_t semitones);
    uint8_t velocityCurve() const { return m_velocityCurve; }
    void setVelocityCurve(int32_t curve);
    uint8_t ledMode() const { return m_ledMode; }
    void setLedMode(uint32_t mode);

    // The element must be "KeyZone", else false. The zone takes the defaults (empty id) first, then what the
    // element holds, with numbers kept within the limits; unknown children are ignored.
    bool readXml(XmlNode element);
    // Writes one "KeyZone" element.
    void writeXml(XmlOutput& out) const;

    friend bool operator==(const KeyZone&, const KeyZone&) = default;

private:
    std::string m_id;
    std::string m_label;
    uint8_t m_colorIndex = 9;
    bool m_off = false;
    uint8_t m_midiChannel = 0;
    uint8_t m_lowerKey = 0;
    uint8_t m_upperKey = kMaxKey;
    int8_t m_transpose = 0;
    uint8_t m_velocityCurve = 3;
    uint8_t m_ledMode = 3;
};

// The key zones of a template, ordered by their upper keys. The editing operations keep the zones contiguous from
// key 0 to key 127, at least one and at most 16 of them; an index at or past the zone count, or a key outside
// 0-127 where a key is looked up, changes nothing.
class KeyZones {
public:
    static constexpr size_t kMaxZones = 16;

    // The default zone alone.
    KeyZones();

    size_t size() const { return m_zones.size(); }
    // A view of this set's zones; not of a temporary set, which would be gone before the view is read (a loop over
    // getKeyZones().zones() read freed memory).
    std::span<const KeyZone> zones() const& { return m_zones; }
    std::span<const KeyZone> zones() const&& = delete;
    const KeyZone& operator[](size_t index) const { return m_zones[index]; }

    void clear() { m_zones.clear(); }
    // Inserts in upper-key order; false (nothing inserted) when a zone with the same upper key is there.
    bool insert(const KeyZone& zone);
    bool addDefaultZone() { return insert(KeyZone::defaultZone()); }

    // A further zone: the last zone is split in half when it spans more than one key; otherwise the nearest
    // wider zone before it gives up its top key, the zones after it move down one key and a copy of the last zone
    // takes key 127.
    void addZone();
    // Splits the zone holding the key into two; the second part takes a colour of its own.
    void splitAt(int32_t key);
    // The neighbouring zone takes over the removed zone's keys: the previous one, or the next one for the first.
    void removeZone(size_t index);
    // Moves the boundary between the zone and the previous one (the first zone always starts at 0).
    void setLowerKey(size_t index, int32_t key);
    // Moves the boundary between the zone and the next one (the last zone always ends at 127).
    void setUpperKey(size_t index, int32_t key);
    // Stores the zone in place of the zone at index as it is given; the caller keeps the zones contiguous. Nothing
    // changes (false) when another zone already ends at the new zone's upper key, since the new zone would be lost.
    bool replaceAt(size_t index, const KeyZone& zone);

    // The element must be "KeyZones", else false and the set stays as it was. Zones are read up to the first child
    // that is not a "KeyZone" (the answer is then false); a set that is empty or does not cover 0-127 without gaps
    // becomes the default zone.
    bool readXml(XmlNode element);
    // Writes the "KeyZones" element.
    void writeXml(XmlOutput& out) const;

    friend bool operator==(const KeyZones&, const KeyZones&) = default;

private:
    // Contiguous from 0 to 127, at least one and at most 16 zones.
    bool isValid() const;

    std::vector<KeyZone> m_zones;
};

// A page of the eight endless knobs. Kind 0 (the low byte of the value) numbers them 14 to 21, kind 1 22 to 29;
// other kinds give an empty page.
class KnobsPage : public AssignmentMap {
public:
    explicit KnobsPage(uint32_t value);
};

// One template of the keyboard.
class Map : public ControllerMap, public IXmlDeviceContent {
public:
    static constexpr const char* kTypeName = "PlenaraDirix";
    static constexpr const char* kKnobsPagesName = "KnobsPages";
    static constexpr const char* kKeyZonesName = "KeyZones";

    // A new template for the unit: the default controls, the knob pages "Page 1" (current) and "Page 2", the
    // default key zone and 'MpFC' = 1.
    explicit Map(uint8_t unit = 0, TemplatePages pages = TemplatePages::Default);
    ~Map() override;
    static std::unique_ptr<Map> createMap(uint8_t unit, TemplatePages pages = TemplatePages::Default) {
        return std::make_unique<Map>(unit, pages);
    }

    // The own assignments, then those of the current knob page.
    void collectAssignments(std::vector<Assignment*>& list) const;
    uint32_t getPageCollectionCount() const override { return 1; }
    // The knob-page collection, whatever the arguments.
    AssignmentMapCollBase* getPageCollection(uint32_t collection, uint32_t section) const override;
    // Removes a leading "Button", "Endless" or "Touchstrip" when at least two characters follow it.
    bool stripControlNamePrefix(std::string& controlName) const override;

    void writeDeviceXml(XmlOutput& out, bool withValues) const override;
    // Reads properties, own controls, knob pages and key zones; "ButtonKeys" and "ButtonArp" stay disabled.
    bool readDeviceXml(XmlNode element, bool withValues) override;

    KeyZones& keyZones() { return m_keyZones; }
    const KeyZones& keyZones() const { return m_keyZones; }
    uint8_t unitNumber() const { return m_unit; }

private:
    uint8_t m_unit;
    std::unique_ptr<AssignmentMapCollBase> m_knobsPages;
    KeyZones m_keyZones;
};

// The keyboard's map handler. Button events only navigate: button 1 selects the previous template, button 3 the
// next one, and no button event reaches an assignment.
class MapHandler : public OV::QHL2::MapHandler {
public:
    static constexpr const char* kDeviceName = "PlenaraDirix";
    // The button control ids whose LEDs follow their assignments.
    static constexpr uint32_t kMappedButtonCount = 37;

    explicit MapHandler(ControllerBase* controller = nullptr, uint8_t unit = 0);
    ~MapHandler() override;

    // The device events other than buttons change nothing.
    void onPedalEvents(const Message&) override {}
    void onEncoderEvents(const Message&) override {}
    void onWheelEvents(const Message&) override {}
    void onJogwheelEvents(const Message&) override {}
    void onPadEvents(const Message&) override {}
    void onTouchstripEvents(const Message&) override {}
    void onMidiIn(const Message&) override {}
    // 'CPag' selects the knob page the device shows, 'FS0C' stores the footswitch mode as 'MpFC', 'RKey' goes to
    // the base; other keys are ignored.
    void onValueChangedU(uint32_t key, uint32_t value) override;

    // A new unit number reloads the template file of that unit.
    void setUnitIndex(uint32_t unit) override;
    uint32_t getUnitIndex() const override { return m_unit.load(); }

    void onMapChanged(const MapChange& change) override;
    bool updateMappedLEDs() override;
    bool updateNavigationLEDs() override;
    bool isTemplateOptionEnabled(uint32_t) const override { return false; }
    void setTemplateOptionEnabled(uint32_t, bool) override {}
    // Every button event is consumed.
    bool handleNavigationButton(uint32_t controlId, bool pressed) override;
    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;

    // The six keys of the base window and 'MpFC'.
    void onTemplatePropertyChanged(const TemplateProperty& property) override;
    bool getTemplateProperty(TemplateProperty& property) const override;

    // ---- key zones of the current template ----
    // The edits take the writer lock, report a change of assignment values and emit the map-changed signal once
    // the lock is released.
    void addKeyZone();
    // A lower key other than -1 moves the lower boundary; only when it is -1 does an upper key other than -1 move
    // the upper boundary.
    void setKeyZoneRange(size_t index, int32_t lower, int32_t upper);
    void removeKeyZone(size_t index);
    void splitKeyZone(int32_t key);
    void setKeyZone(size_t index, const KeyZone& zone);
    // A copy of the zone; false (out untouched) for an index at or past the zone count.
    bool getKeyZone(size_t index, KeyZone& out) const;
    KeyZones getKeyZones() const;

    // Emitted, after the handler's lock is released, for every reported change while a change of kind 1-5 is
    // pending. Observers may call the key-zone getters from it.
    GP::Signal<void()>& mapChangedSignal() { return m_mapChanged; }
    // Set when a change of kind 1-5 was reported.
    bool keyZonesChanged() const { return m_keyZonesChanged.load(); }
    // The same flag read, cleared and set under the writer lock, for the editor's push of the templates to the
    // keyboard: hasPendingChanges reads it under the reader lock; clearChangedFlag takes the change to push and emits
    // the signal once the lock is released, so that views learn nothing waits any more; setChangedFlag gives a
    // change whose push failed back, and the next push tries it again.
    bool hasPendingChanges() const;
    void clearChangedFlag();
    void setChangedFlag();

private:
    template <class Edit> void editKeyZones(Edit edit);
    // Emits the signal when a change asked for it.
    void emitPendingMapChanged();
    Map* currentKeyboardTemplate() const;

    std::atomic<uint8_t> m_unit;
    std::atomic<bool> m_keyZonesChanged{false};
    std::atomic<bool> m_signalPending{false};
    GP::Signal<void()> m_mapChanged;
};

} // namespace OV::QHL2::Plenara::DirixMK1
