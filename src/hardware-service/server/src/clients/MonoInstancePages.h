#pragma once

// The instance-selection pages of the one-bit groove boxes: the two-screen models (MK1, MK2) list the instances on
// the right screen below the groove box's navigation cells, the Quill models below a title bar on their one screen.

#include "clients/InstanceModeClient.h"

#include "OV/QHL2/DisplayDrawers.h"

#include <atomic>
#include <cstdint>
#include <span>

namespace OV::QHL2::Interfaces {
class LCDDisplay;
}

namespace OV::QHL2::SERVER {

// The screens of a page's controller.
class InstancePageScreens {
public:
    virtual ~InstancePageScreens() = default;
    virtual Interfaces::LCDDisplay* screens() = 0;
};

// The two-screen pages; the model gives its buttons.
class BCInstanceModeHandlerBase : public InstanceModeClient::UpdateThread {
public:
    struct Buttons {
        uint32_t up;      // moves the highlight by -1
        uint32_t down;    // moves it by +1
        uint32_t select;  // picks (a redraw first when nothing is listed)
        uint32_t select2; // picks as well (none: the same as select)
    };

    BCInstanceModeHandlerBase(InstanceModeClient& client, InstancePageScreens& screens, uint32_t width,
                              const Buttons& buttons);
    ~BCInstanceModeHandlerBase() override;

    void selectInstance(uint32_t controlId, bool pressed) override;
    // The held states go back to released when the list is rebuilt.
    void onListReset() override;

    const Brakka::DisplayDrawer& drawer() const { return m_drawer; }

protected:
    void drawPage(const DisplayList& list, std::span<const uint32_t> serials) override;

private:
    InstancePageScreens& m_screens;
    Brakka::DisplayDrawer m_drawer;
    Buttons m_buttons;
    std::atomic<uint8_t> m_upHeld{0};
    std::atomic<uint8_t> m_downHeld{0};
};

class BCMK1InstanceModeHandler : public BCInstanceModeHandlerBase {
public:
    BCMK1InstanceModeHandler(InstanceModeClient& client, InstancePageScreens& screens)
        : BCInstanceModeHandlerBase(client, screens, 255, {35, 34, 32, 32}) {}
};

class BCMK2InstanceModeHandler : public BCInstanceModeHandlerBase {
public:
    BCMK2InstanceModeHandler(InstanceModeClient& client, InstancePageScreens& screens)
        : BCInstanceModeHandlerBase(client, screens, 256, {4, 5, 7, 23}) {}
};

// The Quill pages: 11 picks, and 22 or 23 with 0 held (or 0 with 22 held) pick too.
class BQInstanceModeHandler : public InstanceModeClient::UpdateThread {
public:
    BQInstanceModeHandler(InstanceModeClient& client, InstancePageScreens& screens);
    ~BQInstanceModeHandler() override;

    void selectInstance(uint32_t controlId, bool pressed) override;
    void onListReset() override;

    const BrakkaQuill::DisplayDrawer& drawer() const { return m_drawer; }

protected:
    void drawPage(const DisplayList& list, std::span<const uint32_t> serials) override;

private:
    InstancePageScreens& m_screens;
    BrakkaQuill::DisplayDrawer m_drawer;
    std::atomic<uint8_t> m_held0{0};
    std::atomic<uint8_t> m_held22{0};
    std::atomic<uint8_t> m_held23{0};
};

using BQMK1InstanceModeHandler = BQInstanceModeHandler;
using BQMK2InstanceModeHandler = BQInstanceModeHandler;

} // namespace OV::QHL2::SERVER
