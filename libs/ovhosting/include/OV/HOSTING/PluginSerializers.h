#pragma once

// The two serializer bases that hand a plug-in's state over through integration-standard requests: the
// integration-standard state (kind 6) and the maker's sound state (kind 7).

#include "OV/HOSTING/Plugin.h"

#include <cstdint>

namespace OV::HOSTING {

#pragma pack(push, 1)
// The record of the integration-standard state requests (code 9 out, code 8 in).
struct ODSStateRecord {
    void* data = nullptr;
    std::uint64_t size = 0;
    std::uint32_t reserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(ODSStateRecord) == 20);

// The record of the sound-state requests (code 48).
struct OVSoundStateRecord {
    void* data = nullptr;
    std::uint64_t size = 0;
};
static_assert(sizeof(OVSoundStateRecord) == 16);

inline constexpr std::uint16_t kODSCodeSaveState = 9;
inline constexpr std::uint16_t kODSCodeLoadState = 8;
inline constexpr std::uint16_t kODSCodeOVSound = 48;

class ODSPluginSerializer {
public:
    explicit ODSPluginSerializer(Plugin* plugin) : m_plugin(plugin) {}
    // Only for kind 6: the plug-in's state by reference (not copied).
    bool saveODS(PluginState& state);
    bool loadODS(const PluginState& state);

protected:
    Plugin* odsPlugin() const { return m_plugin; }

private:
    Plugin* m_plugin;
};

class OVSoundPluginSerializer {
public:
    explicit OVSoundPluginSerializer(Plugin* plugin) : m_plugin(plugin) {}
    // Only for kind 7: the plug-in's sound state by reference (not copied).
    bool saveOVSound(PluginState& state);
    bool loadOVSound(const PluginState& state);

private:
    Plugin* m_plugin;
};

} // namespace OV::HOSTING
