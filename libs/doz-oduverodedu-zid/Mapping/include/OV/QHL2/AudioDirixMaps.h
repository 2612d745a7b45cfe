#pragma once

// The audio-interface controller (one knob and three buttons with LEDs): its template with the pages "Basic" and
// "Shift", of which the shift button (button 2) selects one, and the map handler that runs it in MIDI mode and
// lights the LEDs from it.

#include "OV/QHL2/AssignmentMapColl.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/MapHandler.h"

#include <cstdint>
#include <memory>

namespace OV::QHL2::AD1 {

inline constexpr uint32_t kShiftButton = 2;
inline constexpr uint32_t kShiftPage = 1;

// A page for page index p: "Knob" CC 12 + p, "Left" CC 82 + p, "Middle" CC 81 + p, "Right" CC 80 + p (the buttons
// toggle).
class Page : public AssignmentMap {
public:
    explicit Page(uint32_t pageIndex = 0);
};

class Map : public ControllerMap {
public:
    static constexpr const char* kTypeName = "AudioDirix1";
    static constexpr const char* kPagesName = "pages";

    // "Template 1" with 'MpSm' 0 and the pages "Basic" (current) and "Shift" (not made without file pages); no own
    // controls.
    explicit Map(TemplatePages pages = TemplatePages::Default);
    ~Map() override;

    uint32_t getPageCollectionCount() const override { return 1; }
    AssignmentMapCollBase* getPageCollection(uint32_t collection, uint32_t section) const override;
    // Option 0 is always on, every other option off.
    bool isTemplateOptionEnabled(uint32_t collection) const override { return collection == 0; }
    void setTemplateOptionEnabled(uint32_t, bool) override {}
    // The current page's assignments.
    void collectAssignments(std::vector<Assignment*>& list) const;

private:
    std::unique_ptr<AssignmentMapColl<Page>> m_pages;
};

class MapHandler : public OV::QHL2::MapHandler {
public:
    static constexpr const char* kHandlerName = "AudioDirix1";
    static constexpr uint8_t kLedOn = 127;

    explicit MapHandler(ControllerBase* controller = nullptr);
    ~MapHandler() override;

    // LED 2 shows the shift page (or, with 'MpSm' 2, the "Left" assignment), LEDs 1 and 0 the buttons, LED 3
    // whether the knob is mapped.
    void onMapChanged(const MapChange& change) override;
    std::unique_ptr<ControllerMap> createTemplate() override;
    std::unique_ptr<ControllerMap> createTemplateForReading() override;
};

} // namespace OV::QHL2::AD1
