// What a simulated screen received, decoded by an outside program (ffmpeg, reading raw frames and writing PNG),
// compared with the source picture reduced to the bits its format keeps.

#include "OV/TestSupport/Devices/DisplayTestSupport.h"

#include "devices/BulkDisplayImplementation.h"

#include "OV/GP/MemoryStorage.h"
#include "OV/GP/Stream.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace OV::QHL2::Testing {
namespace {

using Platform::SimulatedEventFormat;
using Platform::SimulatedRequestOp;

// The bit counts say how much of each channel survives the format; the comparison ignores the bits
// below them.
struct PeerCase {
    const char* name;
    uint8_t format;
    const char* peerFormat; // ffmpeg's name of the layout
    int redBits, greenBits, blueBits;
    bool alpha; // the format carries alpha
};

// gtest finds this by its name and argument types and prints the case name with it, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const PeerCase& c, std::ostream* os) {
    *os << c.name;
}

bool haveFFmpeg() {
    // The shell's exit status answers the question: command -v returns 0 when ffmpeg is on the
    // PATH.
    return std::system("command -v ffmpeg >/dev/null 2>&1") == 0;
}

// A scratch folder that goes away with the test.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("OV_TEST_TMP");
        // An empty OV_TEST_TMP counts as not set. The c_str() points into a temporary path that
        // lives until the end of this statement, long enough for the outer path to copy the text.
        // The process id keeps parallel test processes apart, but two of these objects alive in
        // one process would share a folder, and the first to go would delete it.
        m_path = std::filesystem::path(base && *base ? base : std::filesystem::temp_directory_path().c_str()) /
                 ("screen-peer-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Lets ffmpeg turn the raw frame into an RGBA PNG and loads that.
bool decodeWithFFmpeg(const std::vector<uint8_t>& raw, const char* peerFormat, int width, int height,
                      UIA::Picture& decoded) {
    ScratchFolder folder;
    const auto rawPath = folder.path() / "frame.raw";
    const auto pngPath = folder.path() / "frame.png";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ffmpeg opens the file.
    std::ofstream(rawPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(raw.data()), std::streamsize(raw.size()));
    // Raw video has no header, so layout and size must be given ahead of the input. With -nostdin
    // ffmpeg leaves the terminal of the test run alone, and the quotes let the folder name contain
    // spaces.
    const std::string command = "ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt " + std::string(peerFormat) +
                                " -s " + std::to_string(width) + "x" + std::to_string(height) + " -i '" +
                                rawPath.string() + "' -frames:v 1 -pix_fmt rgba '" + pngPath.string() + "'";
    if (std::system(command.c_str()) != 0)
        return false;
    std::ifstream in(pngPath, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GP::MemoryStorage storage;
    GP::Stream stream(&storage);
    // The storage is opened on the bytes of png, which stays alive until the load has returned.
    storage.open(png.data(), png.size());
    return decoded.loadPNG(stream, false);
}

// The channel's top bits, as far as both sides keep them.
bool sameTopBits(uint32_t a, uint32_t b, int shift, int bits) {
    // 5 bits give the mask 0xF8, 6 give 0xFC and 8 give 0xFF. With 5 bits 0xAF and 0xAD count as
    // equal, as both reduce to 0xA8; the low bits depend on how the decoder widens the channel.
    const uint32_t mask = (0xFFu << (8 - bits)) & 0xFF;
    return ((a >> shift) & mask) == ((b >> shift) & mask);
}

void expectDecodedMatches(const UIA::Picture& source, const UIA::Picture& decoded, const PeerCase& c) {
    ASSERT_EQ(decoded.width(), source.width());
    ASSERT_EQ(decoded.height(), source.height());
    int mismatches = 0;
    // Stops at the fifth wrong pixel, so a broken format does not fill the log with one failure
    // for every pixel.
    for (int32_t i = 0; i < source.width() * source.height() && mismatches < 5; ++i) {
        const uint32_t s = source.pixels()[i];
        const uint32_t d = decoded.pixels()[i];
        // Pixels are 0xAARRGGBB. Alpha has to match exactly where the format carries it, and has
        // to decode as 0xFF where it does not.
        const bool same = sameTopBits(s, d, 16, c.redBits) && sameTopBits(s, d, 8, c.greenBits) &&
                          sameTopBits(s, d, 0, c.blueBits) && (c.alpha ? (s >> 24) == (d >> 24) : (d >> 24) == 0xFF);
        if (!same) {
            ++mismatches;
            ADD_FAILURE() << std::hex << "pixel " << std::dec << i << std::hex << ": source " << s << " decoded " << d;
        }
    }
}

class ColourPeerTest : public ScreenFixture, public ::testing::WithParamInterface<PeerCase> {};

TEST_P(ColourPeerTest, BulkFrameDecodesToTheSourcePicture) {
    if (!haveFFmpeg())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/packages.txt lists it)";
    const PeerCase& c = GetParam();
    constexpr int32_t kWidth = 48, kHeight = 20;
    SimulatedDeviceDescription bulk =
        driverDevice(SimulatedEventFormat::ClassDriver, "SCREEN1", DeviceIds::kBulkDisplayProductId);
    bulk.interfaceClass = std::string(DeviceIds::kOvbdInterfaceGuid);
    // The bulk interface must be on the bus before initialize() looks for it, otherwise
    // isBulkOpen() is false.
    auto bulkDevice = plug(bulk);
    openScreens(DeviceIds::kBulkDisplayProductId, kWidth, kHeight, c.format, 1);
    BulkDisplayImplementation screens(m_owner, kWidth, kHeight, c.format, 1);
    screens.initialize();
    ASSERT_TRUE(screens.isBulkOpen());

    auto source = noisyPicture(kWidth, kHeight, 11);
    // The comparison wants opaque pixels for these formats whatever the source held, so the random
    // alpha is removed first.
    if (!c.alpha) {
        for (int32_t i = 0; i < kWidth * kHeight; ++i)
            source->pixels()[i] |= 0xFF000000;
    }
    ASSERT_TRUE(screens.sendPicture(0, *source, 0, nullptr));
    const auto frames = writesOf(*bulkDevice, SimulatedRequestOp::IoControl, DriverCode::kBulkDisplayData);
    ASSERT_EQ(frames.size(), 1u);
    uint32_t bytesPerPixel = 0, perByte = 1;
    uint8_t hasAlpha = 0;
    ASSERT_TRUE(HIDDisplayImplementation::pixelFormatInfo(c.format, bytesPerPixel, perByte, hasAlpha));
    const std::size_t pixelBytes = std::size_t(kWidth) * kHeight * bytesPerPixel;
    // A frame is 16 header bytes, the pixels and at least 4 bytes after them. A 4-byte format has
    // 48 * 20 * 4 = 3840 pixel bytes, so the frame needs 3860 or more. The check also keeps the
    // copy below inside the vector.
    ASSERT_GE(frames[0].size(), 16 + pixelBytes + 4);
    const std::vector<uint8_t> raw(frames[0].begin() + 16, frames[0].begin() + 16 + std::ptrdiff_t(pixelBytes));

    UIA::Picture decoded;
    ASSERT_TRUE(decodeWithFFmpeg(raw, c.peerFormat, kWidth, kHeight, decoded));
    expectDecodedMatches(*source, decoded, c);
}

// Codes 16 and 18 share the layout argb: with 18 the source's alpha must come back, with 16 every
// pixel must come out opaque. The other 8-bit layouts pair up in the same way, such as 17 with 19.
INSTANTIATE_TEST_SUITE_P(
    PlainFormats, ColourPeerTest,
    ::testing::Values(PeerCase{"Code16", 16, "argb", 8, 8, 8, false}, PeerCase{"Code17", 17, "rgba", 8, 8, 8, false},
                      PeerCase{"Code18", 18, "argb", 8, 8, 8, true}, PeerCase{"Code19", 19, "rgba", 8, 8, 8, true},
                      PeerCase{"Code20", 20, "abgr", 8, 8, 8, false}, PeerCase{"Code21", 21, "bgra", 8, 8, 8, false},
                      PeerCase{"Code22", 22, "abgr", 8, 8, 8, true}, PeerCase{"Code23", 23, "bgra", 8, 8, 8, true},
                      PeerCase{"Code24", 24, "rgb555be", 5, 5, 5, false},
                      PeerCase{"Code28", 28, "bgr555be", 5, 5, 5, false},
                      PeerCase{"Code32", 32, "rgb565be", 5, 6, 5, false},
                      PeerCase{"Code33", 33, "bgr565be", 5, 6, 5, false}),
    [](const ::testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.name); });

// The 1-bit row screens through HID reports: the reports' rows put back together make a monowhite frame.
TEST_F(ScreenFixture, RowScreenReportsDecodeToTheSourcePicture) {
    if (!haveFFmpeg())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/packages.txt lists it)";
    constexpr int32_t kWidth = 256, kHeight = 64;
    auto device = openScreens(DeviceIds::Product::kBrakkaMK3, kWidth, kHeight, 1, 1);
    HIDDisplayImplementation screens(m_owner, kWidth, kHeight, 1, 1);
    screens.initialize();
    auto source = noisyPicture(kWidth, kHeight, 5);
    ASSERT_TRUE(screens.sendPicture(0, *source, 0, nullptr));

    // 32 bytes a row and 64 rows make 2048 bytes. The fill 0xEE leaves a mixed bit pattern
    // wherever no report covers the picture, which then shows as wrong pixels.
    std::vector<uint8_t> raw(std::size_t(kWidth / 8) * kHeight, 0xEE);
    for (const auto& report : outputReports(*device)) {
        const uint32_t x = le16(report, ScreenOutputReport::kXOffset), y = le16(report, ScreenOutputReport::kYOffset);
        const uint32_t width = le16(report, ScreenOutputReport::kWidthOffset);
        const uint32_t rows = le16(report, ScreenOutputReport::kRowsOffset);
        // x and width count bytes, not pixels, while y counts rows. With y = 8 and x = 0, row 1 of
        // a report goes to (8 + 1) * 32 = 288.
        for (uint32_t row = 0; row < rows; ++row)
            std::copy_n(report.begin() + std::ptrdiff_t(ScreenOutputReport::kPixelsOffset + row * width), width,
                        raw.begin() + std::ptrdiff_t((y + row) * (kWidth / 8) + x));
    }
    UIA::Picture decoded;
    ASSERT_TRUE(decodeWithFFmpeg(raw, "monow", kWidth, kHeight, decoded));
    ASSERT_EQ(decoded.width(), kWidth);
    int mismatches = 0;
    for (int32_t i = 0; i < kWidth * kHeight && mismatches < 5; ++i) {
        // The source is random colour, yet blue alone decides: 0x7F is dark and 0x80 is light,
        // whatever red and green hold. In ffmpeg's monow a set bit is black, so a dark pixel must
        // arrive as a 1.
        const bool dark = (source->pixels()[i] & 0x80) == 0; // the top bit of blue
        const uint32_t expected = dark ? 0xFF000000 : 0xFFFFFFFF;
        if (decoded.pixels()[i] != expected) {
            ++mismatches;
            ADD_FAILURE() << "pixel " << i << std::hex << ": source " << source->pixels()[i] << " decoded "
                          << decoded.pixels()[i];
        }
    }
}

} // namespace
} // namespace OV::QHL2::Testing
