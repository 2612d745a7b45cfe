// The MIDI device of each of the agent's controllers: the groove box MK3 and the first-generation keyboard their own
// MIDI interface, the Quill MK3 and the Plus a port of the product's name on the bus "Devicehost", which other
// programs find among the system's ports once the device opened, the other keyboards none.

#include "OV/Dawlink/AgentMidiDevices.h"

#include "OV/QHL2/SERVER/midi/BMIDIDevice.h"
#include "OV/QHL2/SERVER/midi/OSMIDIDevice.h"
#include "OV/TestSupport/IPCTestSupport.h"
#include "platform/midi/MidiLoopback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::QHL2::SERVER {
namespace {

std::vector<std::string> loopbackPorts() {
    std::vector<std::string> names;
    for (const auto& port : Platform::listLoopbackPorts())
        names.push_back(port.bus + "/" + port.port);
    return names;
}

TEST(AgentMidiDevices, EachControllerGetsItsKindOfDeviceAndTheVirtualPortsTheirProductsNames) {
    IPCTesting::PipeFolderScope pipes;
    Platform::LoopbackMidiBus bus;
    EXPECT_NE(dynamic_cast<OSMIDIDevice*>(makeAgentMidiDevice(AgentMidiController::BrakkaMK3).get()), nullptr);
    EXPECT_NE(dynamic_cast<OSMIDIDevice*>(makeAgentMidiDevice(AgentMidiController::PlenaraDirixMK1).get()), nullptr);
    for (const AgentMidiController none :
         {AgentMidiController::PlenaraDirixMK2, AgentMidiController::PlenaraDirixA, AgentMidiController::PlenaraDirixM})
        EXPECT_EQ(makeAgentMidiDevice(none), nullptr);

    auto quill = makeAgentMidiDevice(AgentMidiController::BrakkaQuillMK3, &bus);
    auto plus = makeAgentMidiDevice(AgentMidiController::BrakkaPlus, &bus);
    ASSERT_NE(dynamic_cast<BMIDIDevice*>(quill.get()), nullptr);
    ASSERT_NE(dynamic_cast<BMIDIDevice*>(plus.get()), nullptr);
    EXPECT_TRUE(loopbackPorts().empty()) << "no port before a device opens";
    quill->close();
    EXPECT_TRUE(loopbackPorts().empty()) << "closing a device that never opened does nothing";

    ASSERT_TRUE(quill->open({}));
    ASSERT_TRUE(plus->open({}));
    EXPECT_TRUE(quill->portName().empty());
    EXPECT_EQ(loopbackPorts(),
              (std::vector<std::string>{"Devicehost/Brakka Plus Virtual", "Devicehost/Brakka Quill MK3"}));
    quill->close();
    plus->close();
    EXPECT_TRUE(loopbackPorts().empty()) << "closing removes the ports";
}

} // namespace
} // namespace OV::QHL2::SERVER
