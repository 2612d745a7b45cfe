#pragma once

// Fixture states of the 1-bit groove-box pages: an update thread that is never started, filled with sample screen
// data, and one case per page and state worth looking at. A case draws into one picture: both screens of a Brakka
// MK1 or MK2 side by side (left screen at x 0), or the Quill's one screen.

#include "OV/QHL2/MapHandlerUpdateThread.h"
#include "OV/QHL2/MonoScreenPages.h"
#include "OV/UIA/Picture.h"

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

enum class Family { BrakkaMK1, BrakkaMK2, QuillMK1, QuillMK3 };

// The family states a case may change.
struct FixtureState {
    FixtureThread thread;
    QHL2::Brakka::MonoFamilyState mono;
    QHL2::BrakkaQuill::QuillFamilyState quill;
};

struct PageCase {
    std::string name; // also the PNG file's name without ".png"
    Family family;
    uint32_t mode;
    std::function<void(FixtureState&)> setUp; // may be empty
};

// The sample screen data every case starts from.
void fillSampleState(FixtureState& state);

const std::vector<PageCase>& pageCases();

// Draws the case's page from the sample state changed by the case, into picture.
void drawCase(const PageCase& pageCase, UIA::Picture& picture);

} // namespace OV::ScreenPages
