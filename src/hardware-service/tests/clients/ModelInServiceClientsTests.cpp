// The clients a model's catalogue row makes: the instance page and sleep screen of each model that has its own, the
// base ones otherwise, the mapping client's handler, and the controller link's backlight while asleep.

#include "clients/ModelInServiceClients.h"

#include "OV/GP/ResourceLists.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/DisplayPacking.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

// Two displays with a stored level each. The levels start out different, 30 and 40, so restoring
// one value to both or swapping them would be noticed. The index is used unchecked and must be 0
// or 1.
class TwoScreens : public Interfaces::LCDDisplay {
public:
    uint32_t getDisplayCount() const override { return 2; }
    uint32_t getPixelFormat() const override { return 0; }
    float getContrast(uint32_t) override { return 0; }
    bool setContrast(uint32_t, float) override { return true; }
    uint32_t getBrightness(uint32_t d) override { return levels[d]; }
    bool setBrightness(uint32_t d, uint32_t level) override {
        levels[d] = level;
        return true;
    }
    bool isInverted(uint32_t) override { return false; }
    bool setInverted(uint32_t, bool) override { return true; }
    bool sendPicture(uint32_t, const UIA::Picture&, uint32_t, const Rect*) override { return true; }
    bool sendPictureChanges(uint32_t, const UIA::Picture&, const Rect*, const UIA::Picture*) override { return true; }
    bool auxiliaryUpload() override { return false; }
    uint32_t levels[2] = {30, 40};
};

class Leds : public Interfaces::LEDsV1 {
public:
    Leds() : LEDsV1(320, nullptr, nullptr, 127) {}
    bool flush(bool) override { return true; }
};

// The client-side view of a controller: LEDs and screens, nothing else answers.
class Controller : public OV::QHL2::DevicelessController {
public:
    // Both accessors hand out pointers to members, so whatever uses them must not outlive the
    // controller.
    Interfaces::LEDs* getLEDs() override { return &leds; }
    Interfaces::LCDDisplay* getLCDDisplay() override { return &screens; }
    bool setMidiUsage(uint32_t) override { return false; }
    bool setHostTransportControl(bool) override { return false; }
    Leds leds;
    TwoScreens screens;
};

// Registers the resource lists on construction. As the first member of the rig below, it does so
// before the controller and the link are created.
struct HardwareLibraryResources {
    HardwareLibraryResources() { GP::registerHardwareLibraryResources(); }
};

// The order of the members matters: the link refers to the controller and its callbacks write to
// the log, so it comes last and is destroyed first. The callbacks capture the rig's address, so a
// rig must stay where it was built.
struct LinkRig {
    HardwareLibraryResources resources;
    Controller controller;
    std::vector<std::string> log;
    ControllerPageLink link{controller,
                            {[] { return makeFourCC('A', 'P', 'P', ' '); },
                             [this](uint32_t, bool locked) { log.push_back(locked ? "mode locked" : "mode"); },
                             [this] { log.push_back("pads reset"); }}};
};

bool catalogueListsClient(const ModelEntry& model, InServiceClient client) {
    return std::find(model.clients.begin(), model.clients.end(), client) != model.clients.end();
}

TEST(ModelInServiceClients, InstancePagesOfTheModels) {
    LinkRig rig;
    struct Row {
        const char* model;
        const std::type_info& page;
    };
    // Holds the exact page type expected for each model. The references to type_info stay valid,
    // since those objects live until the program ends.
    const Row rows[] = {
        {"Zeffa1Dirix", typeid(ZEFFA::InstanceModeHandler)},
        {"Zeffa2Dirix", typeid(ZEFFA::InstanceModeHandler)},
        {"BrakkaStudio", typeid(BrakkaStudio::InstanceModeHandler)},
        {"BrakkaMK1", typeid(BCMK1InstanceModeHandler)},
        {"BrakkaMK2", typeid(BCMK2InstanceModeHandler)},
        {"BrakkaQuillMK1", typeid(BQInstanceModeHandler)},
        {"BrakkaQuillMK2", typeid(BQInstanceModeHandler)},
    };
    for (const ModelEntry& model : modelCatalogue()) {
        if (!catalogueListsClient(model, InServiceClient::InstanceMode))
            continue;
        // Wrapping the name in a string_view compares the characters; two plain char pointers
        // would be compared by address.
        const auto row = std::find_if(std::begin(rows), std::end(rows),
                                      [&](const Row& r) { return std::string_view(r.model) == model.className; });
        // Stops the test before the end iterator is dereferenced below. A model added to the
        // catalogue with an instance client therefore needs a row here.
        ASSERT_NE(row, std::end(rows)) << model.className << " has an instance client but no page of its own";
        auto client = makeModelInstanceClient(model, {}, rig.link);
        InstanceModeClient::UpdateThread& page = client->updateThread();
        // On a reference to a polymorphic object typeid gives the type it was created as, so a
        // page derived from the expected one would not match.
        EXPECT_EQ(typeid(page), row->page) << model.className;
    }
}

TEST(ModelInServiceClients, SleepClientsOfTheModels) {
    LinkRig rig;
    for (const ModelEntry& model : modelCatalogue()) {
        if (!catalogueListsClient(model, InServiceClient::SleepMode) &&
            !catalogueListsClient(model, InServiceClient::ModelSleep))
            continue;
        auto client = makeModelSleepClient(model, nullptr, rig.link);
        // The cast gives null for the base sleep client, so the check works both ways: models
        // listing ModelSleep get the special client and those listing only SleepMode do not.
        EXPECT_EQ(dynamic_cast<ModelSleepClient*>(client.get()) != nullptr,
                  catalogueListsClient(model, InServiceClient::ModelSleep))
            << model.className;
    }
}

TEST(ModelInServiceClients, MappingClientsCarryTheModelsHandler) {
    Controller controller;
    auto zeffa = makeModelMappingClient(*findModel("Zeffa2Dirix"), &controller, 0);
    // Has to stop the test on null, because the next line uses the client.
    ASSERT_NE(zeffa, nullptr);
    EXPECT_EQ(zeffa->mapHandler()->getDeviceName(), "Zeffa2");
    // For these two models the function returns no client at all, rather than a client without a
    // handler.
    EXPECT_EQ(makeModelMappingClient(*findModel("PlenaraDirixMK1"), &controller, 0), nullptr);
    EXPECT_EQ(makeModelMappingClient(*findModel("TolvoControl2"), &controller, 0), nullptr);
}

TEST(ModelInServiceClients, LinkDimsTheDisplaysAndTakesThemBack) {
    LinkRig rig;
    EXPECT_EQ(rig.link.storedBacklight(), 30u) << "the first display's level until a level is stored";
    // One call dims both displays. The link has to remember 30 and 40 separately, as the restore
    // below gives each display its own level back.
    rig.link.setDisplayBacklight(5);
    EXPECT_EQ(rig.controller.screens.levels[0], 5u);
    EXPECT_EQ(rig.controller.screens.levels[1], 5u);
    rig.link.restoreDisplayBacklight();
    EXPECT_EQ(rig.controller.screens.levels[0], 30u);
    EXPECT_EQ(rig.controller.screens.levels[1], 40u);
    rig.link.setStoredBacklight(12);
    EXPECT_EQ(rig.link.storedBacklight(), 12u);
    rig.link.applyMode(1, true);
    rig.link.resetPadDetector();
    // The log holds only these two entries, which also shows that none of the backlight calls
    // above touched the mode or the pads.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"mode locked", "pads reset"}));
}

// The sleep screen may be drawn more than once before the wake (its client is told of the focus again); the wake
// still restores the levels from before the first dimming, also where the displays share one backlight.
struct DimCase {
    const char* name;
    bool sharedBacklight;
    int dims;
};

// GoogleTest finds this function by the argument's type and prints the case by its name in failure
// messages.
void PrintTo(const DimCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkDimming : public testing::TestWithParam<DimCase> {};

TEST_P(LinkDimming, TheWakeRestoresTheLevelsFromBeforeTheSleep) {
    const DimCase& c = GetParam();
    LinkRig rig;
    // Both displays use one backlight, so a write through either index changes both. Saving and
    // dimming one display at a time would save 70 for the first and then 5 for the second, and the
    // restore would end at 5. All levels have to be read before the first one is written.
    class SharedScreens : public TwoScreens {
    public:
        uint32_t getBrightness(uint32_t) override { return levels[0]; }
        bool setBrightness(uint32_t, uint32_t level) override {
            levels[0] = levels[1] = level;
            return true;
        }
    };
    SharedScreens shared;
    shared.levels[0] = shared.levels[1] = 70;
    class SharedController : public Controller {
    public:
        explicit SharedController(Interfaces::LCDDisplay& lcd) : m_lcd(lcd) {}
        Interfaces::LCDDisplay* getLCDDisplay() override { return &m_lcd; }

    private:
        Interfaces::LCDDisplay& m_lcd;
    };
    SharedController sharedController(shared);
    // Built with empty callbacks, which is enough because this test only calls the backlight
    // functions.
    ControllerPageLink sharedLink(sharedController, {});
    ControllerPageLink& link = c.sharedBacklight ? sharedLink : rig.link;
    TwoScreens& screens = c.sharedBacklight ? shared : rig.controller.screens;
    // Copied before the first dimming: 30 and 40 with separate backlights, 70 and 70 with the
    // shared one.
    const uint32_t before[2] = {screens.levels[0], screens.levels[1]};

    // With two dimmings the second finds the displays already at 5. It must not save that level,
    // or the wake would restore 5.
    for (int i = 0; i < c.dims; ++i)
        link.setDisplayBacklight(5);
    EXPECT_EQ(screens.levels[0], 5u);
    EXPECT_EQ(screens.levels[1], 5u);
    link.restoreDisplayBacklight();
    EXPECT_EQ(screens.levels[0], before[0]);
    EXPECT_EQ(screens.levels[1], before[1]);
    // A second wake has nothing to restore.
    screens.levels[0] = screens.levels[1] = 33;
    // 33 differs from every level used before, so restoring the old values a second time would
    // show. The first wake has to use up the saved levels.
    link.restoreDisplayBacklight();
    EXPECT_EQ(screens.levels[0], 33u);
}

// Crosses both kinds of backlight with one and two dimmings, so a failure's name tells whether
// sharing, repeating or the two together caused it.
INSTANTIATE_TEST_SUITE_P(Cases, LinkDimming,
                         testing::Values(DimCase{"OwnBacklightsDimmedOnce", false, 1},
                                         DimCase{"OwnBacklightsDimmedTwice", false, 2},
                                         DimCase{"SharedBacklightDimmedOnce", true, 1},
                                         DimCase{"SharedBacklightDimmedTwice", true, 2}),
                         [](const testing::TestParamInfo<DimCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace OV::QHL2::SERVER
