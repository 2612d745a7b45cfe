#pragma once

// The S-MK1's LEDs in layers: a queue of numbered layers, front to back, each with per-LED entries of a
// pass-through flag and a value. An LED shows the value of the first layer, front to back, whose entry does not pass
// it through; a layer without an entry for the LED covers it with 0, and with no such layer the LED is 0.
// The changed flag says that what the LEDs show may differ from what was flushed last.
//
// Every operation takes the store's recursive lock; `locked` runs a group of them under it at once. Operations on a
// layer that does not exist change nothing.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace OV::dawcontrol::hw::plenara_dirix::mk1 {

class LedLayerStore {
public:
    struct Entry {
        bool passThrough = false;
        uint8_t value = 0;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // A new layer at the front with the LEDs passing through (each once), unless a layer of that number exists,
    // which stays as it is. The changed flag is set in both cases.
    void addLayer(int layer, std::span<const int> passingLeds = {});
    // The changed flag is set when the layer existed.
    void removeLayer(int layer);
    // Finds or enters the LED (a new entry does not pass through and holds 0) and stores the value; the changed flag
    // is set when the byte differs. Whether it did; false for a missing layer.
    bool setValue(int layer, int led, uint8_t value);
    // Stores the pass-through flag of each LED (entering missing ones with 0) and sets the changed flag.
    void setPassThrough(int layer, std::span<const int> leds, bool passThrough);

    bool hasLayer(int layer) const;
    // The layer numbers, front to back.
    std::vector<int> layers() const;
    // The LED's entry in the layer; none when the layer or the entry is missing.
    std::optional<Entry> entry(int layer, int led) const;
    // The layer's entries by LED; empty for a missing layer.
    std::map<int, Entry> entries(int layer) const;
    // What the LED shows (see the file comment).
    uint8_t shownValue(int led) const;

    bool changed() const;
    void markChanged();
    // Clears the changed flag; whether it was set.
    bool takeChanged();

    // Runs f with the store's lock held (the lock is recursive: f may call the store's operations).
    template <class Function> decltype(auto) locked(Function&& f) const {
        const std::lock_guard lock(m_mutex);
        return std::forward<Function>(f)();
    }

private:
    struct Layer {
        int number = 0;
        std::map<int, Entry> entries;
    };
    Layer* find(int layer);
    const Layer* find(int layer) const;

    mutable std::recursive_mutex m_mutex;
    std::deque<Layer> m_layers;
    bool m_changed = false;
};

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1
