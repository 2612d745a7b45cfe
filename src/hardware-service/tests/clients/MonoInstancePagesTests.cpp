// The one-bit groove boxes' instance pages: which button events pick an instance or move the highlight on each
// model, and that a drawn page reaches the screens.

#include "clients/MonoInstancePages.h"

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

// Feeds button events to the instance pages of three handler types and checks where the list's
// highlight ends up, whether an entry was picked, and which pixels a drawn page holds. A rig
// builds a client whose factory creates the page under test, fills its list with three entries and
// passes events straight to the page. List state is read back through withList, and drawing is
// called directly from the test. This class is both the provider of the screens and the display
// itself, and it records the number of each screen that is sent a picture.
class Screens : public InstancePageScreens, public Interfaces::LCDDisplay {
public:
    Interfaces::LCDDisplay* screens() override { return this; }
    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return 0; }
    float getContrast(uint32_t) override { return 0; }
    bool setContrast(uint32_t, float) override { return true; }
    uint32_t getBrightness(uint32_t) override { return 0; }
    bool setBrightness(uint32_t, uint32_t) override { return true; }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t screen, const UIA::Picture&, uint32_t, const Rect*) override {
        sent.push_back(screen);
        return true;
    }
    bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override { return true; }
    bool auxiliaryUpload() override { return false; }
    std::vector<uint32_t> sent;
};

// Does its work in the constructor so that it can be a member, and so run before the members
// declared after it.
struct RegisteredResources {
    RegisteredResources() { GP::registerHardwareLibraryResources(); }
};

using PageFactory = std::function<std::unique_ptr<InstanceModeClient::UpdateThread>(InstanceModeClient&, Screens&)>;

// Owns everything one page needs. The factory hands the page to the client as a unique_ptr, and
// the rig keeps a plain pointer to it, valid as long as the client lives.
struct PageRig {
    explicit PageRig(const PageFactory& make)
        : client({}, [this, make](InstanceModeClient& c) {
              auto made = make(c, screens);
              // Taken before the return moves ownership out of this lambda.
              page = made.get();
              return made;
          }) {
        // Three entries give cursor positions 0 to 2, enough to show both a move and the stop at
        // the last entry.
        page->resetList({{1, "A"}, {2, "B"}, {3, "C"}}, 0);
    }
    // (cursor, selected) of the list.
    std::pair<uint32_t, uint32_t> state() const {
        std::pair<uint32_t, uint32_t> s;
        // The two numbers are copied out inside the callback, so nothing refers to the list after
        // withList returns.
        page->withList([&](const DisplayList& list, std::span<const uint32_t>) { s = {list.cursor, list.selected}; });
        return s;
    }
    // The page expects button numbers with 0x10000000 set: button 34, which is 0x22, arrives as
    // 0x10000022.
    void event(uint32_t button, bool pressed) { page->selectInstance(0x10000000 | button, pressed); }

    // The order of these members matters. Resources are registered before the client is built. The
    // page pointer must come before the client, since its nullptr initializer would otherwise run
    // after the factory had set it. Destruction runs in reverse, so the screens outlive the client
    // and its page.
    RegisteredResources resources;
    Screens screens;
    InstanceModeClient::UpdateThread* page = nullptr;
    InstanceModeClient client;
};

// A sequence of button events and the list state it must lead to. The buttons are numbered per
// handler: 34 and 35 move down and up on the MK1 handler, 5 and 4 on the MK2 one.
struct PickCase {
    const char* name;
    PageFactory make;
    std::vector<std::pair<uint32_t, bool>> events;
    uint32_t cursor;
    bool picked;
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class MonoInstancePages : public testing::TestWithParam<PickCase> {};

// For MK1DownDownUp the cursor goes 0, 1, stays on the release, then 2 and back to 1. The Quill
// cases also depend on what is held: 22 picks only together with 0, in either order, and a 0
// released before 23 is pressed no longer counts.
TEST_P(MonoInstancePages, EventsMoveOrPick) {
    PageRig rig(GetParam().make);
    for (const auto& [button, pressed] : GetParam().events)
        rig.event(button, pressed);
    const auto [cursor, selected] = rig.state();
    EXPECT_EQ(cursor, GetParam().cursor);
    // A pick makes the selected index equal to the cursor. Moving alone must leave them different,
    // even at cursor 0, as the case that presses just 22 expects.
    EXPECT_EQ(selected == cursor, GetParam().picked);
}

// Turns a handler type into a factory value, so the table can name a different class in each row.
template <class H> PageFactory factory() {
    return [](InstanceModeClient& c, Screens& s) { return std::make_unique<H>(c, s); };
}

// clang-format off
const PickCase kPickCases[] = {
    {"MK1DownDownUp", factory<BCMK1InstanceModeHandler>(), {{34, true}, {34, false}, {34, true}, {35, true}}, 1, false},
    {"MK1DownStopsAtLast", factory<BCMK1InstanceModeHandler>(), {{34, true}, {34, true}, {34, true}}, 2, false},
    {"MK1SelectPicks", factory<BCMK1InstanceModeHandler>(), {{34, true}, {32, true}}, 1, true},
    {"MK2ButtonsFourAndFive", factory<BCMK2InstanceModeHandler>(), {{5, true}, {5, true}, {4, true}}, 1, false},
    {"MK2SevenPicks", factory<BCMK2InstanceModeHandler>(), {{5, true}, {7, true}}, 1, true},
    {"MK2TwentyThreePicks", factory<BCMK2InstanceModeHandler>(), {{23, true}}, 0, true},
    {"QuillElevenPicks", factory<BQInstanceModeHandler>(), {{11, true}}, 0, true},
    {"QuillShiftedTwentyTwoPicks", factory<BQInstanceModeHandler>(), {{0, true}, {22, true}}, 0, true},
    {"QuillTwentyTwoAloneDoesNot", factory<BQInstanceModeHandler>(), {{22, true}}, 0, false},
    {"QuillZeroWithTwentyTwoHeldPicks", factory<BQInstanceModeHandler>(), {{22, true}, {0, true}}, 0, true},
    {"QuillReleasedZeroDoesNot", factory<BQInstanceModeHandler>(), {{0, true}, {0, false}, {23, true}}, 0, false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Models, MonoInstancePages, testing::ValuesIn(kPickCases),
                         [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

// The pages' drawing, reached the way the update thread reaches it.
class DrawnBC : public BCMK2InstanceModeHandler {
public:
    using BCMK2InstanceModeHandler::BCMK2InstanceModeHandler;
    using BCMK2InstanceModeHandler::drawPage;
};

TEST(MonoInstancePageDrawing, TwoScreenPageSendsBothScreens) {
    PageRig rig([](InstanceModeClient& c, Screens& s) { return std::make_unique<DrawnBC>(c, s); });
    // The cast is valid because the factory above creates exactly this type.
    auto* page = static_cast<DrawnBC*>(rig.page);
    page->withList([&](const DisplayList& list, std::span<const uint32_t> serials) { page->drawPage(list, serials); });
    // Compares the whole list, so each screen is sent once, left before right, and nothing was
    // sent before the draw.
    EXPECT_EQ(rig.screens.sent, (std::vector<uint32_t>{0, 1}));
    const UIA::Picture& left = page->drawer().screen(0);
    int black = 0;
    // Counts the pixels that are not white in x 1 to 58 and y 1 to 9. It proves that something is
    // drawn there, not which text.
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 59; ++x)
            black += left.pixels()[y * left.width() + x] != 0xffffffffu ? 1 : 0;
    EXPECT_GT(black, 0) << "the label \"Instance\"";
}

// The right screen's navigation cells follow the held -1 and +1 buttons: a held button's cell is filled black with
// a white triangle, a released one is white with a black triangle; the load cell is outlined and never lit.
TEST(MonoInstancePageDrawing, NavigationCellsFollowTheHeldButtons) {
    struct Held {
        bool up;
        bool down;
    };
    // All four combinations are tried, which shows that each cell follows its own button. A new
    // rig per round starts with both buttons released.
    for (const Held held : {Held{false, false}, Held{true, false}, Held{false, true}, Held{true, true}}) {
        PageRig rig([](InstanceModeClient& c, Screens& s) { return std::make_unique<DrawnBC>(c, s); });
        auto* page = static_cast<DrawnBC*>(rig.page);
        if (held.up)
            rig.event(4, true);
        if (held.down)
            rig.event(5, true);
        // Drawn after the events, because the cells show what is held at the time of drawing.
        page->withList(
            [&](const DisplayList& list, std::span<const uint32_t> serials) { page->drawPage(list, serials); });
        const UIA::Picture& right = page->drawer().screen(1);
        const auto at = [&](int x, int y) { return right.pixels()[y * right.width() + x]; };
        constexpr uint32_t white = 0xffffffffu, black = 0xff000000u;
        const std::string state =
            std::string(held.up ? "up held" : "up released") + ", " + (held.down ? "down held" : "down released");
        // Each cell is sampled once on its background and twice on its triangle, and the two must
        // have opposite colours. With only the -1 button held, (10, 8) is black and (28, 5) white,
        // while the +1 cell keeps a white background at (76, 8).
        EXPECT_EQ(at(10, 8), held.up ? black : white) << state << ": the -1 cell";
        EXPECT_EQ(at(28, 5), held.up ? white : black) << state << ": the upward triangle's tip";
        EXPECT_EQ(at(25, 8), held.up ? white : black) << state << ": the upward triangle's base";
        EXPECT_EQ(at(76, 8), held.down ? black : white) << state << ": the +1 cell";
        EXPECT_EQ(at(91, 5), held.down ? white : black) << state << ": the downward triangle's base";
        EXPECT_EQ(at(94, 8), held.down ? white : black) << state << ": the downward triangle's tip";
        // This pixel and the next are expected to be the same in all four rounds, so neither
        // button may affect them.
        EXPECT_EQ(at(200, 2), black) << state << ": the load cell's outline";
        EXPECT_EQ(at(135, 8), white) << state << ": no cell in the third place";
        rig.event(4, false);
        rig.event(5, false);
    }
}

} // namespace
} // namespace OV::QHL2::SERVER
