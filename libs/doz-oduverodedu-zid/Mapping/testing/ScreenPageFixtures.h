#pragma once

// Fixture states of the groove-box and DJ screen pages: an update thread that is never started, filled with sample
// screen data, and one case per page and state worth looking at. A case draws into one picture: both screens of a
// Brakka MK1, MK2, MK3 or Studio, or of a DJ S5 or S8, side by side (left screen at x 0), or the one screen of a
// Quill or a DJ D2.

#include "OV/QHL2/ColorScreenPages.h"
#include "OV/QHL2/DirixScreen.h"
#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/QHL2/MonoScreenPages.h"
#include "OV/UIA/Picture.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OV::ScreenPages {

// An update thread that only holds screen data for the pages.
class FixtureThread : public QHL2::MapHandlerUpdateThread {
public:
    FixtureThread();

    uint32_t handleScreenButton(uint32_t, bool, int32_t&) override { return QHL2::ScreenActionNone; }
    bool handleScreenEncoder(uint32_t, float) override { return false; }
    void drawScreen(uint32_t) override {}
};

// The update thread of a DJ controller as its drawer reads it: the screen model and the touched columns.
class DirixFixtureThread {
public:
    struct Groups {
        std::array<bool, 4> active{};
        bool hasActiveMember(uint32_t column) const { return column < active.size() && active[column]; }
    };
    const Groups& controlGroupState() const { return groups; }
    const QHL2::Spindra::DirixScreenModel& screenModel() const { return model; }

    QHL2::Spindra::DirixScreenModel model;
    Groups groups;
};

// The flags a DJ update thread sets on its drawer.
struct DirixFlags {
    bool settingsShowsTouch = false;
    bool undoAvailable = false;
    bool previousPageExists = false;
    bool nextPageExists = true;
    std::array<uint32_t, 2> selectedColorColumn{};
    std::array<uint32_t, 2> selectedTouchColumn{};
};

enum class Family { BrakkaMK1, BrakkaMK2, QuillMK1, QuillMK3, BrakkaMK3, BrakkaStudio, DirixD2, DirixS5, DirixS8 };

// The family states a case may change.
struct FixtureState {
    FixtureThread thread;
    QHL2::Brakka::MonoFamilyState mono;
    QHL2::BrakkaQuill::QuillFamilyState quill;
    QHL2::BrakkaStudio::StudioFamilyState colour; // the BrakkaMK3 reads its colour part
    DirixFixtureThread dj;
    DirixFlags djFlags;
};

// The flags of the state on the drawer.
void applyDirixFlags(const DirixFlags& flags, QHL2::Spindra::DirixScreen& drawer);

struct PageCase {
    std::string name; // also the PNG file's name without ".png"
    Family family;
    uint32_t mode;
    std::function<void(FixtureState&)> setUp; // may be empty
};

// The sample screen data every case starts from.
void fillSampleState(FixtureState& state);
// The colour and DJ parts of it (called by fillSampleState).
void fillColourSample(FixtureState& state);
void fillDirixSample(FixtureState& state);
// The cases of the colour groove boxes and of the DJ controllers.
void addColourCases(std::vector<PageCase>& cases);
void addDirixCases(std::vector<PageCase>& cases);
// Draws a colour or DJ case from a filled state; false for another family.
bool drawColourCase(const PageCase& pageCase, FixtureState& state, UIA::Picture& picture);
bool drawDirixCase(const PageCase& pageCase, FixtureState& state, UIA::Picture& picture);

const std::vector<PageCase>& pageCases();

// Draws the case's page from the sample state changed by the case, into picture.
void drawCase(const PageCase& pageCase, UIA::Picture& picture);

} // namespace OV::ScreenPages
