// The device manager on the simulated device bus: registration of the supported classes, units arriving and
// leaving, instance limits, attach lookups, the alias id, suspend and resume, and the class-driver MIDI interface.

#include "devicemanager/ManagerTestSupport.h"

#include "OV/QHL2/DeviceCatalog.h"
#include "OV/QHL2/SERVER/Connection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace OV::QHL2::Testing {
namespace {

namespace P = DeviceIds::Product;
using Codes::AttachDevice;
using Codes::AttachDeviceV2;
using V = VAR1::DeviceManager::ClassVariant;

class DeviceManagerTest : public DeviceManagerFixture {};

TEST(SupportedClassesTest, TableHasTheTwentyEightClassesWithCatalogRecordsOfTheirKind) {
    const auto& classes = VAR1::DeviceManager::supportedClasses();
    ASSERT_EQ(classes.size(), 28u);
    std::set<uint16_t> products;
    for (const auto& row : classes) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_TRUE(products.insert(row.productId).second) << "two classes share a product id";
        const InterfaceDescriptor* record = findCatalogRecord(DeviceIds::kVendorId, row.productId, row.kind);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind, row.kind);
        EXPECT_EQ(row.instances > 1, row.variant != V::Impl) << "only the multi-unit variants allow several units";
        EXPECT_EQ(row.readsDescription, row.name == "Plenara Dirix");
    }
    for (const ProductRecord& record : DeviceCatalog::instance()) {
        EXPECT_NE(record.productId, P::kSpindraDirixS2MK1Alias) << "the alias id must be free: " << record.names[0];
    }
}

TEST_F(DeviceManagerTest, RegistrationServesEveryClassAndOpensTheUnitsAlreadyPresent) {
    plug(unit(P::kBrakkaRove, "RV1"));
    plug(unit(P::kBrakkaMK2, "MK2-1"));
    plug(unit(0x1234, "OTHER")); // a product of the maker that no class serves
    registerClasses();

    const auto classes = m_manager->deviceClasses();
    ASSERT_EQ(classes.size(), 28u);
    for (const auto& deviceClass : classes) {
        EXPECT_TRUE(m_manager->isOwnedDeviceType(deviceClass->typeId())) << deviceClass->name();
        // Only the models whose units are here have a controller.
        const bool oneController = deviceClass->typeId() == P::kBrakkaMK2 || deviceClass->typeId() == P::kBrakkaRove;
        EXPECT_EQ(deviceClass->controllerCount(), oneController ? 1u : 0u) << deviceClass->name();
    }
    EXPECT_FALSE(m_manager->isOwnedDeviceType(0x1234));
    EXPECT_FALSE(m_manager->isOwnedDeviceType(P::kBrakkaMK3)) << "a product without a class";
    const auto announced = m_clients.announcements();
    EXPECT_EQ(std::set<std::string>({announced.at(0).serial, announced.at(1).serial}),
              std::set<std::string>({"RV1", "MK2-1"}));
    EXPECT_EQ(announced.size(), 2u);
    for (const uint16_t type : {P::kBrakkaRove, P::kBrakkaMK2}) {
        const auto made = controllersOf(type);
        ASSERT_EQ(made.size(), 1u) << type;
        EXPECT_EQ(made[0]->calls().front(), "connectDeviceCallbacks");
        EXPECT_EQ(made[0]->countOf("createInternalClients"), 1u) << "with the controller's own pointer";
        EXPECT_TRUE(made[0]->isDevicePresent());
    }
}

// A single-unit model's controller is made at its first need, once: its unit's arrival, or a 'DC' attach before
// the unit came, which the unit then opens. A lookup of a present unit ("Don't care") makes none.
TEST_F(DeviceManagerTest, ASingleUnitModelsControllerIsMadeAtItsFirstNeedAndOnlyOnce) {
    registerClasses();
    const auto studio = unit(P::kBrakkaStudio, "ST-1");
    EXPECT_EQ(attach(AttachDevice, P::kBrakkaStudio, "Don't care"), nullptr);
    EXPECT_TRUE(controllersOf(P::kBrakkaStudio).empty()) << "no controller for a lookup of a present unit";

    // Attached before its unit came: the controller is made and waits closed.
    const auto attached = attach(AttachDeviceV2, P::kBrakkaStudio, "", 2);
    ASSERT_TRUE(attached);
    EXPECT_FALSE(attached->isDevicePresent());
    EXPECT_EQ(attach(AttachDeviceV2, P::kBrakkaStudio, "", 2), attached);
    arrive(studio);
    EXPECT_TRUE(attached->isDevicePresent());
    EXPECT_EQ(attach(AttachDevice, P::kBrakkaStudio, "Don't care"), attached);

    // Made at its unit's arrival, before the unit is opened and announced.
    const auto quill = unit(P::kBrakkaQuillMK2, "Q-1");
    EXPECT_TRUE(controllersOf(P::kBrakkaQuillMK2).empty());
    arrive(quill);
    leave(quill);
    arrive(quill);
    const auto made = controllersOf(P::kBrakkaQuillMK2);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->calls().front(), "connectDeviceCallbacks");
    EXPECT_EQ(made[0]->countOf("createInternalClients"), 1u);
    EXPECT_EQ(attach(AttachDeviceV2, P::kBrakkaQuillMK2, "", 2), made[0]);

    EXPECT_EQ(controllersOf(P::kBrakkaStudio).size(), 1u);
    EXPECT_EQ(m_clients.announcements(),
              (std::vector<Announcement>{added(P::kBrakkaStudio, "ST-1"), added(P::kBrakkaQuillMK2, "Q-1"),
                                         removed(P::kBrakkaQuillMK2, "Q-1"), added(P::kBrakkaQuillMK2, "Q-1")}));
    // Open before any client attached: the first state message of each is its opening.
    const auto states = m_clients.deviceStates();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), std::make_pair(static_cast<const ControllerBase*>(attached.get()), true));

    // After shut-down no controller is made any more.
    m_manager->shutdown();
    EXPECT_EQ(attach(AttachDeviceV2, P::kBrakkaMK2, "", 2), nullptr);
    EXPECT_TRUE(controllersOf(P::kBrakkaMK2).empty());
}

TEST_F(DeviceManagerTest, FifthUnitOfALimitFourModelIsIgnoredAndTakenAtItsNextArrivalAfterOneLeaves) {
    registerClasses();
    std::vector<SimulatedDeviceDescription> units;
    for (int i = 1; i <= 5; ++i) {
        units.push_back(unit(P::kBrakkaRove, "RV" + std::to_string(i)));
        arrive(units.back());
    }
    EXPECT_EQ(m_clients.announcements().size(), 4u);
    EXPECT_EQ(controllersOf(P::kBrakkaRove).size(), 4u) << "no controller for the unit beyond the limit";
    EXPECT_FALSE(attach(AttachDevice, P::kBrakkaRove, "RV5"));

    leave(units[1]);
    arrive(units[4]); // its next arrival
    EXPECT_EQ(m_clients.announcements(),
              (std::vector<Announcement>{added(P::kBrakkaRove, "RV1"), added(P::kBrakkaRove, "RV2"),
                                         added(P::kBrakkaRove, "RV3"), added(P::kBrakkaRove, "RV4"),
                                         removed(P::kBrakkaRove, "RV2"), added(P::kBrakkaRove, "RV5")}));
    const auto fifth = attach(AttachDevice, P::kBrakkaRove, "RV5");
    ASSERT_TRUE(fifth);
    EXPECT_TRUE(fifth->isDevicePresent());

    // The unit that left has a controller, but four units are open now: it waits like any other.
    arrive(units[1]);
    EXPECT_EQ(m_clients.announcements().size(), 6u);
    leave(units[0]);
    arrive(units[1]);
    EXPECT_EQ(m_clients.announcements().back(), added(P::kBrakkaRove, "RV2"));
    EXPECT_EQ(controllersOf(P::kBrakkaRove).size(), 5u);
}

TEST_F(DeviceManagerTest, ReplugOfASerialReusesItsControllerAndANewSerialGetsANewOne) {
    registerClasses();
    const auto first = unit(P::kSpindraDirixX1MK2, "X1-A");
    arrive(first);
    const auto controller = attach(AttachDevice, P::kSpindraDirixX1MK2, "X1-A");
    ASSERT_TRUE(controller);
    leave(first);
    EXPECT_FALSE(controller->isDevicePresent());
    EXPECT_EQ(controller->getDevicePath(), "");
    EXPECT_EQ(attach(AttachDevice, P::kSpindraDirixX1MK2, "X1-A"), controller) << "the closed controller stays";

    arrive(first);
    EXPECT_TRUE(controller->isDevicePresent());
    EXPECT_EQ(controllersOf(P::kSpindraDirixX1MK2).size(), 1u);

    arrive(unit(P::kSpindraDirixX1MK2, "X1-B"));
    const auto second = attach(AttachDevice, P::kSpindraDirixX1MK2, "X1-B");
    ASSERT_TRUE(second);
    EXPECT_NE(second, controller);
    EXPECT_EQ(controllersOf(P::kSpindraDirixX1MK2).size(), 2u);
    // Each unit told its own clients: open, closed, open again, and the second one open.
    const auto states = m_clients.deviceStates();
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0], std::make_pair(static_cast<const ControllerBase*>(controller.get()), true));
    EXPECT_EQ(states[1], std::make_pair(static_cast<const ControllerBase*>(controller.get()), false));
    EXPECT_EQ(states[3], std::make_pair(static_cast<const ControllerBase*>(second.get()), true));
}

struct AttachCase {
    const char* name;
    uint32_t code;
    uint32_t type;
    std::string serial;
    uint8_t version;
    int expected; // index into the class's controllers, -1 none
};

void PrintTo(const AttachCase& c, std::ostream* os) {
    *os << c.name;
}

class AttachLookupTest : public DeviceManagerFixture, public ::testing::WithParamInterface<AttachCase> {};

TEST_P(AttachLookupTest, FindsTheControllerTheRequestMeans) {
    registerClasses();
    // Two X1 MK2 units came and the first left again; the Brakka MK2's unit never came.
    const auto a = unit(P::kSpindraDirixX1MK2, "X1-A");
    arrive(a);
    arrive(unit(P::kSpindraDirixX1MK2, "X1-B"));
    leave(a);
    const AttachCase& c = GetParam();
    const auto found = attach(c.code, c.type, c.serial, c.version);
    const auto deviceClass = m_manager->deviceClass(c.type);
    std::vector<std::shared_ptr<ControllerBase>> listed;
    if (deviceClass) {
        deviceClass->forEachController([&](const auto& controller) { listed.push_back(controller); });
    }
    if (c.expected < 0) {
        EXPECT_EQ(found, nullptr);
    } else {
        ASSERT_LT(size_t(c.expected), listed.size());
        EXPECT_EQ(found, listed[size_t(c.expected)]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, AttachLookupTest,
    ::testing::Values(
        AttachCase{"DontCareGetsTheFirstPresentUnit", AttachDevice, P::kSpindraDirixX1MK2, "Don't care", 3, 1},
        AttachCase{"DontCareInUTF16", AttachDevice, P::kSpindraDirixX1MK2, "Don't care", 2, 1},
        AttachCase{"SerialOfTheSecond", AttachDevice, P::kSpindraDirixX1MK2, "X1-B", 3, 1},
        AttachCase{"SerialInUTF16", AttachDevice, P::kSpindraDirixX1MK2, "X1-B", 2, 1},
        AttachCase{"UnknownSerial", AttachDevice, P::kSpindraDirixX1MK2, "X1-C", 3, -1},
        AttachCase{"EmptySerial", AttachDevice, P::kSpindraDirixX1MK2, "", 3, -1},
        AttachCase{"DontCareWithADifferentCase", AttachDevice, P::kSpindraDirixX1MK2, "don't care", 3, -1},
        AttachCase{"ConnectOnAMultiUnitClass", AttachDeviceV2, P::kSpindraDirixX1MK2, "", 2, -1},
        AttachCase{"ConnectOnASingleUnitClassEvenClosed", AttachDeviceV2, P::kBrakkaMK2, "", 2, 0},
        AttachCase{"DontCareOnASingleUnitClassWhoseUnitIsAway", AttachDevice, P::kBrakkaMK2, "Don't care", 3, -1},
        AttachCase{"DontCareOnAClassWithoutUnits", AttachDevice, P::kBrakkaRove, "Don't care", 3, -1},
        AttachCase{"AnotherRequestCode", Codes::SubscribeArrivals, P::kBrakkaMK2, "", 3, -1},
        AttachCase{"UnknownType", AttachDevice, 0x4242, "Don't care", 3, -1}),
    [](const ::testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.name); });

TEST_F(DeviceManagerTest, RemovalOfAPathNoOpenControllerUsesSendsNothing) {
    registerClasses();
    const auto present = unit(P::kBrakkaRove, "RV1");
    arrive(present);
    m_clients.clear();
    for (const char* guid : {Platform::kHidInterfaceClass.data(), Platform::kUsbDeviceInterfaceClass.data(),
                             DeviceIds::DriverGuid::kG16.data(), DeviceIds::DriverGuid::kG13.data(), "{bogus}"}) {
        m_manager->onDeviceInterfaceEvent(false, guid, "\\\\?\\hid#vid_f7a1&pid_1121&rev_0100#unused");
    }
    EXPECT_TRUE(m_clients.announcements().empty());
    EXPECT_TRUE(attach(AttachDevice, P::kBrakkaRove, "RV1")->isDevicePresent());

    // The removal of the present path, in upper case, closes it.
    std::string upper = present.path;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    m_manager->onDeviceInterfaceEvent(false, std::string(Platform::kHidInterfaceClass), upper);
    EXPECT_EQ(m_clients.announcements(), std::vector<Announcement>{removed(P::kBrakkaRove, "RV1")});
}

TEST_F(DeviceManagerTest, SingleUnitModelTakesANewPathAfterClosingTheOldOne) {
    registerClasses();
    arrive(unit(P::kBrakkaStudio, "ST-1"));
    arrive(unit(P::kBrakkaStudio, "ST-2"));
    EXPECT_EQ(m_clients.announcements(),
              (std::vector<Announcement>{added(P::kBrakkaStudio, "ST-1"), removed(P::kBrakkaStudio, "ST-1"),
                                         added(P::kBrakkaStudio, "ST-2")}));
    EXPECT_EQ(controllersOf(P::kBrakkaStudio).size(), 1u);
}

TEST_F(DeviceManagerTest, TheFirstS2IsFoundByBothIdsAndAnnouncedWithItsAlias) {
    registerClasses();
    const auto s2 = unit(P::kSpindraDirixS2MK1, "S2-1");
    arrive(s2);
    EXPECT_EQ(m_clients.announcements(), std::vector<Announcement>{added(P::kSpindraDirixS2MK1Alias, "S2-1")});
    for (const uint32_t type : {uint32_t(P::kSpindraDirixS2MK1), uint32_t(P::kSpindraDirixS2MK1Alias)}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(m_manager->isOwnedDeviceType(type));
        const auto found = attach(AttachDevice, type, "S2-1");
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->isDevicePresent());
        EXPECT_EQ(attach(AttachDeviceV2, type, "", 2), found);
        ListConnection listed;
        m_manager->forEachDeviceOfType(type, listed);
        EXPECT_EQ(listed.m_sent, std::vector<Announcement>{added(P::kSpindraDirixS2MK1Alias, "S2-1")});
    }
    EXPECT_EQ(m_manager->deviceClass(P::kSpindraDirixF1)->name(), "Spindra Dirix F1") << "the alias is not the F1's";
    leave(s2);
    EXPECT_EQ(m_clients.announcements().back(), removed(P::kSpindraDirixS2MK1Alias, "S2-1"));
}

TEST_F(DeviceManagerTest, DeviceListNamesTheOpenUnitsOnly) {
    registerClasses();
    const auto a = unit(P::kSpindraDirixF1, "F1-A");
    arrive(a);
    arrive(unit(P::kSpindraDirixF1, "F1-B"));
    leave(a);
    ListConnection listed;
    m_manager->forEachDeviceOfType(P::kSpindraDirixF1, listed);
    m_manager->forEachDeviceOfType(P::kBrakkaMK2, listed); // its unit never came
    attach(AttachDeviceV2, P::kBrakkaMK2, "", 2);
    m_manager->forEachDeviceOfType(P::kBrakkaMK2, listed); // a controller, never opened
    m_manager->forEachDeviceOfType(0x4242, listed);
    EXPECT_EQ(listed.m_sent, std::vector<Announcement>{added(P::kSpindraDirixF1, "F1-B")});
}

TEST_F(DeviceManagerTest, SuspendAndResumeWalkTheOpenControllersOnceEach) {
    const std::string log = m_commonFiles.path().string() + "/trace.log";
    auto& trace = SERVER::TraceSettings::instance();
    ASSERT_TRUE(trace.openLogFile(log));
    trace.setDestination(1, SERVER::TraceDestination::LogFile);
    trace.setTraceReportLevel(1);
    trace.addTraceCategory("Device");
    registerClasses();
    const auto closed = unit(P::kBrakkaRove, "RV-CLOSED");
    arrive(closed);
    leave(closed);
    arrive(unit(P::kBrakkaRove, "RV-OPEN"));
    const auto rove = controllersOf(P::kBrakkaRove);
    ASSERT_EQ(rove.size(), 2u);

    m_manager->suspendDevices();
    m_manager->suspendDevices();
    EXPECT_TRUE(m_manager->isSuspended());
    m_manager->resumeDevices();
    m_manager->resumeDevices();
    EXPECT_FALSE(m_manager->isSuspended());
    trace.closeLogFile();

    EXPECT_EQ(rove[0]->countOf("resetControls") + rove[0]->countOf("setFocusClient"), 0u) << "closed";
    EXPECT_EQ(rove[1]->countOf("resetControls"), 1u);
    EXPECT_EQ(rove[1]->countOf("setFocusClient"), 1u);
    std::ifstream file(log);
    std::vector<std::string> walkLines;
    for (std::string line; std::getline(file, line);) {
        if (line.find("Suspending") != std::string::npos || line.find("Resuming") != std::string::npos) {
            walkLines.push_back(line);
        }
    }
    EXPECT_EQ(walkLines, (std::vector<std::string>{"Device: Suspending Brakka Rove (RV-OPEN)",
                                                   "Device: Resuming Brakka Rove (RV-OPEN)"}));
}

TEST_F(DeviceManagerTest, ClassDriverInterfaceReachesTheMIDIOfTheControllerWithItsSerial) {
    registerClasses();
    arrive(unit(P::kBrakkaRove, "RV-1"));
    arrive(unit(P::kBrakkaRove, "RV-2"));
    const auto rove = controllersOf(P::kBrakkaRove);
    ASSERT_EQ(rove.size(), 2u);
    const std::string driverClass(DeviceIds::DriverGuid::kG16); // the Rove's class-driver interface
    const auto midi = unit(P::kBrakkaRove, "RV-2", false, driverClass);
    const auto stranger = unit(P::kBrakkaRove, "RV-9", false, driverClass);
    arrive(midi);
    arrive(stranger);
    EXPECT_EQ(rove[0]->countOf("openMIDIDevice " + midi.path), 0u);
    EXPECT_EQ(rove[1]->countOf("openMIDIDevice " + midi.path), 1u);
    EXPECT_TRUE(rove[1]->ownsMIDIInterface(midi.path));
    EXPECT_EQ(rove[0]->calls().size() + rove[1]->calls().size(), 5u) << "the stranger reached no controller";

    leave(stranger);
    leave(midi);
    EXPECT_EQ(rove[1]->countOf("closeMIDIDevice " + midi.path), 1u);
    EXPECT_FALSE(rove[1]->ownsMIDIInterface(midi.path));
    EXPECT_TRUE(rove[1]->isDevicePresent()) << "the HID interface stays open";
    EXPECT_EQ(m_clients.announcements().size(), 2u) << "the MIDI interface is announced to nobody";
}

TEST_F(DeviceManagerTest, DriverInterfaceUnitsArriveAndLeaveThroughTheirInterfaceClass) {
    const std::string fx2Class(DeviceIds::DriverGuid::kG35); // the first X1's FX2 driver interface
    const auto present = unit(P::kSpindraDirixX1MK1, "X1-PRESENT", false, fx2Class);
    arrive(present); // before registration: the class's factory finds it
    registerClasses();
    const auto later = unit(P::kSpindraDirixX1MK1, "X1-LATER", false, fx2Class);
    arrive(later);
    leave(present);
    EXPECT_EQ(m_clients.announcements(), (std::vector<Announcement>{added(P::kSpindraDirixX1MK1, "X1-PRESENT"),
                                                                    added(P::kSpindraDirixX1MK1, "X1-LATER"),
                                                                    removed(P::kSpindraDirixX1MK1, "X1-PRESENT")}));
    // The same interface announced as a generic USB device is not a HID: nothing happens.
    m_manager->onDeviceInterfaceEvent(true, std::string(Platform::kUsbDeviceInterfaceClass), present.path);
    EXPECT_EQ(m_clients.announcements().size(), 3u);
}

TEST_F(DeviceManagerTest, ShutdownClosesEveryOpenControllerAndForgetsTheClasses) {
    registerClasses();
    arrive(unit(P::kBrakkaRove, "RV-1"));
    arrive(unit(P::kBrakkaMK2, "MK2"));
    m_clients.clear();
    m_manager->shutdown();
    for (const uint16_t type : {P::kBrakkaRove, P::kBrakkaMK2}) {
        const auto controllers = controllersOf(type);
        ASSERT_EQ(controllers.size(), 1u);
        EXPECT_FALSE(controllers[0]->isDevicePresent());
        EXPECT_EQ(controllers[0]->countOf("refreshOutputs"), 1u);
    }
    EXPECT_TRUE(m_clients.announcements().empty()) << "subscribers are not told at shut-down";
    EXPECT_TRUE(m_manager->deviceClasses().empty());
    EXPECT_FALSE(m_manager->isOwnedDeviceType(P::kBrakkaRove));
    m_manager->onDeviceInterfaceEvent(true, std::string(Platform::kHidInterfaceClass),
                                      unit(P::kBrakkaRove, "RV-1").path);
    const auto x1 = unit(P::kSpindraDirixX1MK1, "X1-FX2", false, std::string(DeviceIds::DriverGuid::kG35));
    arrive(x1); // a driver interface of a multi-unit class
    EXPECT_TRUE(m_clients.announcements().empty());
    EXPECT_TRUE(controllersOf(P::kSpindraDirixX1MK1).empty()) << "no controller is made after shut-down";
}

// --- hostile input ---

TEST_F(DeviceManagerTest, ArrivalsOfAnotherVendorOrAPathThatVanishedAreDropped) {
    registerClasses();
    auto foreign = unit(P::kBrakkaRove, "FOREIGN");
    foreign.vendorId = 0x1234;
    foreign.path = Platform::makeSimulatedDevicePath("test\\hid", 0x1234, P::kBrakkaRove, 0x100, "FOREIGN");
    arrive(foreign);
    // Gone between the event and the identity read.
    m_manager->onDeviceInterfaceEvent(true, std::string(Platform::kHidInterfaceClass),
                                      unit(P::kBrakkaRove, "GONE").path);
    m_manager->onDeviceInterfaceEvent(true, std::string(DeviceIds::DriverGuid::kG13),
                                      unit(P::kBrakkaMK1, "GONE-FX2", false).path);
    m_manager->onDeviceInterfaceEvent(true, std::string(Platform::kHidInterfaceClass), "");
    EXPECT_TRUE(m_clients.announcements().empty());
    EXPECT_TRUE(controllersOf(P::kBrakkaRove).empty());
    EXPECT_FALSE(controllersOf(P::kBrakkaMK1).front()->isDevicePresent());
}

TEST_F(DeviceManagerTest, MalformedAttachRequestsFindNothing) {
    registerClasses();
    arrive(unit(P::kBrakkaRove, "RV-1"));

    Message loneSurrogate; // UTF-16 that is not text
    loneSurrogate.initAttachRequest(AttachDevice, P::kBrakkaRove, 0, FourCC::Primary);
    loneSurrogate.setNameUTF16("RV-1");
    loneSurrogate.setByte(AttachFrame::kNameOffset, 0x00);
    loneSurrogate.setByte(AttachFrame::kNameOffset + 1, 0xD8);
    EXPECT_EQ(m_manager->findDevice(loneSurrogate), nullptr);

    Message unterminated; // the name runs past the bytes received
    unterminated.initAttachRequest(AttachDevice, P::kBrakkaRove, 0, FourCC::Primary);
    unterminated.setName("RV-1");
    unterminated.setRequestSize(unterminated.requestSize() - 1);
    EXPECT_EQ(m_manager->findDevice(unterminated), nullptr);

    Message tooShort; // no device type received
    tooShort.initAttachRequest(AttachDevice, P::kBrakkaRove, 0, FourCC::Primary);
    tooShort.setName("Don't care");
    tooShort.setRequestSize(4);
    EXPECT_EQ(m_manager->findDevice(tooShort), nullptr);

    EXPECT_NE(attach(AttachDevice, P::kBrakkaRove, "RV-1"), nullptr) << "a well-formed request still finds it";
}

TEST_F(DeviceManagerTest, BurstOfPlugAndUnplugOfOneSerialLeavesOneController) {
    registerClasses();
    const auto rove = unit(P::kBrakkaRove, "BURST");
    for (int i = 0; i < 500; ++i) {
        arrive(rove);
        leave(rove);
    }
    ASSERT_EQ(controllersOf(P::kBrakkaRove).size(), 1u);
    const auto announced = m_clients.announcements();
    ASSERT_EQ(announced.size(), 1000u);
    EXPECT_EQ(announced.front(), added(P::kBrakkaRove, "BURST"));
    EXPECT_EQ(announced.back(), removed(P::kBrakkaRove, "BURST"));
    arrive(rove);
    EXPECT_TRUE(attach(AttachDevice, P::kBrakkaRove, "BURST")->isDevicePresent());
}

TEST_F(DeviceManagerTest, KeyboardClassAcceptsTheFourSizesOfTheFirstGeneration) {
    registerClasses();
    for (const uint16_t size : {P::kPlenaraDirixS25MK1, P::kPlenaraDirixS61MK1, P::kPlenaraDirixS88MK1}) {
        arrive(unit(size, "KB-" + std::to_string(size)));
    }
    arrive(unit(P::kPlenaraDirixS49MK2, "KB-MK2")); // a later generation: no class
    const auto announced = m_clients.announcements();
    ASSERT_EQ(announced.size(), 3u);
    for (const auto& announcement : announced) {
        EXPECT_EQ(announcement.deviceType, P::kPlenaraDirixS49MK1) << "announced as the class's type";
    }
}

} // namespace
} // namespace OV::QHL2::Testing
