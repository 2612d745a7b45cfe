#pragma once

// The configuration reports of the first keyboard generation, which plays its template itself: in MIDI mode the
// active template goes up as knob, knob-page, button, pedal, touch-strip, footswitch and key-zone reports; in
// application mode the client application sets pedals, keybed curve and touch strips directly. Both paths share one
// cached copy of every report (the content last written successfully), so a report is written only when its content
// changes, and a failed write is retried by the next call.
//
// Lock order: the configuration's own mutex first, then the map handler's lock.

#include "OV/QHL2/SERVER/maps/KeyboardRecords.h"

#include "OV/QHL2/PlenaraDirix.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>

namespace OV::QHL2::SERVER::KeyboardMK1 {

// What the configuration needs of the keyboard device.
class KeyboardDevicePort {
public:
    virtual ~KeyboardDevicePort() = default;
    // The whole report, its id in byte 0; false when the write failed.
    virtual bool writeOutputReport(std::span<const uint8_t> report) = 0;
    virtual bool writeFeatureReport(std::span<const uint8_t> report) = 0;
    virtual bool getFirmwareVersion(uint32_t& version) = 0;
    virtual bool getHardwareRevision(uint32_t& revision) = 0;
    // The device value 'Keys'.
    virtual bool getKeyCount(uint32_t& keys) = 0;
};

// The map handler's current template under its reader or writer lock (null when there is none).
class KeyboardTemplateAccess {
public:
    using Use = std::function<void(const Plenara::DirixMK1::Map* current)>;
    virtual ~KeyboardTemplateAccess() = default;
    virtual void readCurrentTemplate(const Use& use) const = 0;
    virtual void writeCurrentTemplate(const Use& use) = 0;
};

// Report ids and sizes (without the id byte).
namespace Reports {
inline constexpr uint8_t Knobs = 0xA1;
inline constexpr size_t KnobsSize = 160;
inline constexpr size_t KnobsWithNamesSize = 176;
inline constexpr uint8_t Buttons = 0xA2;
inline constexpr size_t ButtonsSize = 144;
inline constexpr uint8_t PedalAndStrips = 0xA3;
inline constexpr size_t PedalAndStripsSize = 52;
inline constexpr uint8_t KeyZones = 0xA4;
inline constexpr size_t KeyZonesSize = 128;
inline constexpr uint8_t KnobPage = 0xA5;
inline constexpr size_t KnobPageSize = 170;
inline constexpr uint8_t Combined = 0xA6;
inline constexpr size_t CombinedSize = 76;
inline constexpr uint8_t SecondPedal = 0xA7;
inline constexpr size_t SecondPedalSize = 12;
inline constexpr uint8_t TemplateHeader = 0xAF;
inline constexpr size_t TemplateHeaderSize = 12;
inline constexpr uint8_t Mode = 0xA0;
// Every page number the header's six bits can name has its own knob-page cache.
inline constexpr size_t MaxKnobPages = 64;
} // namespace Reports

// Firmware versions where the report set changes.
inline constexpr uint32_t kFirmwareNamedKnobs = 9;
inline constexpr uint32_t kFirmwarePagedReports = 48;

class KeyboardConfiguration {
public:
    static constexpr size_t kPedalPayloadSize = 24;
    static constexpr size_t kTouchstripPayloadSize = 40;
    static constexpr uint32_t kMaxVelocityCurve = 7;

    KeyboardConfiguration(KeyboardTemplateAccess& templates, KeyboardDevicePort& device);

    // The device connected: every cache is unknown (all 0xFF), so that the next upload writes every report, and
    // firmware version, hardware revision and key count are read again (each kept only when its read succeeds).
    void onDeviceConnected();
    void setDeviceFacts(uint32_t firmware, uint32_t revision, uint32_t keys);
    uint32_t firmwareVersion() const;

    // MIDI mode: the active template as reports, in the firmware's order, each only when it changed.
    void uploadConfiguration();
    // Runs f under the configuration's mutex (which comes before the map handler's lock).
    template <class F> decltype(auto) underLock(F&& f) {
        std::lock_guard<std::mutex> guard(m_mutex);
        return f();
    }
    // Application mode ('psC', 'ksV', 'tsC').
    void configurePedals(std::span<const uint8_t, kPedalPayloadSize> payload);
    void setVelocityCurve(uint32_t curve);
    void configureTouchstrip(std::span<const uint8_t, kTouchstripPayloadSize> payload);

private:
    // A cached report: its content as last written, and whether anything was written since the device connected.
    template <size_t N> struct Cache {
        std::array<uint8_t, N> bytes;
        bool known = false;
        void forget() {
            bytes.fill(0xFF);
            known = false;
        }
        // What the application-mode operations build on: the cached content, or zeros before the first write.
        std::array<uint8_t, N> base() const {
            std::array<uint8_t, N> b{};
            if (known)
                b = bytes;
            return b;
        }
    };

    // Writes the report when its first compareLength bytes differ from the cache; on success the cache takes the
    // whole content. True when the report was written.
    template <size_t N>
    bool sendWhenChanged(uint8_t reportId, std::span<const uint8_t> content, Cache<N>& cache, size_t compareLength);
    bool write(uint8_t reportId, std::span<const uint8_t> content);

    void uploadBefore48(const Plenara::DirixMK1::Map* map, bool withNames);
    void uploadFrom48(const Plenara::DirixMK1::Map& map);
    void buildKeyZones(const Plenara::DirixMK1::Map& map, std::span<uint8_t, Reports::KeyZonesSize> report) const;

    KeyboardTemplateAccess& m_templates;
    KeyboardDevicePort& m_device;
    mutable std::mutex m_mutex;
    uint32_t m_firmware = 0;
    uint32_t m_revision = 0;
    uint32_t m_keys = 0;

    Cache<Reports::KnobsWithNamesSize> m_knobs;
    Cache<Reports::ButtonsSize> m_buttons;
    Cache<Reports::CombinedSize> m_pedalAndStrips; // 0xA3 in the first 52 bytes, 0xA6 in all 76
    Cache<Reports::KeyZonesSize> m_keyZones;
    std::array<Cache<Reports::KnobPageSize>, Reports::MaxKnobPages> m_knobPages;
    Cache<Reports::SecondPedalSize> m_secondPedal;
    Cache<Reports::TemplateHeaderSize> m_header;
};

} // namespace OV::QHL2::SERVER::KeyboardMK1
