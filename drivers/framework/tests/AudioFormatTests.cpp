// Audio rings and the sample coders: ring limits, the byte order of each format, round trips of the vendor
// layouts, their silence, mixing with clipping, and the copies to and from a client's shared buffer.

#include "OV/Drivers/DebugPrint.h"
#include "OV/Drivers/Pool.h"
#include "OV/Drivers/USBAudioFormat.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace OV::Drivers {
namespace {

using Bytes = std::vector<uint8_t>;

// A request of packets of the given lengths over one buffer.
struct Request {
    explicit Request(std::vector<uint32_t> lengths) {
        uint32_t offset = 0;
        for (const uint32_t length : lengths) {
            packets.push_back({offset, length, 0});
            offset += length;
        }
        bytes.assign(offset, 0xEE);
    }
    IsoRequestData view() { return {bytes, packets, 7}; }

    Bytes bytes;
    std::vector<IsoPacket> packets;
};

int32_t sampleFor(uint32_t frame, uint32_t channel) {
    // Distinct 24-bit values with every byte set, negative ones too.
    const int32_t value = int32_t((frame * 0x10307 + channel * 0x1F0D3 + 0x123456) & 0xFFFFFF);
    return value >= 0x800000 ? value - 0x1000000 : value;
}

void fill(AudioBuffer& ring, uint32_t frames) {
    for (uint32_t f = 0; f < frames; ++f) {
        for (uint32_t c = 0; c < ring.channels(); ++c) {
            ring.channel(c)[ring.writePosition()] = sampleFor(f, c);
        }
        ring.advanceWrite(1);
    }
}

TEST(AudioRing, LimitsAndCapacity) {
    AudioBuffer ring;
    EXPECT_FALSE(ring.init(17, 100));
    EXPECT_FALSE(ring.init(2, 2));
    ASSERT_TRUE(ring.init(16, 3));
    EXPECT_EQ(ring.freeFrames(), 2u) << "a ring of 3 frames holds 2";
    ring.advanceWrite(2);
    EXPECT_TRUE(ring.isFull());
    EXPECT_TRUE(ring.init(0, 10));
    EXPECT_EQ(ring.channels(), 0u);

    ring.init(2, 10);
    ring.silence(4);
    EXPECT_EQ(ring.available(), 4u);
    ring.silenceNumWriteSamples(100);
    EXPECT_EQ(ring.available(), 9u) << "never more than the free frames";
    {
        ScopedPoolFailure failure(1);
        EXPECT_FALSE(ring.init(2, 20)) << "the second channel's buffer is refused";
    }
    EXPECT_EQ(ring.channels(), 0u);
}

TEST(AudioFormats, PcmByteOrder) {
    for (const auto& [sample, slot, packed] :
         {std::tuple{-1, Bytes{0x00, 0xFF, 0xFF, 0xFF}, Bytes{0xFF, 0xFF, 0xFF}},
          std::tuple{0x123456, Bytes{0x00, 0x56, 0x34, 0x12}, Bytes{0x56, 0x34, 0x12}}}) {
        AudioBuffer ring;
        ring.init(1, 8);
        ring.channel(0)[0] = sample;
        ring.channel(0)[1] = sample;
        ring.advanceWrite(2);
        Request four({4});
        auto view = four.view();
        ASSERT_TRUE(USBAudioFormat::encodePCM24(view, ring));
        EXPECT_EQ(four.bytes, slot);
        Request three({3});
        view = three.view();
        ASSERT_TRUE(USBAudioFormat::encodePCM24Packed(view, ring));
        EXPECT_EQ(three.bytes, packed);

        AudioBuffer back;
        back.init(1, 8);
        ASSERT_TRUE(USBAudioFormat::decodePCM24(four.view(), back));
        ASSERT_TRUE(USBAudioFormat::decodePCM24Packed(three.view(), back));
        EXPECT_EQ(back.channel(0)[0], sample);
        EXPECT_EQ(back.channel(0)[1], sample);
        EXPECT_EQ(back.available(), 2u);
    }
}

// Encodes frames of a filled ring into a request, then decodes the device's answer for them: the vendor layouts
// whose streams begin inside a frame are lined up by the bytes between the two starting points.
TEST(AudioFormats, VendorLayoutsRoundTrip) {
    for (const uint32_t format : {DeviceFormat::kVobex0, DeviceFormat::kVobex2, DeviceFormat::kVobex3}) {
        for (const uint32_t channels : {2u, 8u, 16u}) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << channels << " channels");
            const uint32_t frameBytes = channels * USBAudioFormat::bytesPerSample(format);
            const uint32_t frames = 12;
            AudioBuffer out;
            ASSERT_TRUE(out.init(channels, 64));
            fill(out, frames + 1);
            // Three packets of four frames each, the second with a partial frame at its end for layout 3.
            Request request({4 * frameBytes, 4 * frameBytes, 4 * frameBytes});
            auto view = request.view();
            ASSERT_TRUE(USBAudioFormat::encode(format, view, out));

            Bytes answer = request.bytes;
            uint32_t skip = 0; // whole frames at the start that the answer carries only in part
            const uint32_t c = channels / 2;
            if (format == DeviceFormat::kVobex0) {
                answer.insert(answer.begin(), 2 * c, 0); // the decoder starts at row 2, the encoder at row 4
                skip = 1;
            } else if (format == DeviceFormat::kVobex2) {
                answer.insert(answer.begin(), 2 * c, 0); // row 3 against row 5
                // The device's markers: 2k + 1 in the even half, 2k in the odd half.
                for (size_t at = 0; at < answer.size(); ++at) {
                    const size_t inFrame = (at + 3 * c) % (8 * c);
                    const size_t row = inFrame / c;
                    if (row == 3 || row == 7) {
                        answer[at] = uint8_t(2 * (inFrame % c) + (row == 3 ? 1 : 0));
                    }
                }
                skip = 1;
            }
            Request device({uint32_t(answer.size())});
            device.bytes = answer;
            AudioBuffer in;
            ASSERT_TRUE(in.init(channels, 64));
            ASSERT_TRUE(USBAudioFormat::decode(format, device.view(), in));
            ASSERT_GE(in.available(), frames - 1);
            for (uint32_t f = skip; f < frames - 1; ++f) {
                for (uint32_t ch = 0; ch < channels; ++ch) {
                    ASSERT_EQ(in.channel(ch)[f], sampleFor(f, ch)) << "frame " << f << " channel " << ch;
                }
            }
        }
    }
}

TEST(AudioFormats, FullRingAndEmptyRingAndMarkers) {
    ScopedDebugCapture capture;
    AudioBuffer ring;
    ring.init(2, 4);
    ring.advanceWrite(3);
    Request request({8 * 2});
    EXPECT_FALSE(USBAudioFormat::decodeVobex3(request.view(), ring));
    EXPECT_TRUE(capture.contains("USBAudioFormat::decodeVobex3: sample buffer overrun! (frame 7)"));
    EXPECT_EQ(ring.writePosition(), 3u) << "nothing taken";

    // One free frame: every frame of the request is written.
    ring.init(2, 4);
    ring.advanceWrite(2);
    Request frames({3 * 8});
    for (uint32_t f = 0; f < 3; ++f) {
        for (uint8_t ch = 0; ch < 2; ++ch) {
            frames.bytes[f * 8 + ch * 4 + 3] = ch;
        }
    }
    EXPECT_TRUE(USBAudioFormat::decodeVobex3(frames.view(), ring));
    EXPECT_EQ(ring.writePosition(), 1u);

    frames.bytes[4 + 3] = 0; // the second sample's marker says channel 0
    ring.init(2, 16);
    EXPECT_FALSE(USBAudioFormat::decodeVobex3(frames.view(), ring));

    AudioBuffer empty;
    empty.init(2, 4);
    Request out({8});
    auto view = out.view();
    EXPECT_FALSE(USBAudioFormat::encodePCM24(view, empty));
    EXPECT_TRUE(capture.contains("USBAudioFormat::encodePCM24: output buffer underrun! (frame 7)"));
    Request none({0, 0});
    view = none.view();
    EXPECT_TRUE(USBAudioFormat::encodePCM24(view, empty)) << "a request without data";

    // A packet with an error status is skipped.
    Request skipped({8, 8});
    for (uint8_t ch = 0; ch < 2; ++ch) {
        skipped.bytes[8 + ch * 4 + 3] = ch;
    }
    skipped.packets[0].status = 0xC0000A00;
    ring.init(2, 16);
    EXPECT_TRUE(USBAudioFormat::decodeVobex3(skipped.view(), ring));
    EXPECT_EQ(ring.available(), 1u);
}

TEST(AudioFormats, SilenceOfTheVendorLayouts) {
    Request a({20, 0});
    auto view = a.view();
    USBAudioFormat::silence(DeviceFormat::kVobex2, view, 4); // c = 2
    EXPECT_EQ(a.bytes, (Bytes{0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
    Request b({12});
    view = b.view();
    USBAudioFormat::silence(DeviceFormat::kVobex3, view, 2);
    EXPECT_EQ(b.bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));
    Request z({6});
    view = z.view();
    USBAudioFormat::silence(DeviceFormat::kPCM24Packed, view, 2);
    EXPECT_EQ(z.bytes, Bytes(6, 0));
}

TEST(AudioRing, MixClipsAfterTheLastClient) {
    AudioBuffer mix;
    mix.init(1, 16);
    std::vector<std::unique_ptr<AudioBuffer>> clients;
    const auto client = [&](int32_t value) {
        auto ring = std::make_unique<AudioBuffer>();
        ring->init(1, 16);
        ring->channel(0)[0] = value;
        ring->advanceWrite(1);
        clients.push_back(std::move(ring));
        return clients.back().get();
    };
    AudioBuffer* first = client(0x600000);
    AudioBuffer* second = client(0x300000);
    AudioBuffer::mix(mix, *first, 1, 0, 2);
    AudioBuffer::mix(mix, *second, 1, 1, 2);
    EXPECT_EQ(mix.channel(0)[mix.readPosition()], 0x7FFFFF);
    EXPECT_EQ(mix.available(), 1u);
    EXPECT_EQ(first->available(), 0u);

    mix.advanceRead(1);
    AudioBuffer::mix(mix, *client(0x600000), 1, 0, 3);
    AudioBuffer::mix(mix, *client(0x300000), 1, 1, 3);
    AudioBuffer::mix(mix, *client(-0x200000), 1, 2, 3);
    EXPECT_EQ(mix.channel(0)[mix.readPosition()], 0x700000) << "clipped only after the third";

    ScopedDebugCapture capture;
    AudioBuffer starved;
    starved.init(1, 16);
    const uint32_t before = mix.writePosition();
    AudioBuffer::mix(mix, starved, 2, 0, 1);
    EXPECT_TRUE(capture.contains("AudioBuffer::mix: output buffer underrun! (needed: 2, available: 0)"));
    EXPECT_EQ(mix.writePosition(), (before + 2) % 16) << "the last client still advances the mix";
    AudioBuffer::mix(mix, starved, 16, 0, 1);
    EXPECT_TRUE(capture.contains("AudioBuffer::mix: mix buffer too small! (capacity: 15, needed: 16)"));
}

TEST(AudioRing, CopiesToAndFromTheSharedBufferFollowTheMasks) {
    const uint32_t bufferSize = 4;
    std::vector<uint8_t> memory(SharedAudioBuffer::totalSize(bufferSize, 2, 2));
    SharedAudioBuffer shared(memory, bufferSize, 2, 2);
    shared.writeHeader(SharedAudioBuffer::kOutputMaskOffset, 0b01);
    shared.writeHeader(SharedAudioBuffer::kInputMaskOffset, 0b10);
    for (uint32_t f = 0; f < bufferSize; ++f) {
        const_cast<int32_t*>(shared.outputBlock(5, 0))[f] = int32_t(100 + f);
        const_cast<int32_t*>(shared.outputBlock(5, 1))[f] = int32_t(200 + f);
    }
    AudioBuffer ring;
    ring.init(2, 6);
    ring.advanceWrite(3);
    ring.advanceRead(3);
    ring.copyFromOutput(shared, 5, true); // period 5 is period 1, and the copy wraps the ring
    EXPECT_EQ(ring.available(), 4u);
    EXPECT_EQ(ring.channel(0)[3], 100);
    EXPECT_EQ(ring.channel(0)[0], 103);
    EXPECT_EQ(ring.channel(1)[4], 0) << "masked out";

    uint32_t fill = 1;
    ring.copyToInput(shared, 2, fill, true);
    EXPECT_EQ(fill, 4u);
    EXPECT_EQ(ring.available(), 1u);
    EXPECT_EQ(shared.inputBlock(2, 0)[1], 0) << "input channel 0 is masked out";

    ScopedDebugCapture capture;
    ring.copyFromOutput(shared, 0, true); // the four free frames
    EXPECT_FALSE(capture.contains("overrun"));
    ring.copyFromOutput(shared, 0, true);
    EXPECT_TRUE(capture.contains("AudioBuffer::copyFromOutput: output buffer overrun! (capacity: 6, available: 0, "
                                 "needed: 4)"));
    EXPECT_EQ(ring.available(), 5u);
    AudioBuffer small;
    small.init(2, 4);
    small.copyFromOutput(shared, 0, true);
    EXPECT_TRUE(capture.contains("AudioBuffer::copyFromOutput: output buffer too large! (capacity: 3, needed: 4)"));
}

} // namespace
} // namespace OV::Drivers
