// The parser against the tokenizer of Debian's python3-mido, on generated streams. That tokenizer does not follow
// running status and treats a real-time byte between messages as the end of any message in progress, so the
// streams give every message its status byte and put real-time bytes only between messages or inside
// system-exclusive data; unfinished messages cut by the next status byte are mixed in.

#include "midi/MIDIParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace OV::QHL2;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Reads one stream of hex bytes per line and prints the messages of each stream on one line: each message's bytes
// in hex, messages separated by commas.
constexpr const char* kTokenizerScript = R"(
import sys
from mido.tokenizer import Tokenizer
for line in sys.stdin:
    t = Tokenizer(bytes.fromhex(line.strip()))
    print(','.join(bytes(m).hex() for m in t))
)";

bool haveMido() {
    const std::string command = std::string(kPython) + " -c 'import mido' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

class StreamGenerator {
public:
    explicit StreamGenerator(uint32_t seed) : m_random(seed) {}

    std::vector<uint8_t> stream(size_t messages) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < messages; ++i) {
            switch (m_random() % 8) {
            case 0:
                out.push_back(uint8_t(0xF8 + pick({0, 2, 3, 4, 6, 7}))); // real time between messages
                break;
            case 1:
                sysEx(out);
                break;
            case 2:
                systemCommon(out);
                break;
            case 3: { // a channel message cut short by the next message's status byte
                const uint8_t status = uint8_t(0x80 + (m_random() % 7) * 0x10 + m_random() % 16);
                out.push_back(status);
                if (status < 0xC0 || status >= 0xE0) {
                    out.push_back(data());
                }
                channel(out);
                break;
            }
            default:
                channel(out);
                break;
            }
        }
        return out;
    }

private:
    uint8_t data() { return uint8_t(m_random() % 0x80); }
    uint32_t pick(std::initializer_list<uint32_t> values) { return values.begin()[m_random() % values.size()]; }

    void channel(std::vector<uint8_t>& out) {
        const uint8_t status = uint8_t(0x80 + (m_random() % 7) * 0x10 + m_random() % 16);
        out.push_back(status);
        out.push_back(data());
        if (status < 0xC0 || status >= 0xE0) {
            out.push_back(data());
        }
    }
    void systemCommon(std::vector<uint8_t>& out) {
        const uint8_t status = uint8_t(pick({0xF1, 0xF2, 0xF3, 0xF6}));
        out.push_back(status);
        const int length = status == 0xF2 ? 2 : status == 0xF6 ? 0 : 1;
        for (int i = 0; i < length; ++i) {
            out.push_back(data());
        }
    }
    void sysEx(std::vector<uint8_t>& out) {
        out.push_back(0xF0);
        if (m_random() % 2 == 0) {
            out.push_back(uint8_t(1 + m_random() % 0x7F));
        } else {
            out.push_back(0x00);
            out.push_back(data());
            out.push_back(data());
        }
        const size_t length = m_random() % 40;
        for (size_t i = 0; i < length; ++i) {
            if (m_random() % 16 == 0) {
                out.push_back(0xF8); // a clock tick inside the data
            }
            out.push_back(data());
        }
        out.push_back(0xF7);
    }

    std::mt19937 m_random;
};

// The messages our parser finds, in the tokenizer's form: the bytes of each message as they stood in the stream.
std::string parseAsTokens(const std::vector<uint8_t>& stream) {
    std::vector<std::string> tokens;
    MIDIParser parser;
    parser.setCallbacks(
        [&](const MIDI::Event& e) {
            const uint8_t s = e.status();
            const size_t length = s >= 0xF8 || s == 0xF6                              ? 1
                                  : (s >= 0xC0 && s < 0xE0) || s == 0xF1 || s == 0xF3 ? 2
                                                                                      : 3;
            tokens.push_back(toHex(std::vector<uint8_t>(e.bytes.begin(), e.bytes.begin() + length)));
        },
        [&](const MIDI::SysEx& sysEx) {
            std::vector<uint8_t> bytes = {0xF0};
            const uint32_t id = sysEx.manufacturerId;
            if ((id >> 16) != 0) {
                bytes.push_back(uint8_t(id >> 16));
            } else {
                bytes.insert(bytes.end(), {0x00, uint8_t(id >> 8), uint8_t(id)});
            }
            bytes.insert(bytes.end(), sysEx.data.begin(), sysEx.data.end());
            bytes.push_back(0xF7);
            tokens.push_back(toHex(bytes));
        });
    // Real-time bytes inside a system-exclusive message come out before it: the tokenizer says the same.
    parser.parse(stream.data(), stream.size(), true);
    std::string line;
    for (size_t i = 0; i < tokens.size(); ++i) {
        line += (i == 0 ? "" : ",") + tokens[i];
    }
    return line;
}

TEST(MIDIParserDifferentialTest, GeneratedStreamsGiveTheMessagesMidoFinds) {
    if (!haveMido()) {
        GTEST_SKIP() << "python3 with mido is not installed (Debian package python3-mido)";
    }
    const std::string folder = ::testing::TempDir();
    const std::string input = folder + "/midi-streams-" + std::to_string(::getpid()) + ".txt";
    const std::string script = folder + "/midi-tokenizer-" + std::to_string(::getpid()) + ".py";
    std::ofstream(script) << kTokenizerScript;

    StreamGenerator generator(4711);
    std::vector<std::vector<uint8_t>> streams;
    {
        std::ofstream out(input);
        for (int i = 0; i < 300; ++i) {
            streams.push_back(generator.stream(1 + i % 60));
            out << toHex(streams.back()) << "\n";
        }
    }
    const std::string command = std::string(kPython) + " " + script + " < " + input;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> lines;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    EXPECT_EQ(::pclose(pipe), 0);
    std::remove(input.c_str());
    std::remove(script.c_str());

    ASSERT_EQ(lines.size(), streams.size());
    for (size_t i = 0; i < streams.size(); ++i) {
        ASSERT_EQ(parseAsTokens(streams[i]), lines[i]) << "stream " << i << ": " << toHex(streams[i]);
    }
}

} // namespace
