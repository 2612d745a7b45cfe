/*
 * Builds simulated USB keyboards whose descriptors and control answers stand in for hardware.
 * keyboardConfiguration assembles the configuration descriptor for a layout, and the
 * makeSimulatedKeyboard overloads pass that, or one given by the caller, to makeKeyboard. That
 * adds the device descriptor and strings and hooks up a DfuResponder, which answers control
 * requests from its own small state and block store.
 */
#include "OV/Drivers/SimulatedKeyboard.h"

#include "OV/DeviceIds.h"

#include <mutex>

namespace OV::Drivers {

using Platform::SimulatedUsbDevice;
using Platform::UsbSetupPacket;
using Platform::UsbStatus;

namespace {

// Byte by byte: GCC 12 at -O3 takes vector::insert of a short list for an overflow.
void append(std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> values) {
    for (const uint8_t value : values) {
        bytes.push_back(value);
    }
}

// Nine bytes in the USB interface descriptor layout: length, type 4, number, alternate setting 0,
// endpoint count and class triple; the last 0 means no name string. The endpoint count has to
// match the addEndpoint calls that follow.
void addInterface(std::vector<uint8_t>& bytes, uint8_t number, uint8_t endpoints, uint8_t interfaceClass,
                  uint8_t subClass, uint8_t protocol) {
    append(bytes, {9, 4, number, 0, endpoints, interfaceClass, subClass, protocol, 0});
}

// The packet size goes in low byte first: 512 becomes 0x00, 0x02. Attributes 2 means bulk and 3
// means interrupt.
void addEndpoint(std::vector<uint8_t>& bytes, uint8_t address, uint8_t attributes, uint16_t maximumPacket) {
    append(bytes, {7, 5, address, attributes, uint8_t(maximumPacket), uint8_t(maximumPacket >> 8), 0});
}

void addDfuFunctional(std::vector<uint8_t>& bytes, uint8_t attributes) {
    append(bytes, {9, 0x21, attributes, 0xE8, 0x03, 0x00, 0x02, 0x10, 0x01}); // 1000 ms, 512 bytes
}

// The DFU 1.1 state machine of the simulated device, enough for a host to read status and state, download and
// upload blocks.
class DfuResponder {
public:
    std::optional<SimulatedUsbDevice::ControlAnswer> answer(const UsbSetupPacket& setup,
                                                            std::span<const uint8_t> hostData) {
        std::lock_guard lock(m_mutex);
        if (setup.requestType == 0xC0 && setup.request == 0xDD) {
            return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success, {1}};
        }
        // Bits 5 and 6 hold the request type, and 0x20 is class: 0x21 and 0xA1 pass. The request
        // above is a vendor one (0xC0 & 0x60 is 0x40), so it has to be tested before this filter.
        if ((setup.requestType & 0x60) != 0x20) {
            return std::nullopt;
        }
        switch (setup.request) {
        case 1: // DNLOAD
            // setup.value is the block number, and sending a number again replaces its block. An
            // empty download moves the state to 7, where it stays until another download,
            // CLRSTATUS or ABORT, as GETSTATUS reports the state without advancing it.
            m_blocks[setup.value].assign(hostData.begin(), hostData.end());
            m_state = hostData.empty() ? 7 : 5; // manifest or download idle
            return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success, {}};
        case 2: { // UPLOAD
            // A block that was never downloaded reads back as empty, still with success.
            const auto found = m_blocks.find(setup.value);
            return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success,
                                                     found == m_blocks.end() ? std::vector<uint8_t>{} : found->second};
        }
        case 3: // GETSTATUS: status OK, poll time 0, state, no string
            return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success, {0, 0, 0, 0, m_state, 0}};
        case 4: // CLRSTATUS
        case 6: // ABORT
            m_state = 2;
            return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success, {}};
        case 5: // GETSTATE
            return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success, {m_state}};
        case 0:    // DETACH
        case 0xF0: // the vendor requests
        case 0xF1:
        case 0xF2:
        case 0xF3:
            return SimulatedUsbDevice::ControlAnswer{UsbStatus::Success, {}};
        default:
            return std::nullopt;
        }
    }

private:
    // Held for the whole of answer, so a reply is copied out before another request can change the
    // state or the blocks.
    std::mutex m_mutex;
    uint8_t m_state = 2; // dfuIDLE
    std::map<uint16_t, std::vector<uint8_t>> m_blocks;
};

} // namespace

std::vector<uint8_t> keyboardConfiguration(KeyboardLayout layout) {
    // Total length and interface count start as 0 and are patched at the end. The rest is
    // configuration value 1, no name string, bus powered, and 50 units of 2 mA, so 100 mA.
    std::vector<uint8_t> bytes = {9, 2, 0, 0, 0, 1, 0, 0x80, 50};
    uint8_t interfaces = 0;
    switch (layout) {
    case KeyboardLayout::Keyboard:
        addInterface(bytes, 0, 0, 1, 1, 0); // audio control
        addInterface(bytes, 1, 2, 1, 3, 0); // MIDI streaming
        addEndpoint(bytes, 0x81, 2, 64);
        addEndpoint(bytes, 0x01, 2, 64);
        addInterface(bytes, 2, 0, 0xFE, 1, 1); // run-time DFU
        addDfuFunctional(bytes, 0x0B);
        interfaces = 3;
        break;
    // Puts a vendor interface between audio control and MIDI, so that MIDI is number 2.
    // findMidiByPosition passes over interface 1 here, because its one endpoint is interrupt 0x82
    // and not bulk 0x81.
    case KeyboardLayout::MidiSecond:
        addInterface(bytes, 0, 0, 1, 1, 0);    // audio control
        addInterface(bytes, 1, 1, 0xFF, 0, 0); // vendor: interrupt IN 0x82
        addEndpoint(bytes, 0x82, 3, 8);
        addInterface(bytes, 2, 2, 1, 3, 0); // MIDI streaming
        addEndpoint(bytes, 0x81, 2, 64);
        addEndpoint(bytes, 0x01, 2, 64);
        addInterface(bytes, 3, 0, 0xFE, 1, 1); // run-time DFU
        addDfuFunctional(bytes, 0x0B);
        interfaces = 4;
        break;
    case KeyboardLayout::DisplayOnly:
        addInterface(bytes, 0, 1, 0xFF, 0xBD, 0);
        addEndpoint(bytes, 0x02, 2, 512);
        interfaces = 1;
        break;
    case KeyboardLayout::DfuMode:
        addInterface(bytes, 0, 0, 0xFE, 1, 2);
        addDfuFunctional(bytes, 0x03);
        interfaces = 1;
        break;
    }
    // The Keyboard layout comes to 9 + 9 + 9 + 7 + 7 + 9 + 9 = 59 bytes, stored low byte first as
    // 0x3B, 0x00.
    bytes[2] = uint8_t(bytes.size());
    bytes[3] = uint8_t(bytes.size() >> 8);
    bytes[4] = interfaces;
    return bytes;
}

namespace {

std::shared_ptr<SimulatedUsbDevice> makeKeyboard(const DriverBuild& build, std::vector<uint8_t> configuration,
                                                 std::string serial, uint16_t product) {
    // 0 asks for the build's first product id, and stays 0 when the build lists none.
    if (product == 0) {
        product = build.products.empty() ? 0 : build.products.front();
    }
    Platform::SimulatedUsbDescription description;
    // 1, 2 and 3 are the indexes of the strings set below. An empty serial gives index 0, which in
    // USB means no string.
    description.deviceDescriptor =
        Platform::makeUsbDeviceDescriptor(DeviceIds::kVendorId, product, 0x0100, 1, 2, serial.empty() ? 0 : 3);
    description.configurationDescriptor = std::move(configuration);
    description.strings[1] = u"Plenara";
    description.strings[2] = build.displaySupport ? u"Plenara Dirix MK2" : u"Plenara Dirix";
    description.strings[3] = std::u16string(serial.begin(), serial.end());
    auto device = std::make_shared<SimulatedUsbDevice>(std::move(description));
    auto responder = std::make_shared<DfuResponder>();
    // The handler's copy of the shared pointer keeps the responder alive after this function
    // returns. A device gets a responder of its own, so downloaded blocks are not shared between
    // devices.
    device->setControlHandler([responder](const UsbSetupPacket& setup, std::span<const uint8_t> hostData) {
        return responder->answer(setup, hostData);
    });
    return device;
}

} // namespace

std::shared_ptr<SimulatedUsbDevice> makeSimulatedKeyboard(const DriverBuild& build, KeyboardLayout layout,
                                                          std::string serial, uint16_t product) {
    return makeKeyboard(build, keyboardConfiguration(layout), std::move(serial), product);
}

std::shared_ptr<SimulatedUsbDevice> makeSimulatedKeyboard(const DriverBuild& build, std::vector<uint8_t> configuration,
                                                          std::string serial) {
    return makeKeyboard(build, std::move(configuration), std::move(serial), 0);
}

} // namespace OV::Drivers
