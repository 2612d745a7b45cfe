#pragma once

// The template-file operations act on a handler's protected state (its template list, lock, modified mark and file
// time) the way the handler's own members do. This bridge names that state for them, in one place; nothing else in
// the library reaches past the handler's interface.

#include "OV/QHL2/MapHandler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV::QHL2 {

class MapHandlerAccess : public MapHandler {
public:
    using TemplateList = std::vector<std::unique_ptr<ControllerMap>>;

    static ReadWriteLock& lockOf(MapHandler& handler) { return handler.*(&MapHandlerAccess::lock); }
    static TemplateList& templatesOf(MapHandler& handler) { return handler.*(&MapHandlerAccess::templates); }
    static ControllerMap*& currentTemplateOf(MapHandler& handler) {
        return handler.*(&MapHandlerAccess::currentTemplate);
    }
    static uint64_t& templateFileTimeOf(MapHandler& handler) { return handler.*(&MapHandlerAccess::templateFileTime); }
    static std::atomic<bool>& reloadingOf(MapHandler& handler) { return handler.*(&MapHandlerAccess::reloading); }
    static std::atomic<uint32_t>& modifiedMarkOf(MapHandler& handler) {
        return handler.*(&MapHandlerAccess::pendingChangeKind);
    }
    // The handler's getCurrentSection takes the reader lock; this is for callers that hold the lock already.
    static uint32_t currentSectionOf(MapHandler& handler) {
        return (handler.*(&MapHandlerAccess::currentSection)).load();
    }
    static uint32_t& lastTouchedControlOf(MapHandler& handler) {
        return handler.*(&MapHandlerAccess::lastTouchedControl);
    }
    static uint32_t& lastPressedControlOf(MapHandler& handler) {
        return handler.*(&MapHandlerAccess::lastPressedControl);
    }

    // Inside the writer lock.
    static void applyMidiPortOf(MapHandler& handler) { (handler.*(&MapHandlerAccess::applyTemplateMidiPort))(); }
    static void switchTemplateOf(MapHandler& handler, ControllerMap* target, bool deactivateOld) {
        (handler.*(&MapHandlerAccess::switchTemplate))(target, deactivateOld);
    }

private:
    MapHandlerAccess() = delete;
};

} // namespace OV::QHL2
