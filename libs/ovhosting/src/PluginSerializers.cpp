/*
 * Carries a state to and from a plug-in in a small record of pointer and size. Saving lets the
 * plug-in fill the record and keeps its pointer; loading fills the record from the state and sends
 * it. A state of another kind is refused before the plug-in is asked.
 */
#include "OV/HOSTING/PluginSerializers.h"

namespace OV::HOSTING {

bool ODSPluginSerializer::saveODS(PluginState& state) {
    if (state.kind() != kStateODS) {
        return false;
    }
    ODSStateRecord record;
    if (!m_plugin->odsRequest(kODSCodeSaveState, &record, sizeof record)) {
        return false;
    }
    // The state only borrows these bytes, so it must not be used after the plug-in releases or
    // changes them.
    return state.assign(record.data, record.size, false, kStateODS);
}

bool ODSPluginSerializer::loadODS(const PluginState& state) {
    if (state.kind() != kStateODS) {
        return false;
    }
    ODSStateRecord record;
    // The record serves both directions, so its pointer is not const and the cast is needed.
    record.data = const_cast<void*>(state.data());
    record.size = state.size();
    return m_plugin->odsSend(kODSCodeLoadState, &record, sizeof record);
}

bool OVSoundPluginSerializer::saveOVSound(PluginState& state) {
    if (state.kind() != kStateOVSound) {
        return false;
    }
    OVSoundStateRecord record;
    if (!m_plugin->odsRequest(kODSCodeOVSound, &record, sizeof record)) {
        return false;
    }
    return state.assign(record.data, record.size, false, kStateOVSound);
}

bool OVSoundPluginSerializer::loadOVSound(const PluginState& state) {
    if (state.kind() != kStateOVSound) {
        return false;
    }
    OVSoundStateRecord record;
    record.data = const_cast<void*>(state.data());
    record.size = state.size();
    // Saving and loading share code 48; only odsRequest or odsSend tells the direction, unlike
    // codes 9 and 8 above.
    return m_plugin->odsSend(kODSCodeOVSound, &record, sizeof record);
}

} // namespace OV::HOSTING
