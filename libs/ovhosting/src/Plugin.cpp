/*
 * Checks for sound-state support and merges display updates: requests set one pending flag, and a
 * flush turns it into at most one listener call.
 */
#include "OV/HOSTING/Plugin.h"

namespace OV::HOSTING {

bool Plugin::checkOVSoundSupport() {
    if (!isODSPlugin()) {
        return false;
    }
    void* pointer = nullptr;
    bool flag = false;
    return odsQuery(48, &pointer, &flag) && pointer != nullptr && flag;
}

void PluginParameters::flushDisplayUpdate() {
    if (!m_pendingDisplayUpdate) {
        return;
    }
    // Cleared before the call, so a request made by the listener waits for the next flush.
    m_pendingDisplayUpdate = false;
    if (m_listener != nullptr) {
        m_listener->parametersChanged();
    }
}

void PluginParameters::requestDisplayUpdate() {
    // A request made while suspended is dropped, not deferred.
    if (m_suspendCount <= 0) {
        m_pendingDisplayUpdate = true;
    }
}

} // namespace OV::HOSTING
