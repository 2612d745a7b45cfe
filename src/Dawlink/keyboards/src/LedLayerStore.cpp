/*
 * Keeps a stack of numbered LED layers, the newest in front, and works out which value each LED
 * shows through them. An entry holds a value and a pass-through flag, and shownValue walks from
 * the front until an entry no longer lets it through. The methods that callers use lock m_mutex,
 * while find relies on its caller holding it. Edits raise m_changed, which takeChanged reads and
 * clears.
 */
#include "OV/dawcontrol/hw/plenara_dirix/mk1/LedLayerStore.h"

#include <algorithm>

namespace OV::dawcontrol::hw::plenara_dirix::mk1 {

namespace {

// The layer of that number in the queue (const or not); the queue's end when there is none.
template <class Layers> auto layerOf(Layers& layers, int number) {
    return std::find_if(layers.begin(), layers.end(), [number](const auto& kept) { return kept.number == number; });
}

} // namespace

void LedLayerStore::addLayer(int layer, std::span<const int> passingLeds) {
    const std::lock_guard lock(m_mutex);
    // A number that is already there keeps its place and its entries, and passingLeds is then
    // ignored.
    if (find(layer) == nullptr) {
        Layer added{layer, {}};
        for (const int led : passingLeds)
            added.entries[led] = Entry{true, 0};
        m_layers.push_front(std::move(added));
    }
    m_changed = true;
}

void LedLayerStore::removeLayer(int layer) {
    const std::lock_guard lock(m_mutex);
    const auto found = layerOf(m_layers, layer);
    if (found == m_layers.end())
        return;
    m_layers.erase(found);
    m_changed = true;
}

bool LedLayerStore::setValue(int layer, int led, uint8_t value) {
    const std::lock_guard lock(m_mutex);
    Layer* const found = find(layer);
    if (found == nullptr)
        return false;
    // An LED new to this layer gets an entry here, even when the value turns out not to differ.
    Entry& stored = found->entries[led];
    const bool differs = stored.value != value;
    stored.value = value;
    // The or keeps a change that an earlier call recorded and nobody has taken yet.
    m_changed = m_changed || differs;
    return differs;
}

void LedLayerStore::setPassThrough(int layer, std::span<const int> leds, bool passThrough) {
    const std::lock_guard lock(m_mutex);
    Layer* const found = find(layer);
    if (found == nullptr)
        return;
    for (const int led : leds)
        found->entries[led].passThrough = passThrough;
    m_changed = true;
}

bool LedLayerStore::hasLayer(int layer) const {
    const std::lock_guard lock(m_mutex);
    return find(layer) != nullptr;
}

std::vector<int> LedLayerStore::layers() const {
    const std::lock_guard lock(m_mutex);
    std::vector<int> numbers;
    for (const Layer& layer : m_layers)
        numbers.push_back(layer.number);
    return numbers;
}

std::optional<LedLayerStore::Entry> LedLayerStore::entry(int layer, int led) const {
    const std::lock_guard lock(m_mutex);
    const Layer* const found = find(layer);
    if (found == nullptr)
        return std::nullopt;
    const auto at = found->entries.find(led);
    return at == found->entries.end() ? std::nullopt : std::optional<Entry>(at->second);
}

std::map<int, LedLayerStore::Entry> LedLayerStore::entries(int layer) const {
    const std::lock_guard lock(m_mutex);
    const Layer* const found = find(layer);
    return found == nullptr ? std::map<int, Entry>{} : found->entries;
}

uint8_t LedLayerStore::shownValue(int led) const {
    const std::lock_guard lock(m_mutex);
    // If the front layer passes LED 5 on and the next holds it at 40 without passing, the result
    // is 40. It is 0 when all layers pass it on.
    for (const Layer& layer : m_layers) {
        const auto at = layer.entries.find(led);
        if (at == layer.entries.end())
            return 0; // a layer without the LED covers it
        if (!at->second.passThrough)
            return at->second.value;
    }
    return 0;
}

bool LedLayerStore::changed() const {
    const std::lock_guard lock(m_mutex);
    return m_changed;
}

void LedLayerStore::markChanged() {
    const std::lock_guard lock(m_mutex);
    m_changed = true;
}

bool LedLayerStore::takeChanged() {
    const std::lock_guard lock(m_mutex);
    // Reading and clearing under one lock means that a change made by another thread in between
    // cannot be lost.
    return std::exchange(m_changed, false);
}

// The pointer leads into m_layers, so it must not be used after the lock is released.
LedLayerStore::Layer* LedLayerStore::find(int layer) {
    const auto found = layerOf(m_layers, layer);
    return found == m_layers.end() ? nullptr : &*found;
}

const LedLayerStore::Layer* LedLayerStore::find(int layer) const {
    const auto found = layerOf(m_layers, layer);
    return found == m_layers.end() ? nullptr : &*found;
}

} // namespace OV::dawcontrol::hw::plenara_dirix::mk1
