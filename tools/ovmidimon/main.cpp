// ovmidimon: the MIDI monitor of the loopback MIDI bus.
//
//   ovmidimon --list                      the ports: bus, port and socket path, one a line
//   ovmidimon [--count N] [--seconds S] [PORT]
//                                         prints each message the port sends: seconds since the start and the
//                                         bytes in hex; the first port when none is named; stops after N messages
//                                         or S seconds when asked
//   ovmidimon --send PORT HEX...          sends one message (hex bytes) into the port's input direction
//
// Exit status: 0, 1 for a port that is not there or cannot be reached, 2 for a bad command line.

#include "OV/GP/CommandLine.h"
#include "platform/midi/MidiLoopback.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

using namespace OV::Platform;

namespace {

constexpr OV::GP::ProgramUsage kUsage{
    "ovmidimon", "usage: ovmidimon --list | [--count N] [--seconds S] [PORT] | --send PORT HEX...\n"};

// An empty name matches the first port listed, so false for an empty name means the list has no
// ports. When two ports share a name, the one listed first wins. `found` is written only on
// success.
bool findPort(const std::string& name, LoopbackPortName& found) {
    for (const LoopbackPortName& port : listLoopbackPorts()) {
        if (name.empty() || port.port == name) {
            found = port;
            return true;
        }
    }
    return false;
}

// Appends one byte for each word and stops at the first bad one, leaving the bytes before it in
// the vector, so the result is usable only when this returns true. For example, "90 3C 7F" gives
// three bytes, while "1F0" is 496 and refused as larger than 0xFF.
bool parseHex(const std::vector<std::string>& words, std::vector<uint8_t>& bytes) {
    for (const std::string& word : words) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(word.c_str(), &end, 16);
        // strtoul turns an empty word into 0 with `end` on the terminator, which would pass as
        // byte 00, hence the separate test. The check on `*end` refuses trailing characters, as in
        // "3G".
        if (word.empty() || *end != '\0' || value > 0xFF) {
            return false;
        }
        bytes.push_back(uint8_t(value));
    }
    return true;
}

int list() {
    for (const LoopbackPortName& port : listLoopbackPorts()) {
        std::printf("%s\t%s\t%s\n", port.bus.c_str(), port.port.c_str(), port.path.c_str());
    }
    return 0;
}

// A negative count or seconds means no such limit; with both negative, the loop ends only when a
// read fails for a reason other than a timeout.
int monitor(const std::string& name, long count, double seconds) {
    LoopbackPortName port;
    if (!findPort(name, port)) {
        // "at all" is printed only when no name was given and no port exists.
        std::fprintf(stderr, "ovmidimon: no MIDI port %s\n", name.empty() ? "at all" : ("'" + name + "'").c_str());
        return 1;
    }
    LoopbackMidiReader reader;
    if (const OV::GP::Status opened = reader.open(port.path); !opened) {
        // Names the port that was found, since `name` may be empty here.
        std::fprintf(stderr, "ovmidimon: cannot reach '%s': %s\n", port.port.c_str(),
                     opened.error().code().message().c_str());
        return 1;
    }
    std::printf("# %s: %s\n", port.bus.c_str(), port.port.c_str());
    std::fflush(stdout);
    // Both the deadline and the printed times count from here, after the port is open. The steady
    // clock keeps them unaffected by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    // Only messages advance `received`, so timeouts don't use up the count. A count of 0 ends
    // before the first read.
    for (long received = 0; count < 0 || received < count;) {
        int waitMs = -1;
        if (seconds >= 0) {
            const double left =
                seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (left <= 0) {
                break;
            }
            // The cast drops the fraction, so 1 ms is added: 0.0004 s left gives a wait of 1 ms,
            // not 0, and the loop doesn't spin through the last fraction of a millisecond.
            waitMs = int(left * 1000) + 1;
        }
        auto read = reader.read(waitMs);
        if (!read) {
            if (read.error() == std::errc::timed_out) {
                continue; // the time is checked above
            }
            break; // the port went away
        }
        const std::vector<uint8_t>& message = *read;
        ++received;
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%10.6f", at);
        for (const uint8_t byte : message) {
            std::printf(" %02X", byte);
        }
        std::printf("\n");
        // Flushed after each message, because stdout into a pipe or file is block-buffered and
        // would hold the lines back.
        std::fflush(stdout);
    }
    return 0;
}

int send(const std::string& name, const std::vector<std::string>& words) {
    std::vector<uint8_t> bytes;
    // The bytes are checked before the port is looked up, so bad hex is a command line error even
    // when the port doesn't exist either.
    if (!parseHex(words, bytes) || bytes.empty()) {
        return kUsage.refuse("--send takes the message as hex bytes");
    }
    LoopbackPortName port;
    if (!findPort(name, port)) {
        std::fprintf(stderr, "ovmidimon: no MIDI port '%s'\n", name.c_str());
        return 1;
    }
    LoopbackMidiReader writer;
    if (const OV::GP::Status opened = writer.open(port.path); !opened) {
        std::fprintf(stderr, "ovmidimon: cannot reach '%s': %s\n", port.port.c_str(),
                     opened.error().code().message().c_str());
        return 1;
    }
    return writer.write(bytes.data(), bytes.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv)) {
        return kUsage.help();
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    // --list and --send are recognised only as the first argument; the loop below has no case for
    // them.
    if (!args.empty() && args[0] == "--list") {
        return args.size() == 1 ? list() : kUsage.refuseArgument(args[1]);
    }
    if (!args.empty() && args[0] == "--send") {
        // Three arguments are the least: --send itself, the port and one byte.
        if (args.size() < 3 || OV::GP::isOption(args[1])) {
            return kUsage.refuse("--send needs a PORT and the message's hex bytes");
        }
        return send(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    // -1 stands for "no limit". The loop refuses negative values, so it can't be confused with a
    // number from the command line.
    long count = -1;
    double seconds = -1;
    std::string name;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--count" || args[i] == "--seconds") {
            if (i + 1 >= args.size()) {
                return kUsage.refuseMissingValue(args[i]);
            }
            char* end = nullptr;
            const double value = std::strtod(args[i + 1].c_str(), &end);
            // `end` still at the start means that no number was read, as for "abc" or an empty
            // value; text left after the number, as in "5x", is refused too. Both options are read
            // as doubles, and the count then loses its fraction: 2.5 becomes 2.
            if (end == args[i + 1].c_str() || *end != '\0' || value < 0) {
                return kUsage.refuse(args[i] + " takes a number, 0 or more");
            }
            (args[i] == "--count" ? count = long(value) : seconds = value);
            // Steps over the value, which would otherwise be taken as the port's name on the next
            // turn.
            ++i;
        } else if (name.empty() && !OV::GP::isOption(args[i])) {
            // Options may stand before or after the port, but a second port name falls through to
            // the refusal.
            name = args[i];
        } else {
            return kUsage.refuseArgument(args[i]);
        }
    }
    return monitor(name, count, seconds);
}
