/*
 * Runs a RemoteDetector against a recording DetectionHost and checks which ports it picks and what
 * becomes of the single device it keeps. A test fills the host's port list, calls detect(), then
 * reads the host's devices or the transcript. The fixture owns the host and two counted views of
 * one detector, and its destructor checks that all host references came back. Tests that detect
 * repeatedly rely on the host keeping its devices between runs.
 */
#include "dawremote/PortDetection.h"

#include "remotehost/DetectionHost.h"

#include <gtest/gtest.h>

namespace OV::DawRemote {
namespace {

using namespace Steinberg;
using RemoteHost::DetectionHost;
using RemoteHost::Transcript;

constexpr const char* kName = "Test Keyboard Series";
// The id text is exactly sixteen characters, which is why the last word is cut short.
constexpr TUID kSurfaceClass = makeTUID("test.surfaceclas");

// Passed by address in kValues, so the detector gets the names by calling it. "Test DAW - 1"
// stands first here, which lets a test tell this order from the host's port order.
std::vector<std::string> candidates() {
    return {"Test DAW - 1", "Test DAW - 2"};
}

const DetectionValues kValues{kName, kSurfaceClass, &candidates};

// A detector of the test values over a recording host.
class DetectionTest : public ::testing::Test {
protected:
    DetectionTest() {
        // adopt takes over the one reference the new object starts with, and the query on the next
        // line adds a second, so the fixture holds two.
        m_detector = KitPtr<IPluginBase>::adopt(newKitObject<RemoteDetector>(kValues));
        m_detect = queryKitInterface<IDetector>(m_detector.get());
    }
    ~DetectionTest() override {
        // Both views must go before the count is read, because the members would otherwise be
        // released only after this body has ended.
        m_detect.reset();
        m_detector.reset();
        EXPECT_EQ(m_host.outstandingReferences(), 0) << "every reference the host handed out comes back";
    }

    // One full cycle on the same detector. The answer is kept before terminate() so that the
    // detector is shut down whatever detection said, and the next call can initialize it again.
    tresult detect() {
        EXPECT_EQ(m_detector->initialize(m_host.hostObject()), kResultOk);
        const tresult result = m_detect->detect();
        m_detector->terminate();
        return result;
    }
    // The bound ports of the one device, as "name in" / "name out".
    std::vector<std::string> boundPorts() const {
        std::vector<std::string> ports;
        const auto devices = m_host.devices();
        // With no device or several the list stays empty, so a wrong device count shows up as a
        // failed comparison instead of a bad index.
        if (devices.size() == 1) {
            for (const auto* port : devices[0]->ports()) {
                ports.push_back(port->name() + (port->input() ? " in" : " out"));
            }
        }
        return ports;
    }
    // Adds the input before the output. Tests that index m_host.ports() depend on this order:
    // after one call, index 0 is the input and index 1 the output.
    void addPair(const std::string& name) {
        m_host.addPort(name, true);
        m_host.addPort(name, false);
    }

    // Declaration order matters: the host is built with the transcript, and both detector views
    // are destroyed before the host they worked with.
    Transcript m_transcript;
    DetectionHost m_host{m_transcript, [](const TUID& cid) { return cid == kSurfaceClass ? kName : "?"; }};
    KitPtr<IPluginBase> m_detector;
    KitPtr<IDetector> m_detect;
};

// Both pairs are complete, so only the order decides. The host lists "Test DAW - 2" first while
// candidates() names "Test DAW - 1" first, and the host's order wins.
TEST_F(DetectionTest, ThePairTheHostListsFirstIsBoundWhateverItsNumber) {
    m_host.addPort("Test DAW - 2", false);
    m_host.addPort("Test DAW - 1", true);
    m_host.addPort("Test DAW - 1", false);
    m_host.addPort("Test DAW - 2", true);
    EXPECT_EQ(detect(), kResultOk);
    // An assertion, not an expectation: the next line indexes the list and must not run when it is
    // empty.
    ASSERT_EQ(m_host.devices().size(), 1u);
    EXPECT_EQ(m_host.devices()[0]->name(), kName);
    // The input goes first, whatever order the host lists the two directions in.
    EXPECT_EQ(boundPorts(), (std::vector<std::string>{"Test DAW - 2 in", "Test DAW - 2 out"}));
}

// "Test DAW - 1" has one port of the wrong type and one of the wrong class, so neither may count
// towards a pair. That leaves "Test DAW - 2" as the only complete one, although it is listed
// later.
TEST_F(DetectionTest, OnlyMidiPortsOfTheSystemClassCount) {
    m_host.addPort("Test DAW - 1", true, "audio", "system");
    m_host.addPort("Test DAW - 1", false, "midi", "virtual");
    m_host.addPort("Other", true);
    m_host.addPort("Test DAW - 2", true);
    m_host.addPort("Test DAW - 2", false);
    m_host.addPort("test daw - 1", true); // names compare exactly
    EXPECT_EQ(detect(), kResultOk);
    EXPECT_EQ(boundPorts(), (std::vector<std::string>{"Test DAW - 2 in", "Test DAW - 2 out"}));
}

TEST_F(DetectionTest, ALaterPortOfTheChosenNameAndDirectionReplacesTheEarlierOne) {
    addPair("Test DAW - 1");
    m_host.addPort("Test DAW - 1", true);
    EXPECT_EQ(detect(), kResultOk);
    ASSERT_EQ(m_host.devices().size(), 1u);
    const auto ports = m_host.ports();
    // addPair made ports 0 (in) and 1 (out), and the extra input is port 2. The device gets 2 and
    // 1, and the replaced port 0 is not bound beside them.
    EXPECT_EQ(m_host.devices()[0]->inputPort(), ports[2]);
    EXPECT_EQ(m_host.devices()[0]->outputPort(), ports[1]);
    EXPECT_EQ(m_host.devices()[0]->ports().size(), 2u);
}

TEST_F(DetectionTest, PortsThatVanishRemoveTheDeviceAndReturningPortsCreateAnotherWithoutSecondAdds) {
    addPair("Test DAW - 1");
    EXPECT_EQ(detect(), kResultOk);
    ASSERT_EQ(m_host.devices().size(), 1u);

    // Marks the end of the first run's lines, so the loop below looks only at what the second
    // detection wrote.
    const size_t before = m_transcript.size();
    EXPECT_EQ(detect(), kResultOk); // the device has both ports: no second add, no new device
    EXPECT_EQ(m_host.devices().size(), 1u);
    for (const std::string& line : m_transcript.linesFrom(before)) {
        EXPECT_EQ(line.find("addPort"), std::string::npos) << line;
        EXPECT_EQ(line.find("createDevice"), std::string::npos) << line;
    }

    m_host.removePorts("Test DAW - 1", false); // one direction left: the device goes
    EXPECT_EQ(detect(), kResultOk);
    EXPECT_TRUE(m_host.devices().empty());
    EXPECT_EQ(detect(), kResultOk); // nothing to remove twice
    EXPECT_TRUE(m_host.devices().empty());

    m_host.addPort("Test DAW - 1", false);
    EXPECT_EQ(detect(), kResultOk);
    ASSERT_EQ(m_host.devices().size(), 1u);
    EXPECT_EQ(boundPorts(), (std::vector<std::string>{"Test DAW - 1 in", "Test DAW - 1 out"}));
    // The first device is gone by now, so its successor is numbered 1 as well.
    EXPECT_EQ(m_host.devices()[0]->number(), 1);
}

TEST_F(DetectionTest, SixteenBitNamesAreComparedWhenTheWidthQueryAnswersZero) {
    addPair("Test DAW - 2");
    m_host.setNameWidth(DetectionHost::NameWidth::Wide);
    EXPECT_EQ(detect(), kResultOk);
    EXPECT_EQ(boundPorts(), (std::vector<std::string>{"Test DAW - 2 in", "Test DAW - 2 out"}));

    m_host.setNameWidth(DetectionHost::NameWidth::Narrow);
    // The device survives only if the 8-bit names match too. A failed comparison would find no
    // pair, and the device would be removed as in the test of vanished ports.
    EXPECT_EQ(detect(), kResultOk);
    EXPECT_EQ(m_host.devices().size(), 1u);
}

TEST_F(DetectionTest, MissingHostInterfacesAnswer8000FFFFAndChangeNoDevice) {
    addPair("Test DAW - 1");
    EXPECT_EQ(detect(), kResultOk);
    ASSERT_EQ(m_host.devices().size(), 1u);
    m_host.removePorts("Test DAW - 1"); // a detection that ran would remove the device

    // Each interface is withheld alone and given back before the next, so each failure has one
    // cause.
    m_host.setWithoutPortList(true);
    EXPECT_EQ(detect(), kHostInterfaceMissing);
    m_host.setWithoutPortList(false);
    m_host.setWithoutRegistry(true);
    EXPECT_EQ(detect(), kHostInterfaceMissing);
    m_host.setWithoutRegistry(false);
    EXPECT_EQ(m_host.devices().size(), 1u);

    // Without a context the detector's initialize answers 1 and detection finds nothing to work with.
    m_host.setWithoutContext(true);
    // Called directly because the detect() helper expects initialize to succeed.
    EXPECT_EQ(m_detector->initialize(m_host.hostObject()), kResultFalse);
    EXPECT_EQ(m_detect->detect(), kHostInterfaceMissing);
    EXPECT_EQ(m_host.devices().size(), 1u);
    // The two free functions refuse a null context by themselves, without relying on the detector
    // to check first.
    EXPECT_EQ(findDawPorts(nullptr, candidates()).status, kHostInterfaceMissing);
    EXPECT_EQ(registerDetectedDevice(nullptr, PortPair{}, kName, kSurfaceClass), kHostInterfaceMissing);
}

// A device that cannot take ports is no failure: detection still answers kResultOk and the device
// stays.
TEST_F(DetectionTest, ADeviceWithoutAPortsInterfaceIsCreatedWithoutPorts) {
    addPair("Test DAW - 1");
    m_host.setWithoutDevicePorts(true);
    EXPECT_EQ(detect(), kResultOk);
    ASSERT_EQ(m_host.devices().size(), 1u);
    EXPECT_TRUE(m_host.devices()[0]->ports().empty());
}

TEST_F(DetectionTest, TheCategoryIsTheSameBeforeAndAfterInitialize) {
    const char* texts[3] = {};
    ASSERT_EQ(m_detect->getCategory(&texts[0], &texts[1], &texts[2]), kResultOk);
    // Copied into strings because the second call writes new pointers into texts.
    const std::vector<std::string> before(texts, texts + 3);
    EXPECT_EQ(before, (std::vector<std::string>{"Remote Devices", kName, "Plug and Play"}));
    ASSERT_EQ(m_detector->initialize(m_host.hostObject()), kResultOk);
    ASSERT_EQ(m_detect->getCategory(&texts[0], &texts[1], &texts[2]), kResultOk);
    EXPECT_EQ(std::vector<std::string>(texts, texts + 3), before);
    m_detector->terminate();
}

TEST_F(DetectionTest, TheDetectorHasTwoViewsOfOneCount) {
    void* view = nullptr;
    EXPECT_EQ(m_detector->queryInterface(InterfaceIds::kRoot, &view), kResultOk);
    EXPECT_EQ(view, static_cast<void*>(m_detector.get()));
    // Gives back the reference the successful query added; otherwise the counts below would be one
    // too high.
    static_cast<IPluginBase*>(view)->release();
    // view still holds the earlier pointer here, so the null check after it proves that a failed
    // query clears the output.
    EXPECT_EQ(m_detector->queryInterface(InterfaceIds::kHWRemote, &view), kNoInterface);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(m_detect->addRef(), 3u); // the test's two views and this one
    // Releasing through the other view lowers the same count from 3 to 2, which leaves exactly the
    // two references the fixture will drop.
    EXPECT_EQ(m_detector->release(), 2u);
}

} // namespace
} // namespace OV::DawRemote
