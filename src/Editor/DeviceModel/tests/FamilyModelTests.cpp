// The 22 family classes over the family template: their facts, their fresh proxy and handler, and the proxy member.

#include "OV/TestSupport/ModelTestSupport.h"

#include "OV/DeviceIds.h"
#include "OV/Editor/BrakkaModels.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/Editor/SpindraDirixModels.h"
#include "OV/QHL2/MapHandlerUT.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <typeinfo>

using namespace OV;
using namespace OV::EditorTesting;
namespace Product = OV::DeviceIds::Product;

namespace {

// What a family's map handler runs beside its lock: the groove boxes' update thread, the screen DJ models' screen
// thread.
bool hasUpdateThread(const QHL2::MapHandler& handler) {
    // The class alone decides here: a handler derived from MapHandlerUT counts as having the
    // thread. For the DJ handlers below the class is not enough, and the screen thread itself has
    // to exist.
    if (dynamic_cast<const QHL2::MapHandlerUT*>(&handler) != nullptr)
        return true;
    const auto* dirix = dynamic_cast<const QHL2::Spindra::DirixMapHandler*>(&handler);
    return dirix != nullptr && dirix->screenThread() != nullptr;
}

// The argument the family class gave its map handler: the unit of the custom families, the MK3's variant.
uint32_t handlerArgument(const QHL2::MapHandler& handler) {
    // The handlers keep their argument in different places, so the class decides which accessor is
    // asked. For the Brakka MK3 it is the variant, 0 for the standard model and 1 for the Plus. A
    // handler of neither class answers with its unit index.
    if (const auto* mk3 = dynamic_cast<const QHL2::BrakkaMK3::MapHandler*>(&handler))
        return mk3->variant();
    if (const auto* dirix = dynamic_cast<const QHL2::Spindra::DirixMapHandler*>(&handler))
        return dirix->storedUnitIndex();
    return handler.getUnitIndex();
}

// One row of expectations per family. The make function builds a new model on each call, so that a
// test can choose the unit.
struct Family {
    const char* name;
    std::function<std::unique_ptr<Model>(uint32_t unit)> make;
    uint32_t index;
    uint32_t sections;
    uint32_t unitsAtOnce;
    const char* displayName;
    uint16_t productId;
    // A reference is enough, because the objects that typeid yields live until the program ends.
    const std::type_info& handlerClass;
    bool updateThread;
    // Set for exactly the families that allow more than one unit at once. For the others the unit
    // passed to the constructor does not reach the handler, and the fixed argument is expected
    // instead.
    bool handlerTakesUnit; // else the argument is the fixed one below
    uint32_t fixedArgument;
    std::string_view defaultControl;
};

// Every family class is built from a unit number here, including those with a single unit, which
// are given 0. That lets all rows share one function type.
template <class F> std::function<std::unique_ptr<Model>(uint32_t)> maker() {
    return [](uint32_t unit) { return std::make_unique<F>(unit); };
}

// The family table.
const std::vector<Family>& families() {
    using namespace OV::QHL2;
    // Built once, on the first call, and then handed out by reference, so references to its rows
    // stay valid for the whole run. Three sections occur only with the S2, S4, S5 and S8 models,
    // and these are also the families listed in linksTurnControls.
    static const std::vector<Family> table = {
        {"PlenaraDirix", maker<PlenaraDirixModelBase>(), 1, 1, 4, "Plenara Dirix S", Product::kPlenaraDirixS49MK1,
         typeid(Plenara::DirixMK1::MapHandler), false, true, 0, "BtnArrange"},
        {"Brakka", maker<BrakkaModelBase>(), 4, 1, 1, "Brakka Controller", Product::kBrakkaMK1,
         typeid(BrakkaMK1::MapHandler), true, false, 0, "Pad1"},
        {"BrakkaMK2", maker<BrakkaMK2ModelBase>(), 5, 1, 1, "Brakka Controller MK2", Product::kBrakkaMK2,
         typeid(BrakkaMK2::MapHandler), true, false, 0, "Pad1"},
        {"BrakkaMK3Standard", maker<BrakkaMK3StandardModelBase>(), 6, 1, 1, "Brakka Controller MK3",
         Product::kBrakkaMK3, typeid(BrakkaMK3::MapHandlerStandard), true, false, 0, "Pad1"},
        {"BrakkaQuill", maker<BrakkaQuillModelBase>(), 7, 1, 1, "Brakka Quill", Product::kBrakkaQuillMK1,
         typeid(BrakkaQuillMK1::MapHandler), true, false, 0, "Pad1"},
        {"BrakkaQuillMK2", maker<BrakkaQuillMK2ModelBase>(), 8, 1, 1, "Brakka Quill MK2", Product::kBrakkaQuillMK2,
         typeid(BrakkaQuillMK2::MapHandler), true, false, 0, "Pad1"},
        {"BrakkaQuillMK3", maker<BrakkaQuillMK3ModelBase>(), 9, 1, 1, "Brakka Quill MK3", Product::kBrakkaQuillMK3,
         typeid(BrakkaQuillMK3::MapHandler), true, false, 0, "Pad1"},
        {"BrakkaMK3Plus", maker<BrakkaMK3PlusModelBase>(), 10, 1, 1, "Brakka Plus", Product::kBrakkaPlus,
         typeid(BrakkaMK3::MapHandlerPlus), true, false, 1, "Pad1"},
        {"BrakkaStudio", maker<BrakkaStudioModelBase>(), 11, 1, 1, "Brakka Studio", Product::kBrakkaStudio,
         typeid(BrakkaStudio::MapHandler), true, false, 0, "Button1"},
        {"BrakkaRove",
         maker<BrakkaRoveModelBase>(),
         12,
         1,
         4,
         "Brakka Rove",
         Product::kBrakkaRove,
         typeid(BrakkaRove::MapHandler),
         false,
         true,
         0,
         {}},
        {"SpindraDirixD2",
         maker<SpindraDirixD2ModelBase>(),
         14,
         1,
         2,
         "Spindra Dirix D2",
         Product::kSpindraDirixD2,
         typeid(Spindra::DirixD2::MapHandler),
         true,
         true,
         0,
         {}},
        {"SpindraDirixF1",
         maker<SpindraDirixF1ModelBase>(),
         15,
         1,
         4,
         "Spindra Dirix F1",
         Product::kSpindraDirixF1,
         typeid(Spindra::DirixF1::MapHandler),
         false,
         true,
         0,
         {}},
        {"SpindraDirixS2",
         maker<SpindraDirixS2ModelBase>(),
         16,
         3,
         1,
         "Spindra Dirix S2",
         Product::kSpindraDirixS2MK1,
         typeid(Spindra::DirixS2MK1::MapHandler),
         false,
         false,
         0,
         {}},
        {"SpindraDirixS2MK2",
         maker<SpindraDirixS2MK2ModelBase>(),
         17,
         3,
         1,
         "Spindra Dirix S2 MK2",
         Product::kSpindraDirixS2MK2,
         typeid(Spindra::DirixS2MK2::MapHandler),
         false,
         false,
         0,
         {}},
        {"SpindraDirixS4",
         maker<SpindraDirixS4ModelBase>(),
         18,
         3,
         1,
         "Spindra Dirix S4",
         Product::kSpindraDirixS4MK1,
         typeid(Spindra::DirixS4MK1::MapHandler),
         false,
         false,
         0,
         {}},
        {"SpindraDirixS4MK2",
         maker<SpindraDirixS4MK2ModelBase>(),
         19,
         3,
         1,
         "Spindra Dirix S4 MK2",
         Product::kSpindraDirixS4MK2,
         typeid(Spindra::DirixS4MK2::MapHandler),
         false,
         false,
         0,
         {}},
        {"SpindraDirixS5",
         maker<SpindraDirixS5ModelBase>(),
         20,
         3,
         1,
         "Spindra Dirix S5",
         Product::kSpindraDirixS5,
         typeid(Spindra::DirixS5::MapHandler),
         true,
         false,
         0,
         {}},
        {"SpindraDirixS8",
         maker<SpindraDirixS8ModelBase>(),
         21,
         3,
         1,
         "Spindra Dirix S8",
         Product::kSpindraDirixS8,
         typeid(Spindra::DirixS8::MapHandler),
         true,
         false,
         0,
         {}},
        {"SpindraDirixX1",
         maker<SpindraDirixX1ModelBase>(),
         22,
         1,
         4,
         "Spindra Dirix X1",
         Product::kSpindraDirixX1MK1,
         typeid(Spindra::DirixX1MK1::MapHandler),
         false,
         true,
         0,
         {}},
        {"SpindraDirixX1MK2",
         maker<SpindraDirixX1MK2Model>(),
         23,
         1,
         4,
         "Spindra Dirix X1 MK2",
         Product::kSpindraDirixX1MK2,
         typeid(Spindra::DirixX1MK2::MapHandler),
         false,
         true,
         0,
         {}},
        {"SpindraDirixZ1",
         maker<SpindraDirixZ1ModelBase>(),
         24,
         1,
         1,
         "Spindra Dirix Z1",
         Product::kSpindraDirixZ1,
         typeid(Spindra::DirixZ1::MapHandler),
         false,
         false,
         0,
         {}},
        {"SpindraDirixZ2",
         maker<SpindraDirixZ2ModelBase>(),
         25,
         1,
         1,
         "Spindra Dirix Z2",
         Product::kSpindraDirixZ2,
         typeid(Spindra::DirixZ2::MapHandler),
         false,
         false,
         0,
         {}},
    };
    return table;
}

// The deck and section families link their turn controls already (DeckFamilyModelTests.cpp).
bool linksTurnControls(const Family& f) {
    // A family belongs either in this set or in the table of link counts in the first test. The
    // entries have to match the name field of the family table, not the display name.
    static const std::set<std::string_view> linking = {"SpindraDirixS2",    "SpindraDirixS4", "SpindraDirixS2MK2",
                                                       "SpindraDirixS4MK2", "SpindraDirixS5", "SpindraDirixS8"};
    // The name is converted to a string view, so the text is compared and not the pointer.
    return linking.contains(f.name);
}

template <class F> std::string_view defaultControlOf() {
    // A family without kDefaultControl still compiles: the requires expression is then false, and
    // the branch that names the member is discarded for that type. Such a family answers with an
    // empty view.
    if constexpr (requires { F::kDefaultControl; })
        return F::kDefaultControl;
    else
        return {};
}

TEST(FamilyModels, EachFamilyStatesItsFactsAndStartsWithAnUnattachedProxyOfItsOwn) {
    // Guards the loop below, which would pass without a word for a family whose row was dropped
    // from the table.
    ASSERT_EQ(families().size(), 22u);
    for (const Family& f : families()) {
        SCOPED_TRACE(f.name);
        // The highest unit the family allows: 3 of 4, 1 of 2, and 0 for a single one. A unit other
        // than 0 shows that the number really travels to the handler, since 0 could also be a
        // default.
        const uint32_t unit = f.unitsAtOnce > 1 ? f.unitsAtOnce - 1 : 0;
        std::unique_ptr<Model> model = f.make(unit);
        EXPECT_EQ(model->kind, f.index);
        // The selection lists exist from construction on, one per section, so that code may index
        // them by section before anything has been selected.
        EXPECT_EQ(model->currentSelection.size(), f.sections) << "selection lists of the sections";
        EXPECT_EQ(model->getSectionCount(), f.sections);
        EXPECT_EQ(model->getMaxUnitCount(), f.unitsAtOnce);
        EXPECT_EQ(model->getDisplayName(), f.displayName);
        EXPECT_EQ(model->getProductId(), f.productId);
        QHL2::MapHandler& handler = model->getMapHandler();
        // Applied to a reference to a polymorphic class, typeid yields the class of the actual
        // object. The match is exact, so a handler of a base or derived class fails; this is what
        // tells the MK3's standard handler from that of the Plus.
        EXPECT_EQ(typeid(handler), f.handlerClass);
        EXPECT_EQ(hasUpdateThread(handler), f.updateThread);
        // Two examples: the D2 allows 2 units, is made with unit 1 and must pass on 1. The Brakka
        // Plus is made with unit 0, yet its handler must hold the fixed 1.
        EXPECT_EQ(handlerArgument(handler), f.handlerTakesUnit ? unit : f.fixedArgument);
        EXPECT_EQ(handler.getController(), nullptr) << "the handler gets no proxy from the model";

        QHL2::Controller* proxy = model->getController();
        ASSERT_NE(proxy, nullptr);
        EXPECT_FALSE(proxy->isConnected());
        EXPECT_EQ(proxy->deviceId(), f.productId);
        EXPECT_FALSE(model->isConnected());
        EXPECT_FALSE(model->isFocused());
        EXPECT_TRUE(model->isEnabled());
        // Has to run before the links are counted below, as the counts are those after this call.
        EXPECT_TRUE(model->initLinkedControls());
        // The keyboard links its footswitch jack's three controls, the Brakka Controllers their pads with their
        // pressures (the MK2 its dial with its push too, the MK3 and Plus also their knobs, encoder, touch strip and
        // pedal, the Studio its knobs, jog wheel and footswitches, the Rove its browse encoder, touch strips and
        // footswitch, the Quills their pads and their dial, or encoder and touch strip), the DJ families their turn
        // controls; the families whose editors are still to come link nothing.
        const std::map<std::string_view, size_t> linkingFamilies = {
            {"PlenaraDirix", 1},
            {"Brakka", 16},
            {"BrakkaMK2", 17},
            {"BrakkaMK3Standard", 27},
            {"BrakkaMK3Plus", 27},
            {"BrakkaStudio", 27},
            {"BrakkaRove", 10},
            {"BrakkaQuill", 17},
            {"BrakkaQuillMK2", 17},
            {"BrakkaQuillMK3", 18},
            // The D2 its knobs and faders with their touches, its encoders with push and touch, its strip; the F1
            // its encoder's push; the X1 its four encoders with their buttons, the X1 MK2 its three encoders with
            // their two buttons and its strip with its button.
            {"SpindraDirixD2", 15},
            {"SpindraDirixF1", 1},
            {"SpindraDirixX1", 4},
            {"SpindraDirixX1MK2", 4},
            // The Z2 its loop and browse encoders' pushes; the Z1 links nothing.
            {"SpindraDirixZ2", 3},
            {"SpindraDirixZ1", 0}};
        // Of the 22 families, 16 have a count in the map and the other six are those of
        // linksTurnControls, whose links are not checked here. The last branch therefore takes
        // effect only for a family that is added to the table but to neither list; such a family
        // must link nothing. The Z1 is in the map with 0, which states its lack of links
        // expressly.
        if (const auto links = linkingFamilies.find(f.name); links != linkingFamilies.end()) {
            EXPECT_EQ(model->linkedControls.size(), links->second);
        } else if (!linksTurnControls(f)) {
            EXPECT_TRUE(model->linkedControls.empty()) << "its links come with its device editor";
        }

        // Sending has to fail in two different states: here a proxy exists but is not attached,
        // and after the release below there is no proxy at all.
        EXPECT_FALSE(model->sendToController(QHL2::makeFourCC('s', 't', 'r', 't'))) << "no connection";
        model->releaseController();
        EXPECT_EQ(model->getController(), nullptr);
        // The plain and the shared accessor have to agree that the proxy is gone.
        EXPECT_EQ(model->getControllerShared(), nullptr);
        // A second release finds nothing to let go and has to leave the model as it is.
        model->releaseController();
        EXPECT_EQ(model->getController(), nullptr);
        EXPECT_FALSE(model->sendToController(QHL2::makeFourCC('s', 't', 'r', 't')));
        model->detachController(true); // nothing to detach: returns at once
    }
}

// The MK2 and the MK3 give different answers, so the model cannot be returning a constant. For the
// keyboard both sides are asked: its handler says true while the model says false, which shows
// that this model does not pass the handler's answer on.
TEST(FamilyModels, TheMapUpdateModeIsTheHandlersButTheKeyboardAnswersFalse) {
    BrakkaMK2ModelBase mk2;
    EXPECT_TRUE(mk2.getMapUpdateMode());
    BrakkaMK3StandardModelBase mk3;
    EXPECT_FALSE(mk3.getMapUpdateMode()) << "its handler's answer";
    PlenaraDirixModelBase keyboard(0);
    EXPECT_TRUE(keyboard.getMapHandler().getMapUpdateMode());
    EXPECT_FALSE(keyboard.getMapUpdateMode());
}

TEST(FamilyModels, TheDefaultControlsAndExcludedKnobsOfTheGrooveBoxes) {
    EXPECT_EQ(defaultControlOf<BrakkaModelBase>(), "Pad1");
    EXPECT_EQ(defaultControlOf<BrakkaMK3PlusModelBase>(), "Pad1");
    EXPECT_EQ(defaultControlOf<SpindraDirixS4ModelBase>(), "");
    BrakkaModelBase first;
    ASSERT_TRUE(first.initLinkedControls());
    // Read after initLinkedControls, as for the MK2 below. Comparing sets makes the order of the
    // names irrelevant, but a missing or an additional name fails.
    EXPECT_EQ(first.excludedKnobNames, (std::set<std::string>{"Swing", "Tempo", "Volume"}));
    BrakkaMK2ModelBase second;
    ASSERT_TRUE(second.initLinkedControls());
    EXPECT_TRUE(second.excludedKnobNames.empty());
}

TEST(FamilyModels, AProxyOfTheFamilyIsAdoptedAndOneOfAnotherFamilyIsDestroyed) {
    SpindraDirixZ1ModelBase model;
    auto own = std::make_unique<QHL2::Spindra::DirixZ1::Controller>();
    // Taken before the move, which leaves the unique pointer empty.
    QHL2::Controller* ownPointer = own.get();
    // A weak pointer watches the model's first proxy without owning it. The shared pointer
    // returned by the call is a temporary that ends with this statement, so the model's own share
    // decides how long the proxy lives.
    const std::weak_ptr<QHL2::Controller> first = model.getControllerShared();
    model.setController(std::move(own));
    EXPECT_TRUE(first.expired()) << "the proxy stored before is released";
    EXPECT_EQ(model.getController(), ownPointer);
    // This second share keeps the proxy alive through the next replacement, so that its use count
    // can still be read afterwards.
    const std::shared_ptr<QHL2::Controller> held = model.getControllerShared();
    EXPECT_EQ(held.get(), ownPointer);

    // The Z2's proxy does not fit a Z1 model. The model does not fall back on the proxy it had: it
    // gives that one up as well and is left with none, so a caller must expect a null proxy after
    // handing over one of the wrong family.
    model.setController(std::make_unique<QHL2::Spindra::DirixZ2::Controller>());
    EXPECT_EQ(model.getController(), nullptr);
    // The count goes from 2, the model and this test, down to 1.
    EXPECT_EQ(held.use_count(), 1) << "the caller's copy alone keeps the old proxy";
    // Null is accepted even when the model has no proxy, and leaves it without one.
    model.setController(nullptr);
    EXPECT_EQ(model.getController(), nullptr);
}

// The counterpart of a shutdown with an attached device: the proxy is still the fresh one, so
// there is no connection to take down.
TEST(FamilyModels, ShutdownWithoutAConnectedProxySavesClearsTheLinksAndDetachesNothing) {
    RecordingModel model;
    model.addLinkedControl("Pad1", "Pad2");
    model.shutdown();
    // The whole list is compared, so a "device off" after the save would fail the test. The
    // templates have to be saved even though no device was ever connected.
    EXPECT_EQ(model.getMapHandler().callNames(), std::vector<std::string>{"save"});
    EXPECT_TRUE(model.linkedControls.empty());
}

} // namespace
