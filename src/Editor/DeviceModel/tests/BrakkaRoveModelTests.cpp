// The Brakka Rove family against the recording test server: an arriving unit attached as the editor's MIDI client,
// asked its unit number and bound to that unit's instance; a second unit reporting a taken number waits (one
// conflict event), a third waits behind it; removals free and promote; the unit number and LED brightness as device
// properties; renumbering a unit; the three page sets; the master's life with its controllers.

#include "MultiUnitMasterTestSupport.h"

#include "OV/Editor/BrakkaControllers.h"
#include "OV/Editor/EditorController.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageViews.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaRoveTesting {

using namespace EditorTesting;
namespace Codes = QHL2::Codes;
namespace FourCC = QHL2::FourCC;
using Ids = std::vector<std::string>;

// Checks Rove units on three levels. The first tests push arrivals and removals through a master
// whose traffic a server records, and read back the bindings, the waiting list and the callback
// count. RoveUnit then gives one controller's model a connected proxy and compares property and
// renumbering calls with what the server received and the window journalled. The last tests need
// no server: they question bare models, and follow the static master that the controllers share by
// reference count. Requests reach the server asynchronously, so tests wait or flush before they
// read its record.
class RoveMasters : public MultiUnitMastersOf<BrakkaRoveMasterModel> {
protected:
    std::set<uint32_t> freeUnits() {
        std::set<uint32_t> units;
        master->getFreeUnits(units);
        return units;
    }
    // The attach requests on the main port: (client code, client type) of each.
    std::vector<std::pair<uint32_t, uint32_t>> attaches() {
        std::vector<std::pair<uint32_t, uint32_t>> found;
        // Matches come out in order of receipt, with one entry per request, so a repeated attach
        // shows up as an extra pair.
        for (const auto& message : server.received())
            if (message.code() == Codes::AttachDevice) {
                const QHL2::Message record = message.record();
                found.emplace_back(record.word(20), record.word(24));
            }
        return found;
    }
};

TEST_F(RoveMasters, AnArrivalIsAttachedAsTheEditorsMidiClientAskedItsUnitAndNamedAfterIt) {
    EXPECT_EQ(freeUnits(), (std::set<uint32_t>{0, 1, 2, 3})) << "nothing attached";
    // Numbering starts at 1 so that unit 0 stays free. The two window cases take units 1 and 2,
    // which leaves {0, 3} at the end.
    uint32_t unit = 1;
    for (const StartupWindowCase& c : kStartupWindowCases) {
        SCOPED_TRACE(c.when);
        // The manager's age has to be set before the arrival, because the fourth expected line,
        // c.mode, depends on the window case.
        manager.startedBefore(c.age);
        const std::string device = "R" + std::to_string(unit);
        Ids lines = arrive(device, int(unit));
        // Then what the map handler sends as it takes the proxy.
        ASSERT_GE(lines.size(), 5u);
        // The size check comes first because resize would pad a shorter list with empty strings
        // instead of failing clearly.
        lines.resize(5);
        // The order matters: the numbered name goes out before the mode line, and the name without
        // a number follows it.
        EXPECT_EQ(lines, (Ids{"@C", "Cg#", "IsN Assignery #" + std::to_string(unit), c.mode, "IsN Assignery"}));
        EXPECT_EQ(boundTo(unit), device);
        ++unit;
    }
    // The round brackets make a vector of two equal pairs, so this also proves that exactly two
    // attach requests were sent.
    EXPECT_EQ(attaches(),
              (std::vector<std::pair<uint32_t, uint32_t>>(2, {FourCC::EditorApplication, FourCC::MidiClient})));
    // Spelling out the letters pins the values on the wire; comparing only with the constants
    // would still pass if a constant changed.
    EXPECT_EQ(FourCC::EditorApplication, QHL2::makeFourCC('O', 'v', 'M', 'M'));
    EXPECT_EQ(FourCC::MidiClient, QHL2::makeFourCC('M', 'i', 'd', 'i'));
    EXPECT_EQ(freeUnits(), (std::set<uint32_t>{0, 3}));
    EXPECT_EQ(instancesChanged, 2);

    // R1 already holds unit 1, so its second arrival must not be taken as a conflict with itself:
    // nothing waits and the count stays at 2.
    arrive("R1", 1);
    EXPECT_EQ(boundTo(1), "R1") << "the same key again changes nothing";
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(instancesChanged, 2);
}

TEST_F(RoveMasters, TheUnitsOfATakenNumberWaitAndTakeItInTurn) {
    arrive("first", 1);
    arrive("second", 1);
    EXPECT_EQ(listener.countOf(DeviceConflictEvent::kType), 1u);
    arrive("third", 1);
    EXPECT_EQ(listener.countOf(DeviceConflictEvent::kType), 1u) << "the third waits without a further event";
    EXPECT_EQ(pending(), (Ids{"second", "third"}));

    // The answer must be in place before the removal, because the promotion happens inside
    // onDeviceRemoved and the binding is read right after it.
    serialAnswer = "second-serial";
    master->onDeviceRemoved("first");
    EXPECT_EQ(boundTo(1), "second-serial") << "bound under its serial number";
    EXPECT_EQ(pending(), Ids{"third"});
    // Taken after the promotion, so that the difference counts only the removal of the third
    // device.
    const int changedBefore = instancesChanged;
    master->onDeviceRemoved("third");
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(instancesChanged, changedBefore + 1) << "the last waiting one gone";
    EXPECT_EQ(boundTo(1), "second-serial");
}

// The Part leaves open which device a removal of a waiting one detaches: the one removed, by its name.
TEST_F(RoveMasters, RemovingAWaitingDeviceOtherThanTheFirstDetachesThatOne) {
    arrive("first", 2);
    arrive("second", 2);
    // The name has to be read before the next arrival, because the same call returns the third
    // device's pipe after that.
    const std::string secondPipe = server.requestPipeName();
    arrive("third", 2);
    const std::string thirdPipe = server.requestPipeName();
    master->onDeviceRemoved("third");
    EXPECT_EQ(pending(), Ids{"second"});
    // The detach request may still be on its way when onDeviceRemoved returns, so the pipes are
    // read only once the server has it.
    ASSERT_TRUE(server.waitFor(Codes::Detach));
    EXPECT_EQ(describeAll(receivedOn(server, thirdPipe)).back(), "D-");
    const Ids second = describeAll(receivedOn(server, secondPipe));
    EXPECT_EQ(std::count(second.begin(), second.end(), "D-"), 0) << "the first one waiting stays attached";
}

TEST_F(RoveMasters, AUnitThatDoesNotTellItsNumberIsLeftUnbound) {
    // An answer of -1 makes the unit give no number. The device is added directly because arrive
    // takes a unit number.
    unitAnswer = -1;
    master->onDeviceAdded("mute");
    EXPECT_EQ(freeUnits(), (std::set<uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(instancesChanged, 0);
}

// A unit whose proxy talks to the recording server, with a main window that journals what changeUnit asks of it.
class RoveUnit : public ::testing::Test {
protected:
    // Turns each journalled call into a line of text, so that one comparison checks both the calls
    // and their order. It writes through a reference, so the journal must outlive the window.
    class JournalingWindow : public IMainWindowServices {
    public:
        explicit JournalingWindow(Ids& journal) : m_journal(journal) {}
        void showModelName(Model& model) override {
            // The index is read at the moment of the call, so the line shows which unit number the
            // model had by then.
            m_journal.push_back("show " + std::to_string(model.getUnitIndex()));
        }
        void refreshListSelection() override { m_journal.push_back("refresh"); }
        void runMultiInstanceDialog(uint32_t kind, Model&, uint32_t unit) override {
            m_journal.push_back("dialog " + std::to_string(kind) + " unit " + std::to_string(unit));
        }
        void runPotiCalibrationDialog(const CalibrationSteps&) override {}
        void runJogwheelCalibrationDialog(const CalibrationSteps&) override {}

    private:
        Ids& m_journal;
    };

    // The handler is set before the server starts and the server runs before the proxy attaches,
    // so no request finds it unprepared. The proxy is attached before it is moved into the model,
    // since the local pointer is empty afterwards.
    void SetUp() override {
        OV_SKIP_IF_SOCKET_DOES_NOT_FIT(pipes.path());
        server.setRequestHandler([this](QHL2::Message& message) {
            const std::uint32_t subject = message.word(QHL2::WordFrame::kSubjectOffset);
            // Only value requests for codes in the map are answered. A request for the LED-off
            // brightness, for example, gets 12 written into its own message, and setReply then
            // marks that one word as the reply.
            if (message.code() == Codes::GetValueU && values.count(subject) != 0) {
                message.setWord(QHL2::WordFrame::kValueOffset, values.at(subject));
                message.setReply(QHL2::WordFrame::kValueOffset, QHL2::WordFrame::kWordSize);
                return true;
            }
            return false; // 'Cg#' and the rest unanswered
        });
        ASSERT_TRUE(server.start());
        controller.setMainWindow(&window);
        ASSERT_TRUE(model().initLinkedControls());
        auto proxy = std::make_unique<QHL2::BrakkaRove::Controller>();
        ASSERT_TRUE(proxy->attach("ROVE", FourCC::EditorApplication, FourCC::MidiClient, nullptr));
        model().setController(std::move(proxy));
        model().setFocused(true);
        ASSERT_TRUE(hasConnectedController(model()));
    }
    // The cast is unchecked: it relies on a BrakkaRoveController having a BrakkaRoveInstanceModel
    // as its model.
    BrakkaRoveInstanceModel& model() { return static_cast<BrakkaRoveInstanceModel&>(*controller.getModel()); }
    // (subject, value) of what the server received of the code.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent(std::uint32_t code) {
        // Requests sent earlier have reached the server once the flush returns, so the list read
        // next is complete.
        EXPECT_TRUE(flushRequests(*model().getController()));
        return server.subjectsAndValues(code);
    }

    // The order of the members matters, as they are destroyed in reverse: the controller goes
    // first, while its window and the server still exist, and the window goes before the journal
    // it refers to.
    QHL2::IPCTesting::PipeFolderScope pipes;
    QHL2::IPCTesting::TestHardwareServer server;
    std::map<std::uint32_t, std::uint32_t> values{{BrakkaRoveModelBase::kLedOffBrightnessCode, 12},
                                                  {BrakkaRoveModelBase::kLedOnBrightnessCode, 90}};
    Ids journal;
    JournalingWindow window{journal};
    BrakkaRoveController controller{0};
};

TEST_F(RoveUnit, TheUnitNumberAndTheLedBrightnessAreItsDeviceProperties) {
    const auto read = [this](std::uint32_t code, bool& known) {
        // The record starts at 77, a value no answer here has, so a result of 77 means that the
        // model left it untouched.
        PropertyRecord property = PropertyRecord::ofUnsigned(code, 77);
        known = model().getDeviceProperty(property);
        return property.value;
    };
    bool known = false;
    // The 0 replaces the preset 77 and the property still counts as known, so a missing answer
    // differs from a refused code.
    EXPECT_EQ(read(BrakkaRoveModelBase::kUnitNumberCode, known), 0u) << "'Cg#' unanswered reads 0";
    EXPECT_TRUE(known);
    EXPECT_EQ(read(BrakkaRoveModelBase::kLedOffBrightnessCode, known), 12u);
    EXPECT_EQ(read(BrakkaRoveModelBase::kLedOnBrightnessCode, known), 90u);
    EXPECT_EQ(BrakkaRoveModelBase::kUnitNumberCode, kUnitNumberPropertyKey);

    model().setIntDeviceProperty(BrakkaRoveModelBase::kLedOnBrightnessCode, 40);
    // The unit number travels in its own message, so it must not appear among the SetValueU pairs.
    // The value 0x103 is wider than a byte, but only the number of messages is checked here.
    model().setIntDeviceProperty(BrakkaRoveModelBase::kUnitNumberCode, 0x103);
    EXPECT_EQ(sent(Codes::SetValueU),
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{BrakkaRoveModelBase::kLedOnBrightnessCode, 40}}));
    EXPECT_EQ(server.countOf(Codes::SetUnitNumber), 1u);

    const std::uint32_t other = QHL2::makeFourCC('P', 'a', 'd', 'S');
    EXPECT_FALSE(model().hasDeviceProperty(other));
    // Passes only if the value is still 77 and known is false. The || operator guarantees that
    // read has set known before it is tested.
    EXPECT_FALSE(read(other, known) != 77 || known) << "another code is refused and left alone";
    // The flush is itself a recorded request, so one more message than before means that the
    // refused code sent nothing.
    const std::size_t before = server.received().size();
    model().setIntDeviceProperty(other, 1);
    EXPECT_TRUE(flushRequests(*model().getController()));
    EXPECT_EQ(server.received().size(), before + 1) << "nothing but the flush";
}

TEST_F(RoveUnit, ChangingTheUnitSendsTheNumberRunsTheDialogAndLeavesTheUnitWithAFreshProxy) {
    // The controller was built for unit 0, so this asks for no change and must return before it
    // reaches the window.
    controller.changeUnit(0);
    EXPECT_TRUE(journal.empty()) << "the unit it has";
    // Kept only to compare addresses, because changeUnit replaces the model's proxy.
    QHL2::Controller* attached = model().getController();
    controller.changeUnit(2);
    // The model already reads 2 when its name is shown, while the dialog is given 0. The list is
    // refreshed last.
    EXPECT_EQ(journal, (Ids{"show 2", "dialog 0 unit 0", "refresh"}));
    ASSERT_TRUE(server.waitFor(Codes::SetUnitNumber));
    // A local copy, because the iterator found below points into it and is still used after the
    // search.
    const auto numbers = server.received();
    const auto sentNumber = std::find_if(numbers.begin(), numbers.end(),
                                         [](const auto& message) { return message.code() == Codes::SetUnitNumber; });
    ASSERT_NE(sentNumber, numbers.end());
    EXPECT_EQ(sentNumber->record().word(QHL2::WordFrame::kSubjectOffset), 2u) << "'Cs#' with the unit's byte";
    EXPECT_FALSE(model().isFocused());
    // The model is never left without a proxy: it has a different one, not yet connected.
    ASSERT_NE(model().getController(), nullptr);
    EXPECT_NE(model().getController(), attached);
    EXPECT_FALSE(model().getController()->isConnected());
}

TEST(BrakkaRoveModel, ThreePageSetsNamedAndLimitedAndBtnArrangeByDefault) {
    BrakkaRoveModelBase model(0);
    EXPECT_EQ(model.getPageSetCount(), 3u);
    EXPECT_EQ(model.getPageName(0, 0), "Matrix Page 1");
    EXPECT_EQ(model.getPageName(1, 1), "I/O and Level Page 2");
    // Pages of the touch strip set are lettered, so index 2 gives C, while the other two sets
    // count from 1.
    EXPECT_EQ(model.getPageName(2, 0), "Touch Strip Page A");
    EXPECT_EQ(model.getPageName(2, 2), "Touch Strip Page C");
    // Indices past the last set are accepted: they get the generic name, a limit of -1 and no
    // visibility.
    EXPECT_EQ(model.getPageSetName(3), "Page");
    EXPECT_EQ(model.getPageName(5, 0), "Page 1");
    EXPECT_EQ((std::vector<int64_t>{model.getMaxPageCount(0), model.getMaxPageCount(1), model.getMaxPageCount(2),
                                    model.getMaxPageCount(3)}),
              (std::vector<int64_t>{8, 4, 8, -1}));
    EXPECT_TRUE(model.isPageSetVisible(2));
    EXPECT_FALSE(model.isPageSetVisible(3));
    EXPECT_TRUE(model.isPageCountEditable());
    EXPECT_TRUE(model.canDeletePage(0));
    EXPECT_FALSE(model.getMapUpdateMode());
    EXPECT_EQ(model.getUnitCount(), 4u);

    ASSERT_TRUE(model.initLinkedControls());
    EXPECT_EQ(model.linkedControls.size(), 10u);
    model.selectDefaultControl();
    EXPECT_EQ(model.currentSelection.at(0).front().actions[0].id, "BtnArrange");
    EXPECT_EQ(model.currentSelection.at(0).front().actions[2].id, "") << "a button links nothing";
    model.selectControl("EncBrowse");
    const auto& browse = model.currentSelection.at(0).front();
    EXPECT_EQ((Ids{browse.actions[1].id, browse.actions[2].id}), (Ids{"PshBrowse", "CapBrowse"}));
}

// Duplicating pages stops at the page set's limit.
TEST(BrakkaRoveModel, TheIoPagesTakeNoFifthPage) {
    BrakkaRoveModelBase model(0);
    ASSERT_GE(model.getPageCount(1), 1u) << "the default template has I/O pages";
    ASSERT_LE(model.getPageCount(1), 4u);
    // Fills the set to its limit, however many pages the default template brings.
    while (model.getPageCount(1) < 4)
        model.addPage(1, "");
    model.duplicatePages(1, {0});
    EXPECT_EQ(model.getPageCount(1), 4u) << "no fifth";
    // Frees one place, so that two copies would make 3 + 2 = 5 and only the first can be added.
    model.deletePage(1);
    model.duplicatePages(1, {0, 1});
    EXPECT_EQ(model.getPageCount(1), 4u) << "one of two copies fits";
}

TEST(BrakkaRoveModel, TheLastControllerDeletesTheMasterAndTheNextBuildsANewOne) {
    {
        // The inner scope ends both controllers before the checks below. Units 0 and 3 share one
        // master, hence a count of 2, and the displayed number is the index plus one.
        BrakkaRoveController one(0);
        BrakkaRoveController two(3);
        ASSERT_NE(BrakkaRoveController::sharedMaster, nullptr);
        EXPECT_EQ(BrakkaRoveController::masterRefCount, 2);
        EXPECT_EQ(two.getName(), "Brakka Rove - 4");
        // Marks a unit that neither controller uses, so the text can only survive if the master
        // itself does.
        BrakkaRoveController::sharedMaster->getInstanceModel(2)->setPageName(0, 0, "kept by the old master");
    }
    EXPECT_EQ(BrakkaRoveController::sharedMaster, nullptr) << "the last controller deleted it";
    BrakkaRoveController again(1);
    ASSERT_NE(BrakkaRoveController::sharedMaster, nullptr);
    // Has to come before the next check, because getInstanceModel supplies a model even for a unit
    // that is not in the map.
    EXPECT_EQ(BrakkaRoveController::sharedMaster->instances.count(2), 0u) << "a new master, without the old units";
    EXPECT_NE(BrakkaRoveController::sharedMaster->getInstanceModel(2)->getPageName(0, 0), "kept by the old master");
}

} // namespace BrakkaRoveTesting
} // namespace OV
