// ovsim: plugs a simulated device of a catalog model into a running host's simulated device bus, feeds it
// scripted input reports and driver events, prints what the host writes to it, and unplugs it. Without --socket it
// plugs into the bus of the service that serves the model: the agent's (OVDeviceBus.Dawlink) for the agent's
// products, Devicehost's (OVDeviceBus) for the rest; into the other one when only the other service listens.
//
//   ovsim [--socket PATH] [--model NAME|0xPID] [--interface hid|class|fx2] [--serial TEXT] [--midi-port NAME]
//         [--feature HEX]... [--hex] [--screens FOLDER] [--exit-at-eof]
//
// What the host writes to the unit is told briefly by default: one decoded line per kind of write (the LED reports,
// each screen, the screens' settings, any other report, feature or I/O control), at most one a kind every 2 s, and
// nothing for a write that changed nothing ("LEDs 80: 12 of 48 changed, 20 lit", "screen 0: rows 0-63 updated (8
// reports)", "settings f8: 256x64, format 1, brightness 5, contrast 50"). --hex tells every write in full instead
// ("write report <hex>", "write feature <hex>", "write ioctl <code> <hex>", and a "display ..." line after each
// colour frame, below). Without --hex, --screens FOLDER keeps what the screens show as PNG pictures there,
// <serial>-screen-<n>.png, rewritten as they change; their paths are told once.
//
// --feature presets a feature report (id byte first, the bytes as one hexadecimal word: D0011112...) before the
// device is plugged, so the host reads it when it opens the device; it may be given several times.
//
// With --midi-port, the MIDI the host sends to the device's MIDI function is also offered on the MIDI bus (the
// ALSA sequencer, else the loopback bus) as port NAME of the bus "ovsim", one message a frame, for a monitor; what
// other programs send into that port is printed ("midi in <hex>", one message a line).
//
// Commands on standard input, one a line:
//   report <hex bytes>      send an input report (id byte first)
//   event <hex bytes>       queue a driver event (type byte first)
//   feature <hex bytes>     store a feature report the host can read
//   midi <1|2> <hex bytes>  (--interface class) the unit's MIDI function plays the bytes on its first or second
//                           port to the host: one driver event (type 6 or 7: cable 0, the count, the bytes), at most
//                           255 bytes
//   hold-writes             hold the host's next writes unanswered (until unplug or the end)
//   save-display <n> <file> write what colour screen n (0 or 1) shows now to the file as PNG; says
//                           "saved display <n> <file>", or "cannot save display <n> <file>"
//   sleep <ms>
//   jog <count> <rev/s 0> <rev/s 1> [<touch 0> <touch 1> [<status 0> <status 1>]]
//                           send <count> V4 AD3 jog-wheel reports (report 3) at 500 per second, both wheels turning
//                           at the speeds given (touch 0/1, motor status 0-255, default 3); the wheels' positions
//                           and the device clock carry on from one jog command to the next
//   button <n> <0|1>        (Brakka MK2, MK3, Plus and Quill MK3, the A, M and both generations of S keyboards)
//                           press (1) or release (0) button n: report 0x01 with every held button
//   knob <n> <steps>        (the same models but the Quill MK3) turn endless knob n (0-7) by steps thousandths of
//                           a turn, a report per 5
//   encoder <steps>         (the same models) turn the encoder by steps clicks, a report per click
//   pad <n> <level> [<ms>]  (the Brakkas) strike pad n (0-15) at level 1-4095, held ms (default 40): the MK2 as
//                           report-0x20 frames at 1500 per second, then 60 ms of rest; the MK3, Plus and Quill MK3
//                           as a report 0x02 with a hit-on entry at the level, then after ms one with its hit off
//   unplug                  unplug the device and end
// Each colour frame the host writes to the bulk display interface is decoded as the unit's screens put it together
// and told after its write line: "display <n> <left> <top> <right> <bottom> at <ms>", the rectangle in the screen's
// own pixels (right and bottom exclusive), ms the steady clock's time of its arrival in milliseconds; a frame that
// does not decode is told as "display frame broken".
//
// The device stays until "unplug", the end of input with --exit-at-eof, or the end of the process.

#include "OV/GP/CommandLine.h"
#include "OV/QHL2/AgentDevices.h"

#include "DisplayScreens.h"
#include "GrooveBoxReports.h"
#include "HostWriteLog.h"
#include "MidiOutPort.h"
#include "SimulatedModel.h"

#include "platform/devices/DeviceBackend.h"
#include "platform/devices/DeviceBusCreator.h"
#include "platform/devices/DriverControlCodes.h"
#include "platform/pipes/ListeningSocket.h"
#include "platform/pipes/PipeFolder.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

using namespace OV;

namespace {

std::mutex g_outputMutex;

void say(const std::string& line) {
    std::lock_guard lock(g_outputMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char cell[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += cell;
    }
    return text;
}

// An even number of hexadecimal digits, two a byte; at least one byte.
bool parseHexWord(const std::string& text, std::vector<uint8_t>& bytes) {
    if (text.empty() || text.size() % 2 != 0) {
        return false;
    }
    for (size_t i = 0; i < text.size(); i += 2) {
        const std::string cell = text.substr(i, 2);
        char* end = nullptr;
        const unsigned long value = std::strtoul(cell.c_str(), &end, 16);
        if (!std::isxdigit(static_cast<unsigned char>(cell[0])) || end != cell.c_str() + 2) {
            return false;
        }
        bytes.push_back(uint8_t(value));
    }
    return true;
}

bool parseHex(std::istringstream& in, std::vector<uint8_t>& bytes) {
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(word.c_str(), &end, 16);
        if (end == word.c_str() || *end != '\0' || value > 0xFF) {
            return false;
        }
        bytes.push_back(uint8_t(value));
    }
    return !bytes.empty();
}

// The most MIDI bytes one driver event carries: its count is one byte.
constexpr size_t kMaxMidiEventBytes = 255;

// A driver event of the MIDI function: the type of the port (6 the first, 7 the second), cable 0, the count and the
// bytes, as the host's MIDI device reads them.
std::vector<uint8_t> midiInEvent(unsigned port, const std::vector<uint8_t>& midi) {
    constexpr uint8_t kFirstPortEvent = 6;
    constexpr size_t kHeader = 3;
    std::vector<uint8_t> event(kHeader + midi.size());
    event[0] = uint8_t(kFirstPortEvent + port - 1);
    event[1] = 0;
    event[2] = uint8_t(midi.size());
    std::copy(midi.begin(), midi.end(), event.begin() + kHeader);
    return event;
}

const char* opName(Platform::SimulatedRequestOp op) {
    switch (op) {
    case Platform::SimulatedRequestOp::WriteReport:
        return "report";
    case Platform::SimulatedRequestOp::SetFeature:
        return "feature";
    default:
        return "ioctl";
    }
}

// The V4 AD3's report-3 stream: two wheels of 2880 counts, a device clock of 10-ns ticks, one report per 2 ms.
class JogStream {
public:
    static constexpr size_t kPayload = 63;
    static constexpr uint32_t kTicksPerReport = 200'000;

    struct Deck {
        double revPerSecond = 0;
        bool touched = false;
        uint8_t status = 3;
    };

    void play(Platform::SimulatedDevice& device, int count, const Deck (&decks)[2]) {
        auto next = std::chrono::steady_clock::now();
        for (int n = 0; n < count; ++n) {
            m_ticks += kTicksPerReport;
            std::vector<uint8_t> report(1 + kPayload, 0);
            report[0] = 3;
            for (size_t i = 0; i < 2; ++i) {
                m_position[i] += decks[i].revPerSecond * 2880.0 * 0.002;
                m_position[i] -= 2880.0 * std::floor(m_position[i] / 2880.0);
                const auto raw = uint16_t(uint32_t(m_position[i]) % 2880);
                uint8_t* block = report.data() + 1 + 28 * i;
                block[3] = decks[i].status;
                block[4] = decks[i].touched ? 1 : 0;
                for (int b = 0; b < 4; ++b) {
                    block[7 + b] = uint8_t(m_ticks >> (8 * b));
                }
                block[15] = uint8_t(raw);
                block[16] = uint8_t(raw >> 8);
            }
            device.sendInputReport(report);
            next += std::chrono::microseconds(2000);
            std::this_thread::sleep_until(next);
        }
    }

private:
    double m_position[2] = {0, 0};
    uint32_t m_ticks = 0;
};

bool parseJog(std::istringstream& in, int& count, JogStream::Deck (&decks)[2]) {
    if (!(in >> count >> decks[0].revPerSecond >> decks[1].revPerSecond) || count < 0 ||
        !std::isfinite(decks[0].revPerSecond) || !std::isfinite(decks[1].revPerSecond)) {
        return false;
    }
    int touch0 = 0, touch1 = 0, status0 = 3, status1 = 3;
    if (in >> touch0 >> touch1) {
        in >> status0 >> status1;
    }
    if (status0 < 0 || status0 > 255 || status1 < 0 || status1 > 255) {
        return false;
    }
    decks[0].touched = touch0 != 0;
    decks[1].touched = touch1 != 0;
    decks[0].status = uint8_t(status0);
    decks[1].status = uint8_t(status1);
    return true;
}

// The bus a unit plugs into unasked: the bus of the service that serves its product (the agent's products into the
// agent's, everything else into Devicehost's), or the other one when nobody listens on that one but somebody on
// the other (only one of the services runs).
std::string busOfProduct(uint16_t productId) {
    const auto socketOf = [](std::string_view bus) {
        return Platform::pipeSocketPath(Platform::findPipeFolder(bus), bus).value_or("");
    };
    const bool agent = QHL2::isAgentProduct(productId);
    const std::string own = socketOf(agent ? QHL2::kAgentDeviceBusPipeName : Platform::kDeviceBusPipeName);
    if (Platform::isSocketListening(own)) {
        return own;
    }
    const std::string other = socketOf(agent ? Platform::kDeviceBusPipeName : QHL2::kAgentDeviceBusPipeName);
    return Platform::isSocketListening(other) ? other : own;
}

void sayDisplayWrite(const std::optional<Tools::DisplayWrite>& write) {
    if (!write) {
        say("display frame broken");
        return;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    char line[96];
    const QHL2::Rect& drawn = write->rectangle;
    std::snprintf(line, sizeof line, "display %u %d %d %d %d at %.3f", write->screen, drawn.x0, drawn.y0, drawn.x1,
                  drawn.y1, ms);
    say(line);
}

constexpr OV::GP::ProgramUsage kUsage{
    "ovsim", "usage: ovsim [--socket PATH] [--model NAME|0xPID] [--interface hid|class|fx2] [--serial TEXT] "
             "[--midi-port NAME] [--feature HEX]... [--hex] [--screens FOLDER] [--exit-at-eof]\n"
             "  plugs a simulated unit into a host's simulated device bus and plays it with the commands on\n"
             "  standard input (report, event, feature, button, knob, encoder, pad, jog, sleep, unplug, ...);\n"
             "  tells what the host writes to it, briefly (--hex: every write in full)\n"};

} // namespace

int main(int argc, char** argv) {
    std::string socket;
    std::string model = "Brakka MK3";
    std::string interfaceName = "hid";
    std::string serial = "OVSIM0001";
    std::string midiPortName;
    std::string screensFolder;
    bool exitAtEof = false;
    bool fullHex = false;
    std::vector<std::vector<uint8_t>> features;
    if (OV::GP::asksForHelp(argc, argv)) {
        return kUsage.help();
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--feature" || arg == "--socket" || arg == "--model" || arg == "--interface" ||
                                arg == "--serial" || arg == "--midi-port" || arg == "--screens";
        const char* value = takesValue ? OV::GP::optionValue(argc, argv, i) : nullptr;
        if (takesValue && value == nullptr) {
            return kUsage.refuseMissingValue(arg);
        }
        if (arg == "--exit-at-eof") {
            exitAtEof = true;
        } else if (arg == "--hex") {
            fullHex = true;
        } else if (arg == "--feature") {
            std::vector<uint8_t> report;
            if (!parseHexWord(value, report)) {
                return kUsage.refuse("--feature takes the report as hexadecimal digits, id first");
            }
            features.push_back(std::move(report));
        } else if (takesValue) {
            (arg == "--socket"      ? socket
             : arg == "--model"     ? model
             : arg == "--interface" ? interfaceName
             : arg == "--serial"    ? serial
             : arg == "--screens"   ? screensFolder
                                    : midiPortName) = value;
        } else {
            return kUsage.refuseArgument(arg);
        }
    }
    const Tools::ModelInterface kind = interfaceName == "hid"     ? Tools::ModelInterface::HID
                                       : interfaceName == "class" ? Tools::ModelInterface::ClassDriver
                                       : interfaceName == "fx2"   ? Tools::ModelInterface::FX2
                                                                  : Tools::ModelInterface(-1);
    if (int(kind) < 0) {
        return kUsage.refuse("--interface is hid, class or fx2");
    }
    const auto description = Tools::describeModel(model, kind, serial);
    if (!description) {
        std::fprintf(stderr, "ovsim: the catalog has no model \"%s\" with a %s interface\n", model.c_str(),
                     interfaceName.c_str());
        return 2;
    }
    if (socket.empty()) {
        socket = busOfProduct(description->productId);
    }

    auto device = std::make_shared<Platform::SimulatedDevice>(*description);
    for (const auto& report : features) {
        device->setFeatureReport(report);
    }
    std::atomic<bool> holdWrites{false};
    device->setRequestHandler([&](const Platform::SimulatedRequest& request) {
        const bool write = request.op == Platform::SimulatedRequestOp::WriteReport ||
                           (request.op == Platform::SimulatedRequestOp::IoControl &&
                            request.code == Platform::DriverCode::kBulkDisplayData);
        if (write && holdWrites.load()) {
            say("held " + std::string(opName(request.op)) + " " + hex(request.input));
            return Platform::SimulatedDevice::Decision::hold();
        }
        return Platform::SimulatedDevice::Decision::passOn();
    });
    std::unique_ptr<Tools::MidiOutPort> midiOut;
    if (!midiPortName.empty()) {
        midiOut = std::make_unique<Tools::MidiOutPort>(midiPortName, [](const uint8_t* bytes, size_t length) {
            say("midi in " + hex(std::vector<uint8_t>(bytes, bytes + length)));
        });
        if (midiOut->error() != 0) {
            std::fprintf(stderr, "ovsim: cannot offer the MIDI port %s (error %d)\n", midiPortName.c_str(),
                         midiOut->error());
            return 1;
        }
    }
    Tools::DisplayScreens screens;
    // Told briefly unless --hex, with the screens' pictures in the --screens folder.
    Tools::HostWriteLog writeLog(say, {}, screens, screensFolder, serial);
    device->setWriteObserver([&midiOut, &screens, &writeLog, fullHex](const Platform::SimulatedHostWrite& write) {
        if (midiOut && write.op == Platform::SimulatedRequestOp::IoControl &&
            (write.code == Platform::DriverCode::kMidiOut || write.code == Platform::DriverCode::kMidiOutSecond)) {
            midiOut->sendPacket(write.bytes);
        }
        if (!fullHex) {
            writeLog.onWrite(write);
            return;
        }
        char code[16];
        std::snprintf(code, sizeof code, "%08x", write.code);
        say(std::string("write ") + opName(write.op) +
            (write.op == Platform::SimulatedRequestOp::IoControl ? std::string(" ") + code : std::string()) + " " +
            hex(write.bytes));
        if (write.op == Platform::SimulatedRequestOp::IoControl &&
            write.code == Platform::DriverCode::kBulkDisplayData) {
            sayDisplayWrite(screens.apply(write.bytes));
        }
    });

    Platform::DeviceBusCreator creator;
    creator.setDisconnectHandler([] { say("host gone"); });
    const Platform::PipeResult connected = creator.connect(socket, 2000);
    if (!connected.ok()) {
        std::fprintf(stderr, "ovsim: cannot connect to %s (error %d)\n", socket.c_str(), connected.error);
        return 1;
    }
    const auto status = creator.plug(1, device, 5000);
    if (!status || *status != 0) {
        std::fprintf(stderr, "ovsim: the host refused the device (status %d)\n", status ? int(*status) : -1);
        return 1;
    }
    say("plugged " + device->description().path);

    JogStream jog;
    const std::optional<Tools::ControlLayout> controls = Tools::controlLayoutOf(description->productId);
    Tools::GrooveBoxReports grooveBox(controls.value_or(Tools::kBrakkaMK2Controls));
    std::string line;
    while (creator.isConnected() && std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        std::vector<uint8_t> bytes;
        if (command == "report" && parseHex(in, bytes)) {
            device->sendInputReport(bytes);
        } else if (command == "event" && parseHex(in, bytes)) {
            device->queueEvent(bytes);
        } else if (command == "feature" && parseHex(in, bytes)) {
            device->setFeatureReport(bytes);
        } else if (command == "midi") {
            unsigned port = 0;
            if ((in >> port) && (port == 1 || port == 2) && parseHex(in, bytes) && bytes.size() <= kMaxMidiEventBytes) {
                device->queueEvent(midiInEvent(port, bytes));
            } else {
                say("bad midi command: " + line);
            }
        } else if (command == "jog") {
            int count = 0;
            JogStream::Deck decks[2];
            if (parseJog(in, count, decks)) {
                jog.play(*device, count, decks);
                say("jogged " + std::to_string(count));
            } else {
                say("bad jog command: " + line);
            }
        } else if (command == "button") {
            unsigned index = 0;
            int pressed = 0;
            if ((in >> index >> pressed) && grooveBox.setButton(index, pressed != 0)) {
                device->sendInputReport(grooveBox.controlReport());
            } else {
                say("bad button command: " + line);
            }
        } else if (command == "knob" || command == "encoder") {
            unsigned index = 0;
            int steps = 0;
            const bool knob = command == "knob";
            if ((!knob || in >> index) && (in >> steps) && (!knob || index < grooveBox.knobCount())) {
                for (const auto& report : knob ? grooveBox.turnKnob(index, steps) : grooveBox.turnEncoder(steps)) {
                    device->sendInputReport(report);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            } else {
                say("bad " + command + " command: " + line);
            }
        } else if (command == "pad") {
            unsigned pad = 0;
            unsigned level = 0;
            int holdMs = 40;
            if ((in >> pad >> level) && pad < Tools::GrooveBoxReports::kPads && level > 0) {
                in >> holdMs;
                holdMs = std::clamp(holdMs, 0, 10000);
                if (grooveBox.sendsPadList()) {
                    // A hit on with the level, then after the hold a hit off.
                    const auto reports = grooveBox.hitPad(pad, level);
                    device->sendInputReport(reports.front());
                    std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                    device->sendInputReport(reports.back());
                    say("struck pad " + std::to_string(pad));
                    continue;
                }
                const auto holdFrames = unsigned(holdMs * 1.5);
                // Two frames a report, at the device's own pace.
                auto next = std::chrono::steady_clock::now();
                for (const auto& report : grooveBox.strikePad(pad, level, holdFrames)) {
                    device->sendInputReport(report);
                    next += std::chrono::microseconds(1333);
                    std::this_thread::sleep_until(next);
                }
                say("struck pad " + std::to_string(pad));
            } else {
                say("bad pad command: " + line);
            }
        } else if (command == "save-display") {
            unsigned screen = 0;
            std::string file;
            if (in >> screen >> file) {
                say((screens.save(screen, file) ? "cannot save display " : "saved display ") + std::to_string(screen) +
                    " " + file);
            } else {
                say("bad save-display command: " + line);
            }
        } else if (command == "hold-writes") {
            holdWrites.store(true);
        } else if (command == "sleep") {
            int ms = 0;
            in >> ms;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        } else if (command == "unplug") {
            creator.unplug(1);
            say("unplugged");
            return 0;
        } else if (!command.empty()) {
            say("unknown command: " + line);
        }
    }
    if (!exitAtEof) {
        while (creator.isConnected()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return 0;
}
