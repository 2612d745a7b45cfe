#pragma once

// The instance-selection page of the colour groove box: a header with "INSTANCES", the "LOAD" cell while an
// instance is connected, the instance list on the left screen (or "No instances connected."), and its LEDs: the
// LEDs of the page's buttons lit, "LOAD" lit while there is something to load, every other LED dark.

#include "OV/QHL2/SERVER/clients/InstanceModeClient.h"

#include "OV/QHL2/DisplayDrawers.h"

#include <cstdint>
#include <span>

namespace OV::QHL2::Interfaces {
class LCDDisplay;
class LEDs;
} // namespace OV::QHL2::Interfaces

namespace OV::QHL2::SERVER::BrakkaStudio {

// What the page needs of its controller.
class InstancePageOutputs {
public:
    virtual ~InstancePageOutputs() = default;
    virtual Interfaces::LCDDisplay* screens() = 0;
    virtual Interfaces::LEDs* leds() = 0;
};

// Draws the colour instance page (of a copy of the list, which the drawing marks) into the drawer's two screens
// and sends both to the screens (none: drawn only).
void drawColourInstancePage(QHL2::BrakkaStudio::DisplayDrawer& drawer, DisplayList list,
                            Interfaces::LCDDisplay* screens);

class InstanceModeHandler : public InstanceModeClient::UpdateThread {
public:
    static constexpr uint32_t kLedCount = 213;
    static constexpr uint32_t kFirstPageLed = 198;
    static constexpr uint32_t kLoadLed = 35;
    static constexpr uint32_t kLit = 2;
    // The colour list shows eight rows.
    static constexpr uint32_t kVisibleRows = 8;

    InstanceModeHandler(InstanceModeClient& client, InstancePageOutputs& outputs);
    ~InstanceModeHandler() override;

    // Buttons 51, 52 and 65 pick the highlighted instance (on press); the others do nothing here.
    void selectInstance(uint32_t controlId, bool pressed) override;
    // The page's LEDs for the number of connected instances.
    void refreshLeds(uint32_t instances);

    const QHL2::BrakkaStudio::DisplayDrawer& drawer() const { return m_drawer; }

protected:
    void drawPage(const DisplayList& list, std::span<const uint32_t> serials) override;

private:
    InstancePageOutputs& m_outputs;
    QHL2::BrakkaStudio::DisplayDrawer m_drawer;
};

} // namespace OV::QHL2::SERVER::BrakkaStudio
