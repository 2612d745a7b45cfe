#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace OV::QHL2;

namespace {

using Bytes = std::vector<uint8_t>;

// The bytes that travel: requestSize bytes from the id on.
Bytes wireOf(const Message& message) {
    const uint8_t* begin = message.data() + Message::kHeaderSize;
    return Bytes(begin, begin + message.requestSize());
}

// Little-endian words followed by raw bytes.
Bytes words(std::initializer_list<uint32_t> values, const Bytes& tail = {}) {
    Bytes bytes;
    for (uint32_t value : values) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(uint8_t(value >> shift));
        }
    }
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

Bytes text(const std::string& characters) {
    return Bytes(characters.begin(), characters.end());
}

TEST(MessageTest, IdsAreLittleEndianWithTheVersionOnTop) {
    const Message query(Codes::ServiceVersion);
    EXPECT_EQ(query.id(), 0x03536756u);
    EXPECT_EQ(wireOf(query), (Bytes{0x56, 0x67, 0x53, 0x03}));

    struct Case {
        uint32_t code;
        uint32_t id;
    };
    for (const Case& c : {Case{Codes::AttachDevice, 0x03444900}, Case{Codes::Midi, 0x034D5300},
                          Case{Codes::DevicePresent, 0x03446724}, Case{Codes::DeviceAdded, 0x03444E2B},
                          Case{Codes::GetTraceWord, 0x0323673F}, Case{Codes::ValueChangedU, 0x03564E66}}) {
        EXPECT_EQ(Message(c.code).id(), c.id) << std::hex << c.code;
    }
    Message old(Codes::AttachDevice);
    old.setVersion(kOldProtocolVersion);
    EXPECT_EQ(old.id(), 0x02444900u);
    EXPECT_EQ(old.code(), Codes::AttachDevice);
}

TEST(MessageTest, FreshRecordHeaderAndBounds) {
    Message message(Codes::GetValueU);
    EXPECT_EQ(message.recordSize(), Message::kStringRecordSize);
    EXPECT_EQ(message.requestSize(), 4u);
    EXPECT_EQ(message.replyOffset(), 16u);
    EXPECT_EQ(message.replySize(), 0u);
    EXPECT_EQ(message.word(Message::kStringRecordSize - 2), 0u) << "a word past the record reads 0";
    EXPECT_EQ(message.word(size_t(-1)), 0u);
    EXPECT_EQ(message.textAt(10000, 50), "");

    message.setWord(600, 7); // writes grow the record
    EXPECT_EQ(message.recordSize(), 604u);
    EXPECT_EQ(message.word(600), 7u);

    message.setWord(16, 0x74727565);
    EXPECT_TRUE(message.isTrue());
    message.setTimestamp(-2);
    EXPECT_EQ(message.word(16), 0xFFFFFFFFu) << "high word first";
    EXPECT_EQ(message.word(20), 0xFFFFFFFEu);
    EXPECT_EQ(message.timestamp(), -2);
    message.setFloat(20, 0.5f);
    EXPECT_EQ(message.word(20), 0x3F000000u);
}

// Records of every size class (short ones held in the message, long ones in a block of their own, and the sizes at
// the border) keep their bytes through copies, moves and growth, and bytes that come into being are zero even where
// an earlier, longer record left others.
TEST(MessageTest, RecordsKeepTheirBytesThroughCopiesMovesAndGrowth) {
    const auto filled = [](size_t size, uint8_t seed) {
        Message message(Codes::EncoderEvents, size);
        for (size_t i = 0; i < size; ++i)
            message.setByte(i, uint8_t(seed + i));
        return message;
    };
    const auto bytesOf = [](const Message& message) {
        return Bytes(message.data(), message.data() + message.recordSize());
    };
    for (const size_t size : {size_t(16), size_t(36), size_t(63), size_t(64), size_t(65), size_t(540)}) {
        SCOPED_TRACE(size);
        const Message original = filled(size, 1);
        const Bytes expected = bytesOf(original);

        Message copy(original);
        EXPECT_EQ(bytesOf(copy), expected);
        copy.setByte(0, 0xEE);
        EXPECT_EQ(bytesOf(original), expected) << "a copy has bytes of its own";

        Message source(original);
        Message target(std::move(source));
        EXPECT_EQ(bytesOf(target), expected);
        EXPECT_EQ(source.recordSize(), 0u) << "a moved-from record is empty";

        // Assigned over a longer and over a shorter record, then grown over what the longer one held.
        for (const size_t other : {size_t(64), size_t(600), size_t(16)}) {
            SCOPED_TRACE(other);
            Message copied = filled(other, 0x80);
            copied = original;
            EXPECT_EQ(bytesOf(copied), expected);
            Message assigned = filled(other, 0x80);
            assigned = Message(original);
            EXPECT_EQ(bytesOf(assigned), expected);
            for (Message* grown : {&copied, &assigned}) {
                grown->ensureRecordSize(std::max(other, size) + 8);
                Bytes expectedGrown = expected;
                expectedGrown.resize(std::max(other, size) + 8, 0);
                EXPECT_EQ(bytesOf(*grown), expectedGrown);
            }
        }

        // Growing word by word past the end keeps the bytes and zeroes the gap.
        Message growing(original);
        growing.setWord(size, 0x04030201);
        growing.setWord(size + 100, 0x08070605);
        Bytes expectedGrown = expected;
        expectedGrown.insert(expectedGrown.end(), {1, 2, 3, 4});
        expectedGrown.resize(size + 100, 0);
        expectedGrown.insert(expectedGrown.end(), {5, 6, 7, 8});
        EXPECT_EQ(bytesOf(growing), expectedGrown);
    }
}

TEST(MessageTest, StringMessagesAreCountedAndCapped) {
    struct Case {
        size_t length;
        uint32_t count;
        uint32_t requestSize;
    };
    for (const Case& c :
         {Case{0, 1, 17}, Case{3, 4, 20}, Case{511, 512, 528}, Case{512, 512, 528}, Case{600, 512, 528}}) {
        std::string characters(c.length, 'x');
        for (size_t i = 0; i < c.length; ++i) {
            characters[i] = char('a' + i % 26);
        }
        Message message;
        message.setWord(16, 0xDEADBEEF);
        message.initWithString(Codes::ClientName, characters);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(message.word(24), c.count);
        EXPECT_EQ(message.requestSize(), c.requestSize);
        EXPECT_EQ(message.replyOffset(), 16u);
        EXPECT_EQ(message.replySize(), 0u);
        const Bytes expected =
            words({0x0349734E, 0, 0, c.count}, Bytes(characters.begin(), characters.begin() + (c.count - 1)));
        Bytes withNul = expected;
        withNul.push_back(0);
        EXPECT_EQ(wireOf(message), withNul);
        EXPECT_EQ(message.stringField(), characters.substr(0, c.count - 1));
    }
}

TEST(MessageTest, AttachRequestWithNameGoldenBytes) {
    Message request;
    request.initAttachRequest(Codes::AttachDevice, 0x1234, FourCC::EditorApplication, FourCC::MidiClient);
    EXPECT_EQ(request.recordSize(), Message::kAttachRecordSize);
    EXPECT_EQ(request.requestSize(), 20u);
    EXPECT_EQ(request.replyOffset(), 24u);
    EXPECT_EQ(request.replySize(), 1032u);
    EXPECT_EQ(wireOf(request), words({0x03444900, 0x1234, 0x4F764D4D, 0x4D696469, 0}));

    request.setName("Dev 1");
    EXPECT_EQ(request.requestSize(), 26u);
    EXPECT_EQ(wireOf(request), words({0x03444900, 0x1234, 0x4F764D4D, 0x4D696469, 6}, text(std::string("Dev 1\0", 6))));
    // On the wire: code's third character first, version last.
    const Bytes wire = wireOf(request);
    EXPECT_EQ((Bytes(wire.begin(), wire.begin() + 4)), (Bytes{0x00, 0x49, 0x44, 0x03}));
}

TEST(MessageTest, NamesInBothEncodings) {
    Message request;
    request.initAttachRequest(Codes::AttachDevice, 1, 2, 3);
    request.setNameUTF16("D\xC3\xA9"); // "Dé"
    EXPECT_EQ(request.version(), kOldProtocolVersion);
    EXPECT_EQ(request.requestSize(), 26u);
    EXPECT_EQ(wireOf(request), words({0x02444900, 1, 2, 3, 3}, Bytes{0x44, 0x00, 0xE9, 0x00, 0x00, 0x00}));
    EXPECT_EQ(request.textUTF16At(Message::kNameOffset, 3), "D\xC3\xA9");

    // Caps: 1024 with the NUL, in bytes and in units; the cut text ends in a NUL.
    const std::string longName(2000, 'n');
    request.initAttachRequest(Codes::AttachDevice, 1, 2, 3);
    request.setName(longName);
    EXPECT_EQ(request.word(28), 1024u);
    EXPECT_EQ(request.requestSize(), 1044u);
    EXPECT_EQ(request.byteAt(32 + 1022), 'n');
    EXPECT_EQ(request.byteAt(32 + 1023), 0);

    request.initAttachRequest(Codes::AttachDevice, 1, 2, 3);
    request.setNameUTF16(longName);
    EXPECT_EQ(request.word(28), 1024u);
    EXPECT_EQ(request.requestSize(), 20u + 2048u);
    EXPECT_EQ(request.word(32 + 2 * 1022), 0x0000006Eu) << "last character, then the NUL unit";
    EXPECT_EQ(request.recordSize(), Message::kAttachRecordSize);

    // An attach request built again on a used record clears the old name.
    request.initAttachRequest(Codes::SubscribeArrivals, 0xFFFF, 2, 3);
    EXPECT_EQ(request.word(28), 0u);
    EXPECT_EQ(request.byteAt(40), 0);
    EXPECT_EQ(request.version(), kProtocolVersion);
}

TEST(MessageTest, StringRewritesForOldServers) {
    Message name;
    name.initWithString(Codes::ClientName, "hi");
    name.setStringUTF16("hi");
    EXPECT_EQ(name.version(), kOldProtocolVersion);
    EXPECT_EQ(name.requestSize(), 22u);
    EXPECT_EQ(wireOf(name), words({0x0249734E, 0, 0, 3}, Bytes{'h', 0, 'i', 0, 0, 0}));
    EXPECT_EQ(name.stringFieldUTF16(), "hi");

    // 512 units of UTF-16 take 1024 bytes: the record grows rather than overflowing its 512 string bytes.
    name.setStringUTF16(std::string(700, 'u'));
    EXPECT_EQ(name.word(24), 512u);
    EXPECT_EQ(name.requestSize(), 16u + 1024u);
    EXPECT_GE(name.recordSize(), 28u + 1024u);

    Message reply;
    reply.initReplyString(Codes::ClientNameByIndex);
    reply.setReplyStringUTF8("xyz");
    EXPECT_EQ(reply.word(24), 4u);
    EXPECT_EQ(reply.textAt(28, 10), "xyz");
    EXPECT_EQ(reply.replyOffset(), 24u);
    EXPECT_EQ(reply.replySize(), 8u);
}

TEST(MessageTest, ReplyStringRequestClearsItsField) {
    Message message;
    message.setWord(24, 99);
    message.setWord(500, 0x41414141);
    message.initReplyString(Codes::DriverVersion);
    EXPECT_EQ(wireOf(message), words({0x03446744}));
    EXPECT_EQ(message.replyOffset(), 24u);
    EXPECT_EQ(message.replySize(), 516u);
    EXPECT_EQ(message.word(24), 0u);
    EXPECT_EQ(message.word(500), 0u);
}

TEST(MessageTest, MidiWordMessages) {
    const int64_t stamp = 0x0102030405060708;
    Message one;
    one.initShortMidi(stamp, 2, 0xAABBCCDD, 0x00643C90);
    EXPECT_EQ(one.requestSize(), 28u);
    EXPECT_EQ(one.replySize(), 0u);
    EXPECT_EQ(wireOf(one), words({0x034D5300, 0x01020304, 0x05060708, 2, 0xAABBCCDD, 1, 0x00643C90}));

    const std::vector<uint32_t> five = {0x90, 0x91, 0x92, 0x93, 0x94};
    const Message many = Message::newMidiWords(stamp, 1, 0, five);
    EXPECT_EQ(many.requestSize(), 44u);
    EXPECT_EQ(wireOf(many), words({0x034D5300, 0x01020304, 0x05060708, 1, 0, 5, 0x90, 0x91, 0x92, 0x93, 0x94}));

    const Message none = Message::newMidiWords(stamp, 1, 0, {});
    EXPECT_EQ(none.requestSize(), 24u);
    EXPECT_EQ(none.recordSize(), 40u) << "room for one word";
    EXPECT_EQ(none.word(32), 0u);
}

TEST(MessageTest, SystemExclusiveBlocks) {
    struct Case {
        const char* name;
        uint32_t manufacturer;
        Bytes data;
        Bytes expected; // the words from offset 32 (count, header, length, data)
    };
    const Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7};
    const Case cases[] = {
        {"three-byte id, 10 bytes", 0x0000201F, ten,
         Bytes{5, 0, 0, 0, 0xF0, 0x00, 0x20, 0x1F, 10, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xF7, 0, 0}},
        {"one-byte id, 4 bytes", 0x00410000, Bytes{1, 2, 3, 0xF7},
         Bytes{3, 0, 0, 0, 0xF0, 0x41, 0x00, 0x00, 4, 0, 0, 0, 1, 2, 3, 0xF7}},
        {"no data", 0x00410000, Bytes{}, Bytes{2, 0, 0, 0, 0xF0, 0x41, 0x00, 0x00, 0, 0, 0, 0}},
        {"id 0 is left out", 0, ten, Bytes{0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Message message = Message::newMidiBytes(7, 3, 9, SysExRecord{c.manufacturer, c.data});
        EXPECT_EQ(message.requestSize(), 24u + uint32_t(c.expected.size()) - 4u);
        const Bytes wire = wireOf(message);
        EXPECT_EQ(Bytes(wire.begin() + 20, wire.end()), c.expected);
        EXPECT_EQ(message.byteAt(24), 3);
        EXPECT_EQ(message.word(28), 9u);
    }
    EXPECT_EQ(Message::newMidiBytes(0, 0, 0, SysExRecord{0x0000201F, ten}).requestSize(), 44u);
}

TEST(MessageTest, SysExWriterResults) {
    const SysExRecord record{0x0000201F, {1, 2, 3}};
    {
        // Header and data into separate places, as the 'MS' builder does.
        SysExWriter writer(record);
        uint8_t header[4] = {};
        uint8_t data[8] = {};
        EXPECT_EQ(writer.write(header, sizeof header), SysExWriteResult::DestinationFull);
        EXPECT_EQ((Bytes(header, header + 4)), (Bytes{0xF0, 0x00, 0x20, 0x1F}));
        EXPECT_EQ(writer.write(data, sizeof data), SysExWriteResult::Done);
        EXPECT_EQ((Bytes(data, data + 4)), (Bytes{1, 2, 3, 0}));
    }
    struct Case {
        uint32_t id;
        size_t capacity;
        bool destination;
        SysExWriteResult result;
    };
    for (const Case& c :
         {Case{0x0000201F, 7, true, SysExWriteResult::Done},
          Case{0x0000201F, 6, true, SysExWriteResult::DestinationFull},
          Case{0x00410000, 5, true, SysExWriteResult::Done},
          Case{0x00410000, 0, true, SysExWriteResult::DestinationFull}, Case{0, 64, true, SysExWriteResult::Invalid},
          Case{0x0000201F, 64, false, SysExWriteResult::Invalid}}) {
        SysExRecord sysex{c.id, {1, 2, 3}};
        SysExWriter writer(sysex);
        uint8_t buffer[64] = {};
        EXPECT_EQ(writer.write(c.destination ? buffer : nullptr, c.capacity), c.result)
            << std::hex << c.id << " capacity " << c.capacity;
    }
}

TEST(MessageTest, DisplayDataGoldenBytes) {
    Message message = Message::newDisplayData(1, DisplayRect{3, 4, 100, 50}, 10);
    EXPECT_EQ(message.recordSize(), 42u);
    for (int i = 0; i < 10; ++i) {
        message.displayPixels()[i] = uint8_t(0xA0 + i);
    }
    EXPECT_EQ(message.requestSize(), 30u);
    EXPECT_EQ(message.replyOffset(), 16u);
    EXPECT_EQ(message.replySize(), 4u);
    EXPECT_EQ(wireOf(message), words({0x03647344, 1, 0x00030004, 0x00640032, 10},
                                     Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9}));
    message.setDataLength(6);
    EXPECT_EQ(message.word(28), 6u);
    EXPECT_EQ(message.requestSize(), 26u);
}

TEST(MessageTest, PingAnswerGoldenBytes) {
    Message ping(Codes::PingRequest);
    ping.setTimestamp(0x0000000112345678);
    ping.setRequestSize(12);
    const Message answer = Message::newPingAnswer(ping);
    EXPECT_EQ(answer.replyOffset(), 16u);
    EXPECT_EQ(answer.replySize(), 0u);
    EXPECT_EQ(wireOf(answer), words({0x03402300, 0x00000001, 0x12345678}));
}

TEST(MessageTest, AttachReplyReaders) {
    // status, then two counted names, as a server writes them at offset 24
    auto replyWith = [](uint32_t status, uint32_t firstCount) {
        Message reply;
        reply.initAttachRequest(Codes::AttachDevice, 0, 0, 0);
        reply.setWord(24, status);
        reply.setWord(28, firstCount);
        std::memcpy(reply.data() + 32, "ReqPipe", 8);
        reply.setWord(40, 9);
        std::memcpy(reply.data() + 44, "NotePipe", 9);
        return reply;
    };
    Message linked = replyWith(FourCC::True, 8);
    EXPECT_EQ(linked.replyStatus(), FourCC::True);
    EXPECT_EQ(linked.replySendPortName(), "ReqPipe");
    EXPECT_EQ(linked.replyReceivePortName(), "NotePipe");

    EXPECT_EQ(replyWith(0, 8).replySendPortName(), "<null>");
    EXPECT_EQ(replyWith(0, 8).replyReceivePortName(), "<null>");
    EXPECT_EQ(replyWith(ErrorCode::UnknownController, 8).replyStatus(), ErrorCode::UnknownController);

    // A count beyond the record reads no further than the record.
    Message broken = replyWith(FourCC::True, 0xFFFFFFF0);
    EXPECT_EQ(broken.replySendPortName(), "ReqPipe");
    EXPECT_LE(broken.replyReceivePortName().size(), Message::kMaxNameCount);
}

// Owners, serials and types are told apart by their value: two owners (or two types, two serials) with one value
// would make one client look like another. Codes of different kinds may share one (the instance client's serial
// and type).
TEST(ClientCodesTest, NoTwoCodesOfOneKindShareAValue) {
    using namespace ClientCode;
    const Named* shared = firstSharedValue({kClientCodes});
    EXPECT_EQ(shared, nullptr) << shared->name << " has the value of an earlier code of its kind";
    EXPECT_EQ(InstanceSerial, InstanceType);

    constexpr Named twins[] = {{"first", Kind::Owner, 1}, {"other kind", Kind::Type, 1}, {"second", Kind::Owner, 1}};
    ASSERT_NE(firstSharedValue({twins}), nullptr);
    EXPECT_STREQ(firstSharedValue({twins})->name, "second");
    constexpr Named more[] = {{"across lists", Kind::Type, 1}};
    EXPECT_STREQ(firstSharedValue({std::span<const Named>(twins).first(2), more})->name, "across lists");
}

} // namespace
