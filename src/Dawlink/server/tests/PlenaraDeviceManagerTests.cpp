// The agent's device manager on the simulated device bus: its seven device classes, which products they accept,
// units arriving and leaving under each class's unit limit, what subscribers and clients learn, suspend and resume,
// and hostile arrivals and attach requests.

#include "OV/HWS2/PlenaraDeviceManager.h"

#include "OV/TestSupport/DeviceAnnouncements.h"
#include "OV/TestSupport/Devices/ModelTestSupport.h"
#include "OV/TestSupport/Devices/TraceCapture.h"
#include "OV/TestSupport/RecordingClients.h"

#include "OV/DeviceIds.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/SERVER/Connection.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/SERVER/USBDeviceInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace OV::QHL2::Testing {
namespace {

namespace P = DeviceIds::Product;
using HWS2::DeviceClassFilter;
using HWS2::PlenaraDeviceManager;
using SERVER::ControllerBase;

// The client table of the IPC server: the subscribers' notifications and the device states the clients get.
class RecordingServer : public SERVER::Testing::RecordingClients {
public:
    void notifySubscribers(Message& message) override {
        std::lock_guard lock(m_mutex);
        m_announcements.push_back(announcementOf(message));
    }
    void sendToClients(const ControllerBase* device, Message& message, uint64_t, uint64_t) override {
        std::lock_guard lock(m_mutex);
        if (message.code() == Codes::DeviceState) {
            m_states.emplace_back(device, message.isTrue());
        }
    }
    std::vector<Announcement> announcements() const {
        std::lock_guard lock(m_mutex);
        return m_announcements;
    }
    std::vector<std::pair<const ControllerBase*, bool>> states() const {
        std::lock_guard lock(m_mutex);
        return m_states;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Announcement> m_announcements;
    std::vector<std::pair<const ControllerBase*, bool>> m_states;
};

// The generic device operations in place of a model: it opens any HID unit and takes its serial number.
class PlainController : public ControllerBase {
public:
    PlainController(std::string name, uint32_t kind) : ControllerBase(std::move(name), 0, kind) {}
};

class AgentDeviceManagerTest : public ModelFixture {
protected:
    ~AgentDeviceManagerTest() override {
        if (m_manager) {
            m_manager->shutdown();
            m_manager->setIPCServer(nullptr);
        }
    }

    // The manager with the entries' own controllers, or with plain ones counted per class.
    void start(bool plainControllers = false) {
        PlenaraDeviceManager::ControllerCreator creator;
        if (plainControllers) {
            creator = [this](const PlenaraDeviceManager::SupportedDeviceClass& deviceClass) {
                auto controller = std::make_shared<PlainController>(deviceClass.name(), deviceClass.kind());
                std::lock_guard lock(m_mutex);
                m_created[deviceClass.typeId()].push_back(controller);
                return controller;
            };
        }
        m_manager = std::make_shared<PlenaraDeviceManager>(std::move(creator));
        m_manager->setIPCServer(&m_server);
        EXPECT_TRUE(m_manager->registerSupportedDevices());
    }

    static SimulatedDeviceDescription unit(uint16_t product, const std::string& serial) {
        auto description = modelDevice(product, padDescriptor(), serial);
        description.path = Platform::makeSimulatedDevicePath("agent\\hid", description.vendorId, product,
                                                             description.revision, serial);
        return description;
    }
    void arrive(const SimulatedDeviceDescription& description) {
        auto device = std::make_shared<SimulatedDevice>(description);
        if (m_bus->plug(device)) {
            std::lock_guard lock(m_mutex);
            m_plugged.push_back(std::move(device)); // the bus does not keep the device alive
        }
        m_manager->onDeviceInterfaceEvent(true, description.interfaceClass, description.path);
    }
    void leave(const SimulatedDeviceDescription& description) {
        m_bus->unplug(description.path);
        m_manager->onDeviceInterfaceEvent(false, description.interfaceClass, description.path);
    }
    std::shared_ptr<ControllerBase> attach(uint32_t code, uint32_t type, const std::string& serial = {}) {
        Message request;
        request.initAttachRequest(code, type, 0, FourCC::Primary);
        request.setName(serial);
        return m_manager->findDevice(request);
    }
    size_t createdFor(uint16_t type) {
        std::lock_guard lock(m_mutex);
        return m_created[type].size();
    }

    RecordingServer m_server;
    std::shared_ptr<PlenaraDeviceManager> m_manager;
    std::mutex m_mutex;
    std::map<uint16_t, std::vector<std::shared_ptr<ControllerBase>>> m_created;
    std::vector<std::shared_ptr<SimulatedDevice>> m_plugged;
};

TEST_F(AgentDeviceManagerTest, AtStartTheSevenClassesAreOwnedAndTheSingleUnitControllersExist) {
    start();
    struct Row {
        uint16_t type;
        const char* name;
        uint32_t units;
        const char* controller; // the controller made at registration, or none
    };
    const Row rows[] = {
        {P::kPlenaraDirixS49MK1, "Plenara Dirix MK1", 4, nullptr},
        {P::kPlenaraDirixS49MK2, "Plenara Dirix MK2", 3, nullptr},
        {P::kPlenaraDirixA25, "Plenara Dirix A", 1, "Plenara Dirix A"},
        {P::kPlenaraDirixM, "Plenara Dirix M", 1, "Plenara Dirix M"},
        {P::kBrakkaMK3, "Brakka MK3", 1, "Brakka MK3"},
        {P::kBrakkaQuillMK3, "Brakka Quill MK3", 1, "Brakka Quill MK3"},
        {P::kBrakkaPlus, "Brakka Plus", 1, "Brakka Plus"},
    };
    const auto classes = m_manager->deviceClasses();
    ASSERT_EQ(classes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(classes[i]->typeId(), row.type) << "in the list's order";
        EXPECT_EQ(classes[i]->name(), row.name);
        EXPECT_EQ(classes[i]->instanceLimit(), row.units);
        EXPECT_TRUE(classes[i]->isOwned());
        EXPECT_TRUE(classes[i]->forwardPortName().empty());
        EXPECT_TRUE(m_manager->isOwnedDeviceType(row.type));
        std::string port;
        EXPECT_FALSE(m_manager->forwardPortOf(row.type, port));
        const auto controller = attach(Codes::AttachDeviceV2, row.type);
        EXPECT_EQ(controller != nullptr, row.controller != nullptr);
        if (controller && row.controller) {
            EXPECT_EQ(controller->name(), row.controller);
            EXPECT_FALSE(controller->isDevicePresent());
        }
    }
    EXPECT_FALSE(m_manager->isOwnedDeviceType(P::kBrakkaMK2)) << "Devicehost's groove box";
    EXPECT_FALSE(m_manager->isOwnedDeviceType(P::kPlenaraDirixS61MK2)) << "a further size is no type of its own";
    EXPECT_TRUE(m_server.announcements().empty());

    // A second registration adds nothing.
    const auto a = attach(Codes::AttachDeviceV2, P::kPlenaraDirixA25);
    EXPECT_TRUE(m_manager->registerSupportedDevices());
    EXPECT_EQ(m_manager->deviceClasses().size(), std::size(rows));
    EXPECT_EQ(attach(Codes::AttachDeviceV2, P::kPlenaraDirixA25), a);
}

TEST(AgentDeviceInfoTest, AnEntryAcceptsItsSizesOfItsInterfaceKindAndVendorOnly) {
    struct Case {
        uint16_t entry;
        uint16_t product;
        uint32_t kind;
        uint16_t vendor;
        bool accepted;
    };
    const uint16_t maker = DeviceIds::kVendorId;
    for (const Case& c : {
             Case{P::kPlenaraDirixS49MK1, P::kPlenaraDirixS25MK1, kHID, maker, true},
             Case{P::kPlenaraDirixS49MK1, P::kPlenaraDirixS88MK1, kHID, maker, true},
             Case{P::kPlenaraDirixS49MK1, P::kPlenaraDirixS49MK2, kHID, maker, false},
             Case{P::kPlenaraDirixS49MK2, P::kPlenaraDirixS61MK2, kHID, maker, true},
             Case{P::kPlenaraDirixS49MK2, P::kPlenaraDirixS49MK3, kHID, maker, false},
             Case{P::kPlenaraDirixA25, P::kPlenaraDirixA61, kHID, maker, true},
             Case{P::kPlenaraDirixA25, P::kPlenaraDirixM, kHID, maker, false},
             Case{P::kPlenaraDirixM, P::kPlenaraDirixA49, kHID, maker, false},
             Case{P::kBrakkaMK3, P::kBrakkaMK3, kHID, maker, true},
             Case{P::kPlenaraDirixA25, P::kPlenaraDirixA25, kVendorUSB, maker, false},
             Case{P::kPlenaraDirixA25, P::kPlenaraDirixA25, kHID, uint16_t(maker + 1), false},
         }) {
        const AgentProductClass* productClass = agentProductClass(c.entry);
        ASSERT_NE(productClass, nullptr);
        InterfaceDescriptor record;
        record.kind = kHID;
        record.vendorId = maker;
        record.productId = c.entry;
        const PlenaraDeviceManager::AgentDeviceInfo entry(*productClass, record, {});
        USBDeviceInfo identity;
        identity.vendorId = c.vendor;
        identity.productId = c.product;
        EXPECT_EQ(entry.matches(identity, c.kind), c.accepted)
            << std::hex << c.entry << " " << c.product << " " << c.kind << " " << c.vendor;
    }
}

TEST_F(AgentDeviceManagerTest, AUnitPresentBeforeStartIsOpenedByItsModelAtStart) {
    plugModel(unit(P::kPlenaraDirixA49, "A49-EARLY"));
    start(true);
    const auto a = attach(Codes::AttachDeviceV2, P::kPlenaraDirixA25);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isDevicePresent());
    EXPECT_EQ(m_server.announcements(), std::vector<Announcement>{added(P::kPlenaraDirixA25, "A49-EARLY")})
        << "announced under the class's id";
}

// A unit plugged while the agent starts is found by the start's enumeration, and the bus's notice of it, held back
// until the start is done, reports the same interface again: its controller, already open on it, starts once.
TEST_F(AgentDeviceManagerTest, AnInterfaceReportedAgainWhileItsControllerHasItOpenStartsNothingMore) {
    const auto voz2 = unit(P::kPlenaraDirixS49MK2, "MK2-EARLY");
    const auto a49 = unit(P::kPlenaraDirixA49, "A49-EARLY");
    plugModel(voz2);
    plugModel(a49);
    start(true);
    m_manager->onDeviceInterfaceEvent(true, voz2.interfaceClass, voz2.path);
    m_manager->onDeviceInterfaceEvent(true, a49.interfaceClass, a49.path);
    EXPECT_EQ(m_server.announcements(), (std::vector<Announcement>{added(P::kPlenaraDirixS49MK2, "MK2-EARLY"),
                                                                   added(P::kPlenaraDirixA25, "A49-EARLY")}));
    EXPECT_EQ(m_server.states().size(), 2u) << "one 'DN' 'true' each: neither unit was opened and started again";
    const auto controller = attach(Codes::AttachDevice, P::kPlenaraDirixS49MK2, "MK2-EARLY");
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->isDevicePresent());

    // Gone and back under the same path: opened and started again.
    leave(voz2);
    arrive(voz2);
    EXPECT_EQ(m_server.announcements().back(), added(P::kPlenaraDirixS49MK2, "MK2-EARLY"));
    EXPECT_TRUE(controller->isDevicePresent());
    EXPECT_EQ(createdFor(P::kPlenaraDirixS49MK2), 1u);
}

TEST_F(AgentDeviceManagerTest, FourFirstAndThreeSecondGenerationKeyboardsOpenAndOneMoreOfEachDoesNot) {
    start(true);
    const uint16_t mk1Sizes[] = {P::kPlenaraDirixS25MK1, P::kPlenaraDirixS49MK1, P::kPlenaraDirixS61MK1,
                                 P::kPlenaraDirixS88MK1, P::kPlenaraDirixS61MK1};
    for (int i = 0; i < 5; ++i) {
        arrive(unit(mk1Sizes[i], "MK1-" + std::to_string(i)));
    }
    for (int i = 0; i < 4; ++i) {
        arrive(unit(i % 2 == 0 ? P::kPlenaraDirixS61MK2 : P::kPlenaraDirixS88MK2, "MK2-" + std::to_string(i)));
    }
    std::vector<Announcement> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back(added(P::kPlenaraDirixS49MK1, "MK1-" + std::to_string(i)));
    }
    for (int i = 0; i < 3; ++i) {
        expected.push_back(added(P::kPlenaraDirixS49MK2, "MK2-" + std::to_string(i)));
    }
    EXPECT_EQ(m_server.announcements(), expected);
    EXPECT_EQ(createdFor(P::kPlenaraDirixS49MK1), 4u);
    EXPECT_EQ(createdFor(P::kPlenaraDirixS49MK2), 3u);
    EXPECT_FALSE(attach(Codes::AttachDevice, P::kPlenaraDirixS49MK1, "MK1-4"));
    EXPECT_FALSE(attach(Codes::AttachDevice, P::kPlenaraDirixS49MK2, "MK2-3"));
    EXPECT_FALSE(attach(Codes::AttachDeviceV2, P::kPlenaraDirixS49MK1)) << "no single controller of the MK1 class";
}

TEST_F(AgentDeviceManagerTest, AReplugReusesTheControllerAndASubscriberLearnsOnlyThePresentUnits) {
    start(true);
    const auto first = unit(P::kPlenaraDirixS49MK1, "KB-A");
    const auto second = unit(P::kPlenaraDirixS61MK1, "KB-B");
    arrive(first);
    arrive(second);
    const auto controller = attach(Codes::AttachDevice, P::kPlenaraDirixS49MK1, "KB-A");
    ASSERT_TRUE(controller);

    ListConnection subscriber;
    m_manager->forEachDeviceOfType(P::kPlenaraDirixS49MK1, subscriber);
    EXPECT_EQ(subscriber.m_sent, (std::vector<Announcement>{added(P::kPlenaraDirixS49MK1, "KB-A"),
                                                            added(P::kPlenaraDirixS49MK1, "KB-B")}));

    leave(first);
    ListConnection late;
    m_manager->forEachDeviceOfType(P::kPlenaraDirixS49MK1, late);
    EXPECT_EQ(late.m_sent, std::vector<Announcement>{added(P::kPlenaraDirixS49MK1, "KB-B")})
        << "a kept controller whose unit left is not announced";

    arrive(first);
    EXPECT_EQ(attach(Codes::AttachDevice, P::kPlenaraDirixS49MK1, "KB-A"), controller);
    EXPECT_EQ(createdFor(P::kPlenaraDirixS49MK1), 2u);
    std::vector<bool> statesOfFirst;
    for (const auto& [device, open] : m_server.states()) {
        if (device == controller.get()) {
            statesOfFirst.push_back(open);
        }
    }
    EXPECT_EQ(statesOfFirst, (std::vector<bool>{true, false, true})) << "its clients saw it go and come back";
}

TEST_F(AgentDeviceManagerTest, ASecondAKeyboardTakesTheControllerOverFromTheFirst) {
    start(true);
    const auto a = attach(Codes::AttachDeviceV2, P::kPlenaraDirixA25);
    arrive(unit(P::kPlenaraDirixA25, "A-1"));
    arrive(unit(P::kPlenaraDirixA61, "A-2"));
    EXPECT_EQ(m_server.announcements(),
              (std::vector<Announcement>{added(P::kPlenaraDirixA25, "A-1"), removed(P::kPlenaraDirixA25, "A-1"),
                                         added(P::kPlenaraDirixA25, "A-2")}));
    EXPECT_EQ(attach(Codes::AttachDeviceV2, P::kPlenaraDirixA25), a);
    std::string serial;
    a->getSerialString(serial);
    EXPECT_EQ(serial, "A-2");
    EXPECT_FALSE(attach(Codes::AttachDeviceV2, P::kPlenaraDirixM)->isDevicePresent()) << "not an M controller";
}

TEST_F(AgentDeviceManagerTest, SuspendAndResumeLogOneLinePerConnectedController) {
    TraceCapture trace({"Device"});
    start(true);
    arrive(unit(P::kPlenaraDirixS49MK1, "KB-1"));
    arrive(unit(P::kPlenaraDirixM, "M-1"));
    m_manager->suspendDevices();
    m_manager->resumeDevices();
    const std::string text = trace.text();
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("Suspending"), 2u) << text;
    EXPECT_EQ(count("Resuming"), 2u) << text;
    EXPECT_EQ(count("Suspending Plenara Dirix M (M-1)"), 1u) << text;
    EXPECT_EQ(count("Resuming Plenara Dirix MK1 (KB-1)"), 1u) << text;
}

TEST_F(AgentDeviceManagerTest, HostileArrivalsAndAttachRequestsAreRefusedWithoutHarm) {
    start(true);
    arrive(unit(0x1234, "ALIEN"));             // a product of the maker no class has
    arrive(unit(P::kBrakkaMK2, "DEVICEHOST")); // Devicehost's
    m_manager->onDeviceInterfaceEvent(true, std::string(Platform::kHidInterfaceClass), "");
    m_manager->onDeviceInterfaceEvent(true, "{not a guid}", "/nowhere");
    m_manager->onDeviceInterfaceEvent(false, std::string(Platform::kHidInterfaceClass), "/never/arrived");
    arrive(unit(P::kPlenaraDirixS49MK1, "TWIN"));
    // The same serial on another unit: the serial's controller moves to the newer unit (announced again).
    arrive(unit(P::kPlenaraDirixS61MK1, "TWIN"));
    EXPECT_EQ(createdFor(P::kPlenaraDirixS49MK1), 1u);
    for (const Announcement& announcement : m_server.announcements()) {
        EXPECT_EQ(announcement, added(P::kPlenaraDirixS49MK1, "TWIN"));
    }

    EXPECT_FALSE(attach(Codes::AttachDeviceV2, 0x1234));
    EXPECT_FALSE(attach(Codes::AttachDevice, P::kPlenaraDirixS49MK1, ""));
    Message unterminated;
    unterminated.initAttachRequest(Codes::AttachDevice, P::kPlenaraDirixS49MK1, 0, FourCC::Primary);
    unterminated.setName("TWIN");
    for (size_t at = AttachFrame::kNameOffset + 4; at < AttachFrame::kRecordSize; ++at) {
        unterminated.setByte(at, 'X');
    }
    unterminated.setRequestSize(uint32_t(RecordFrame::requestSizeTo(AttachFrame::kRecordSize)));
    EXPECT_FALSE(m_manager->findDevice(unterminated));
}

TEST_F(AgentDeviceManagerTest, UnitsComingAndGoingWhileClientsAttachAndSubscribe) {
    start(true);
    std::atomic<bool> done{false};
    std::thread clients([&] {
        while (!done.load()) {
            static_cast<void>(attach(Codes::AttachDevice, P::kPlenaraDirixS49MK1, "Don't care"));
            static_cast<void>(attach(Codes::AttachDeviceV2, P::kPlenaraDirixA25));
            ListConnection subscriber;
            m_manager->forEachDeviceOfType(P::kPlenaraDirixS49MK1, subscriber);
        }
    });
    for (int round = 0; round < 20; ++round) {
        const auto keyboard = unit(P::kPlenaraDirixS49MK1, "STORM-" + std::to_string(round % 6));
        const auto a = unit(P::kPlenaraDirixA49, "A-STORM-" + std::to_string(round % 2));
        arrive(keyboard);
        arrive(a);
        if (round % 3 != 0) {
            leave(keyboard);
        }
    }
    done.store(true);
    clients.join();
    EXPECT_LE(createdFor(P::kPlenaraDirixS49MK1), 6u);
    size_t open = 0;
    m_manager->deviceClass(P::kPlenaraDirixS49MK1)->forEachController([&](const auto& controller) {
        open += controller->isDevicePresent() ? 1 : 0;
    });
    EXPECT_LE(open, 4u);
}

InterfaceDescriptor identity(uint32_t kind, uint16_t vendorId, uint16_t productId) {
    InterfaceDescriptor descriptor;
    descriptor.kind = kind;
    descriptor.vendorId = vendorId;
    descriptor.productId = productId;
    return descriptor;
}

constexpr uint16_t kVOZ2 = DeviceIds::Product::kPlenaraDirixS61MK2;

TEST(PlenaraDeviceManagerTest, TheClassFilterTellsWhetherAClassServesTheIdentity) {
    PlenaraDeviceManager manager; // its entries not registered: the filter sees the one class added here
    DeviceClassFilter before(manager);
    EXPECT_FALSE(before.check(identity(kHID, DeviceIds::kVendorId, 0), true)) << "no class yet";
    EXPECT_FALSE(manager.deviceClassFilter().lastAnswer());

    // Several units at once, so that no controller is made at registration.
    manager.addDeviceClass(std::make_shared<SERVER::USBDeviceManager::SupportedMIDeviceClassImpl>(
        "PlenaraDirixMK2", identity(kHID, DeviceIds::kVendorId, kVOZ2), true, false, 3, nullptr));
    EXPECT_TRUE(DeviceClassFilter(manager).check(identity(kHID, DeviceIds::kVendorId, 0), true));

    struct Case {
        InterfaceDescriptor identity;
        bool anyProduct;
        bool belongs;
    };
    const uint16_t vendor = DeviceIds::kVendorId;
    const uint16_t otherProduct = DeviceIds::Product::kPlenaraDirixM;
    for (const Case& c : {
             Case{identity(kHID, vendor, 0), true, true},
             Case{identity(kHID, vendor, otherProduct), true, true},
             Case{identity(kHID, vendor, kVOZ2), false, true},
             Case{identity(kHID, vendor, otherProduct), false, false},
             Case{identity(kHID, vendor, 0), false, false},
             Case{identity(kVendorUSB, vendor, kVOZ2), true, false},
             Case{identity(kHID, uint16_t(vendor + 1), kVOZ2), true, false},
         }) {
        DeviceClassFilter filter(manager);
        EXPECT_EQ(filter.check(c.identity, c.anyProduct), c.belongs)
            << c.identity.kind << " " << c.identity.vendorId << " " << c.identity.productId << " " << c.anyProduct;
        EXPECT_EQ(filter.lastAnswer(), c.belongs);
    }
    manager.shutdown();
}

TEST(PlenaraDeviceManagerTest, AnEntryCreatesItsControllerThroughTheSeam) {
    int entryCalls = 0;
    int seamCalls = 0;
    const PlenaraDeviceManager::ControllerCreator entry = [&](const SERVER::USBDeviceManager::SupportedDeviceClass&) {
        ++entryCalls;
        return nullptr;
    };
    SERVER::USBDeviceManager::SupportedDeviceClassImpl deviceClass(
        "PlenaraDirixMK2", identity(kHID, DeviceIds::kVendorId, kVOZ2), true, false, 3, nullptr);

    PlenaraDeviceManager own;
    own.controllerCreator(entry)(deviceClass);
    EXPECT_EQ(entryCalls, 1) << "without a creator of its own the manager leaves the entry's";

    PlenaraDeviceManager seamed([&](const SERVER::USBDeviceManager::SupportedDeviceClass&) {
        ++seamCalls;
        return nullptr;
    });
    seamed.controllerCreator(entry)(deviceClass);
    EXPECT_EQ(seamCalls, 1);
    EXPECT_EQ(entryCalls, 1);
}

} // namespace
} // namespace OV::QHL2::Testing
