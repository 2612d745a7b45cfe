/*
 * Checks how HIDDisplayImplementation turns pictures, frame data and screen settings into HID
 * reports, by reading back what a simulated device received. A test opens a device, builds the
 * implementation on an owner that links the two, calls initialize() and then sends. Output reports
 * carry a 9-byte header (id, then x, y, width and rows as low-byte-first words), the pixels and
 * filler; settings travel as feature reports. The device's list of writes grows over a whole test,
 * so later checks count from where the earlier ones stopped.
 */
#include "OV/TestSupport/Devices/DisplayTestSupport.h"

#include "devices/HIDDisplayImplementation.h"

namespace OV::QHL2::Testing {
namespace {

using OV::UIA::Picture;
using Platform::SimulatedRequestOp;

TEST(PixelFormatInfo, AnswersTheFormatTable) {
    // For a code the table lacks, the byte count comes back as 0 and the pixels per byte as 1,
    // while alpha is not touched: the 7 in those rows is the value the loop below puts in
    // beforehand.
    struct Case {
        uint32_t code;
        bool known;
        uint32_t bytes, perByte;
        uint8_t alpha;
    };
    // 0x60 + 0x100 is 352, whose low byte is 96, a known format. It must be unknown, so the code
    // may not be cut to a byte before the lookup. Formats 0 and 1 hold eight pixels in a byte; the
    // other known ones take 2 or 4 bytes for one pixel.
    const Case cases[] = {
        {0, true, 1, 8, 0},
        {1, true, 1, 8, 0},
        {16, true, 4, 1, 0},
        {18, true, 4, 1, 1},
        {19, true, 4, 1, 1},
        {20, true, 4, 1, 0},
        {23, true, 4, 1, 1},
        {24, true, 2, 1, 0},
        {26, true, 2, 1, 1},
        {27, true, 2, 1, 1},
        {30, true, 2, 1, 1},
        {31, true, 2, 1, 1},
        {32, true, 2, 1, 0},
        {33, true, 2, 1, 0},
        {80, true, 4, 1, 0},
        {96, true, 2, 1, 0},
        {97, true, 2, 1, 0},
        {0x41, false, 0, 1, 7},
        {0x60 + 0x100, false, 0, 1, 7},
        {2, false, 0, 1, 7},
        {34, false, 0, 1, 7},
        {81, false, 0, 1, 7},
    };
    for (const Case& c : cases) {
        // Both start at 99, which no row expects, so a call that fails to set them is caught even
        // for unknown codes.
        uint32_t bytes = 99, perByte = 99;
        uint8_t alpha = 7;
        EXPECT_EQ(HIDDisplayImplementation::pixelFormatInfo(c.code, bytes, perByte, alpha), c.known) << c.code;
        EXPECT_EQ(bytes, c.bytes) << c.code;
        EXPECT_EQ(perByte, c.perByte) << c.code;
        EXPECT_EQ(alpha, c.alpha) << c.code << (c.known ? "" : ": has alpha is left as it was");
    }
}

// Picture writes split into strips and row groups: the headers in order, the pixel bytes of each report, the
// report's length (chunk + 9) and the 0xCD filler after the pixels.
struct SplitCase {
    // Becomes part of the GoogleTest name, so it has to be unique among the cases and made of
    // plain letters and digits.
    const char* name;
    uint16_t product;
    uint16_t width, height;
    uint8_t format;
    // Left, top, right, bottom, with right and bottom just outside: {3, 0, 6, 1} covers the
    // columns 3, 4 and 5 of one row.
    Rect region;
    std::vector<std::string> headers;
    // One number for the whole case, so a region must split into reports that are equally full; a
    // shorter last report would not fit this check.
    std::size_t pixelBytes; // of every report
    std::size_t reportSize;
};

// GoogleTest finds this function by argument lookup and prints the case by its name instead of
// dumping the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

// Serves the parameterised test and the plain TEST_F tests below. The plain ones have no
// parameter, so they must not call GetParam().
class PictureSplitTest : public ScreenFixture, public ::testing::WithParamInterface<SplitCase> {};

// Builds the headers for a region at the top left corner with one row in a report: a strip is sent
// from top to bottom before the next one starts. The x word is split into bytes, as in 3 * 120 =
// 360 = 0x168, which gives 0x68 and 0x01. Row and width are written as single bytes, so both must
// stay below 256.
std::vector<std::string> stripHeaders(uint32_t id, uint32_t stripWidth, uint32_t strips, uint32_t rows) {
    std::vector<std::string> headers;
    for (uint32_t s = 0; s < strips; ++s)
        for (uint32_t row = 0; row < rows; ++row)
            headers.push_back(reportHeader({uint8_t(id), uint8_t(s * stripWidth), uint8_t(s * stripWidth >> 8),
                                            uint8_t(row), 0, uint8_t(stripWidth), 0, 1, 0}));
    return headers;
}

// Sends one region to screen 0 and compares the headers of the reports in order, so a missing,
// extra or misplaced report fails. The pixel values are not looked at here; the test only proves
// where the pixels end and that the filler runs from there to the end of the report.
TEST_P(PictureSplitTest, SendsTheRegionInStripsAndRowGroups) {
    const SplitCase& c = GetParam();
    auto device = openScreens(c.product, c.width, c.height, c.format, 1);
    HIDDisplayImplementation screens(m_owner, c.width, c.height, c.format, 1);
    screens.initialize();
    auto picture = noisyPicture(c.width, c.height, 5);
    ASSERT_TRUE(screens.sendPicture(0, *picture, 0, &c.region));

    const auto reports = outputReports(*device);
    std::vector<std::string> headers;
    for (const auto& report : reports) {
        headers.push_back(reportHeader(report));
        // Asserted ahead of the loop, because the loop takes its end from the report's own size
        // and would pass over a report that is too short.
        ASSERT_EQ(report.size(), c.reportSize);
        for (std::size_t i = ScreenOutputReport::kPixelsOffset + c.pixelBytes; i < report.size(); ++i)
            ASSERT_EQ(report[i], 0xCD) << "filler at " << i;
    }
    EXPECT_EQ(headers, c.headers);
}

// Header units follow the format. On the page screen rows 3 to 12 touch pages 0 and 1, so y is 0,
// the height 2, and 128 * 2 = 256 bytes fill the chunk. On the row screen x and width count bytes:
// columns 3 to 19 lie in bytes 0 to 2, width 3. A full row there is 256 / 8 = 32 bytes, eight rows
// fill 256 bytes, and 16 rows take two reports. With 4 bytes a pixel, six strips of 80 pixels
// still need 320 bytes, while eight of 60 need 240.
INSTANTIATE_TEST_SUITE_P(Splits, PictureSplitTest,
                         ::testing::Values(
                             // Strip widths 480, 240 and 160 do not fit 256 bytes; 120 pixels do, one row per report.
                             SplitCase{"Wide2ByteRegionTakesFourStrips",
                                       DeviceIds::Product::kBrakkaMK3,
                                       480,
                                       272,
                                       32,
                                       {0, 0, 480, 2},
                                       stripHeaders(0xE0, 120, 4, 2),
                                       240,
                                       265},
                             SplitCase{"FirstKeyboardGenerationTakes240Bytes",
                                       DeviceIds::Product::kPlenaraDirixS49MK1,
                                       480,
                                       272,
                                       32,
                                       {0, 0, 480, 2},
                                       stripHeaders(0xE0, 120, 4, 2),
                                       240,
                                       249},
                             SplitCase{"FourByteFormatTakesEightStrips",
                                       DeviceIds::Product::kBrakkaMK3,
                                       480,
                                       272,
                                       16,
                                       {0, 0, 480, 1},
                                       stripHeaders(0xE0, 60, 8, 1),
                                       240,
                                       265},
                             SplitCase{"OddLeftEdgeStartsOnePixelEarlier",
                                       DeviceIds::Product::kBrakkaMK3,
                                       480,
                                       272,
                                       24,
                                       {3, 0, 6, 1},
                                       {"E0 2 0 4 1"},
                                       8,
                                       265},
                             SplitCase{"ClippedToTheScreen",
                                       DeviceIds::Product::kBrakkaMK3,
                                       480,
                                       272,
                                       32,
                                       {470, 270, 500, 300},
                                       {"E0 470 270 10 2"},
                                       40,
                                       265},
                             SplitCase{"PageScreenInPagesOfEightRows",
                                       DeviceIds::Product::kBrakkaMK3,
                                       128,
                                       64,
                                       0,
                                       {0, 3, 128, 13},
                                       {"E0 0 0 128 2"},
                                       256,
                                       265},
                             SplitCase{"RowScreenInBytesOfEightColumns",
                                       DeviceIds::Product::kBrakkaMK3,
                                       256,
                                       64,
                                       1,
                                       {3, 0, 20, 2},
                                       {"E0 0 0 3 2"},
                                       6,
                                       265},
                             SplitCase{"RowScreenRowsGroupedByChunk",
                                       DeviceIds::Product::kBrakkaMK3,
                                       256,
                                       64,
                                       1,
                                       {0, 0, 256, 16},
                                       {"E0 0 0 32 8", "E0 0 8 32 8"},
                                       256,
                                       265}),
                         [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST_F(PictureSplitTest, ReportsCarryThePackedPixels) {
    auto device = openScreens(DeviceIds::Product::kBrakkaMK3, 480, 272, 32, 2);
    HIDDisplayImplementation screens(m_owner, 480, 272, 32, 2);
    screens.initialize();
    auto picture = filledPicture(480, 272, 0xFF000000);
    // Red 0x11, green 0x22 and blue 0x33 in 5, 6 and 5 bits are 2, 8 and 6, together 0x1106.
    // Pixels go out high byte first, as 11 06, whereas the header words are low byte first.
    picture->pixels()[1] = 0xFF112233;
    picture->pixels()[2] = 0xFFFFFFFF;
    // Alignment widens the region to four pixels, so the black pixels 0 and 3 on either side of
    // the two set here are sent as well.
    const Rect region{1, 0, 3, 1};
    ASSERT_TRUE(screens.sendPicture(1, *picture, 0, &region));
    const auto reports = outputReports(*device);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(hexOf(reports[0].data(), 17), "E1"
                                            "0000"
                                            "0000"
                                            "0400"
                                            "0100"
                                            "00001106FFFF0000")
        << "(1, 0) to (3, 1) on screen 1 is (0, 0, 4, 1) after alignment";
    // Nine header bytes and four pixels of 2 bytes end at 17, where the filler begins.
    EXPECT_EQ(reports[0][17], 0xCD);
}

// What the reports of a picture write carry, rebuilt pixel by pixel with writePixel: each aligned region goes out
// once, every report holds its pixels as single pixels convert, then 0xCD filler to the end. The writes follow each
// other on one screen, so a report that holds fewer pixel bytes than the one before it in the same buffer must not
// keep that one's bytes. (The simulated device keeps its last 4096 writes: the writes of one screen stay below.)
TEST_F(PictureSplitTest, ReportsHoldThePicturePixelByPixel) {
    struct Write {
        const char* what;
        Rect region;
        UIA::PicturePoint origin;
    };
    // The writes run in this order on one implementation, so the leftovers of one are in the
    // buffers when the next begins. The first is the largest: with 4 bytes a pixel the whole
    // screen takes 8 strips of 272 rows, 2176 reports, which leaves room for the others below the
    // device's limit.
    const Write writes[] = {
        {"the whole screen", {0, 0, 480, 272}, {0, 0}},
        {"odd edges, strips of 101, 101 and 100 pixels", {3, 5, 305, 77}, {0, 0}},
        {"a narrower region after a wider one", {1, 1, 132, 4}, {0, 0}},
        {"one strip of several rows a report", {7, 30, 64, 41}, {0, 0}},
        {"drawing coordinates shifted by the origin", {0, 0, 300, 9}, {11, 17}},
        {"all strips again, wider than the last", {0, 0, 480, 100}, {0, 0}},
        {"clipped at the right and bottom edges", {401, 250, 600, 400}, {0, 0}},
    };
    struct Screen {
        uint16_t product;
        uint8_t format;
    };
    // Format 33 runs on two products with different chunk sizes, 256 and 240 bytes, so the same
    // pixels are split in two ways.
    const Screen screenKinds[] = {{DeviceIds::Product::kBrakkaMK3, 32},
                                  {DeviceIds::Product::kBrakkaMK3, 33},
                                  {DeviceIds::Product::kPlenaraDirixS49MK1, 33},
                                  {DeviceIds::Product::kBrakkaMK3, 16},
                                  {DeviceIds::Product::kBrakkaMK3, 24}};
    for (const Screen& kind : screenKinds) {
        SCOPED_TRACE(testing::Message() << "format " << int(kind.format) << ", product " << kind.product);
        auto device = openScreens(kind.product, 480, 272, kind.format, 1, "SPLIT" + std::to_string(kind.format));
        HIDDisplayImplementation screens(m_owner, 480, 272, kind.format, 1);
        screens.initialize();
        uint32_t bytesPerPixel = 0, pixelsPerByte = 0;
        uint8_t hasAlpha = 0;
        ASSERT_TRUE(HIDDisplayImplementation::pixelFormatInfo(kind.format, bytesPerPixel, pixelsPerByte, hasAlpha));
        uint32_t seed = 1;
        // The number of reports already checked. outputReports() gives back the earlier ones too,
        // so the loop over reports starts here.
        std::size_t seen = 0;
        for (const Write& write : writes) {
            SCOPED_TRACE(write.what);
            // Larger than the screen by just the origin used below, (11, 17), so that shifted
            // reads stay inside the picture. A new seed for each write makes pixels left over from
            // the one before stand out.
            auto picture = noisyPicture(480 + 11, 272 + 17, seed++);
            picture->setOrigin(write.origin);
            ASSERT_TRUE(screens.sendPicture(0, *picture, 0, &write.region));
            const auto reports = outputReports(*device);
            Rect aligned = write.region;
            // The region is cut to the screen first and aligned afterwards. Only right and bottom
            // need cutting, since no region here begins left of or above the screen.
            aligned = Rect{aligned.x0, aligned.y0, std::min(aligned.x1, 480), std::min(aligned.y1, 272)};
            aligned.alignForFormat(kind.format);
            // Counts for each pixel of the aligned region how many reports carried it; the count
            // must end at one, neither left out nor sent twice.
            std::vector<int> covered(std::size_t(aligned.width()) * std::size_t(aligned.height()), 0);
            for (std::size_t i = seen; i < reports.size(); ++i) {
                const std::vector<uint8_t>& report = reports[i];
                const uint32_t x = le16(report, ScreenOutputReport::kXOffset);
                const uint32_t y = le16(report, ScreenOutputReport::kYOffset);
                const uint32_t width = le16(report, ScreenOutputReport::kWidthOffset);
                const uint32_t rows = le16(report, ScreenOutputReport::kRowsOffset);
                // The header is taken over from the report itself. Its place and size are tested
                // by the bounds and by the coverage count, so the byte comparison is about pixels
                // and filler.
                std::vector<uint8_t> expected(report.begin(), report.begin() + ScreenOutputReport::kPixelsOffset);
                for (uint32_t r = 0; r < rows; ++r) {
                    for (uint32_t c = 0; c < width; ++c) {
                        // These four checks also protect the index into covered, which a pixel
                        // outside the region would overrun.
                        ASSERT_GE(int32_t(x + c), aligned.x0);
                        ASSERT_LT(int32_t(x + c), aligned.x1);
                        ASSERT_GE(int32_t(y + r), aligned.y0);
                        ASSERT_LT(int32_t(y + r), aligned.y1);
                        ++covered[std::size_t(y + r - aligned.y0) * aligned.width() + (x + c - aligned.x0)];
                        // Four bytes are enough for the widest format used here. writePixel moves
                        // the cursor on, and the distance it moved says how many bytes the pixel
                        // takes, 2 or 4.
                        uint8_t bytes[4];
                        uint8_t* cursor = bytes;
                        // The origin is added to the screen place to find the picture's pixel:
                        // with (11, 17), the screen's top left pixel is read from index 17 * 491 +
                        // 11 = 8358.
                        const std::size_t at = std::size_t(int32_t(y + r) + write.origin.y) * picture->width() +
                                               std::size_t(int32_t(x + c) + write.origin.x);
                        PixelEncoder::writePixel(picture->pixels()[at], kind.format, cursor);
                        expected.insert(expected.end(), bytes, cursor);
                    }
                }
                // Growing to the report's length with the filler value makes the comparison cover
                // the tail too, where old pixel bytes could otherwise hide.
                expected.resize(report.size(), ScreenOutputReport::kFiller);
                ASSERT_EQ(hexOf(report.data(), report.size()), hexOf(expected.data(), expected.size()))
                    << "report " << i - seen << ": " << reportHeader(report);
            }
            EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), std::ptrdiff_t(covered.size()))
                << "every pixel of the aligned region in exactly one report";
            seen = reports.size();
        }
    }
}

// The screen's report buffers keep their headers and filler from one write to the next: a picture written again
// over the same region goes out byte for byte as it did the first time, whether the write between used the same
// buffers for other places and shorter pixel runs or not.
TEST_F(PictureSplitTest, APictureWrittenAgainGoesOutAsBefore) {
    for (const uint8_t format : {uint8_t(32), uint8_t(33)}) {
        SCOPED_TRACE(testing::Message() << "format " << int(format));
        auto device =
            openScreens(DeviceIds::Product::kBrakkaMK3, 480, 272, format, 1, "AGAIN" + std::to_string(format));
        HIDDisplayImplementation screens(m_owner, 480, 272, format, 1);
        screens.initialize();
        auto picture = noisyPicture(480, 272, 5);
        auto other = noisyPicture(480, 272, 6);
        const Rect odd{3, 5, 305, 77};
        // Returns only the reports of this one write by skipping as many as there were before.
        // That needs the device to have dropped none: three whole screens are 3 * 1088 = 3264
        // reports, and the small region between them still fits below 4096.
        const auto writeAndTake = [&](const UIA::Picture& what, const Rect* region) {
            const std::size_t before = outputReports(*device).size();
            EXPECT_TRUE(screens.sendPicture(0, what, 0, region));
            auto reports = outputReports(*device);
            return std::vector<std::vector<uint8_t>>(reports.begin() + std::ptrdiff_t(before), reports.end());
        };
        // Without a region the whole screen goes out: 4 strips of 120 pixels, one row in a report,
        // 272 rows.
        const auto first = writeAndTake(*picture, nullptr);
        ASSERT_EQ(first.size(), 4u * 272u);
        // This write has to be the smaller one, so that some buffers are used again with other
        // headers while the rest keep what the first write left.
        EXPECT_LT(writeAndTake(*other, &odd).size(), first.size());
        EXPECT_EQ(writeAndTake(*picture, nullptr), first) << "after a write of other places";
        EXPECT_EQ(writeAndTake(*picture, nullptr), first) << "right after the same write";
    }
}

TEST_F(PictureSplitTest, WritesNothingItCannotOrNeedNotSend) {
    auto device = openScreens(DeviceIds::Product::kBrakkaMK3, 480, 272, 32, 2);
    HIDDisplayImplementation screens(m_owner, 480, 272, 32, 2);
    screens.initialize();
    auto picture = noisyPicture(480, 272, 1);
    // The same size and seed give the same pixels in a separate picture object, so the comparison
    // has to look at the pixels and not at the address.
    auto same = noisyPicture(480, 272, 1);
    auto small = noisyPicture(100, 100, 1);
    // Begins at column 480, the first one past the right edge, so nothing is left after clipping.
    // The other rectangle is on the screen but has no width.
    const Rect outside{480, 0, 500, 10};
    const Rect empty{10, 10, 10, 20};

    // Nothing to send counts as success here, whereas a region without any pixel on the screen is
    // refused in the next two lines.
    EXPECT_TRUE(screens.sendPictureChanges(0, *picture, nullptr, same.get())) << "two identical pictures";
    EXPECT_FALSE(screens.sendPicture(0, *picture, 0, &outside));
    EXPECT_FALSE(screens.sendPicture(0, *picture, 0, &empty));
    EXPECT_FALSE(screens.sendPicture(0, *small, 0, nullptr)) << "a picture smaller than the screen";
    EXPECT_FALSE(screens.sendPicture(2, *picture, 0, nullptr)) << "a screen the device lacks";
    m_owner.connected = false;
    EXPECT_FALSE(screens.sendPicture(0, *picture, 0, nullptr)) << "not connected";
    m_owner.connected = true;
    // Formats 80 and 96 are in the format table, yet a picture cannot be sent in them: being known
    // is not enough.
    for (uint8_t format : {5, 96, 80}) {
        HIDDisplayImplementation other(m_owner, 480, 272, format, 1);
        other.initialize();
        EXPECT_FALSE(other.sendPicture(0, *picture, 0, nullptr)) << "format " << int(format);
    }
    // One check for the whole block: neither the refused calls nor the successful one without
    // changes may have written a report.
    EXPECT_TRUE(outputReports(*device).empty());

    // With a previous picture only the changed pixels' box goes out.
    same->pixels()[5 * 480 + 7] ^= 1;
    // Flipping the lowest bit is enough to count as a change. The pixels are (7, 5) and (10, 9),
    // and the box around them also takes in unchanged pixels between.
    same->pixels()[9 * 480 + 10] ^= 1;
    EXPECT_TRUE(screens.sendPictureChanges(0, *same, nullptr, picture.get()));
    const auto reports = outputReports(*device);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reportHeader(reports[0]), "E0 6 5 6 5") << "(7, 5) to (11, 10), aligned to an even left and width";

    // A previous picture of another size tells nothing of what the screen shows: the whole rectangle goes out.
    const Rect corner{0, 0, 16, 4};
    // The corner lies inside the small picture too, so a comparison would be possible there; the
    // differing size alone must rule it out.
    EXPECT_TRUE(screens.sendPictureChanges(0, *picture, &corner, small.get()));
    const auto whole = outputReports(*device);
    // One report from the change above and one for the corner: 16 * 4 pixels of 2 bytes are 128
    // bytes and fit in a single report.
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(reportHeader(whole[1]), "E0 0 0 16 4");
}

// 'dsD' data: the rectangle goes out as row groups or, where the rules pick them, column strips.
TEST_F(PictureSplitTest, FrameDataGoesOutInRowsOrColumns) {
    // Position and size each pack two 16-bit halves, x and width in the upper, y and height in the
    // lower: 5 << 16 | 6 is x 5, y 6. Unlike a picture's region, the rectangle is not aligned, so
    // the odd x of 5 stands in the header as it is. On the page screen y 8 becomes page 1 and 16
    // rows become 2 pages.
    struct Case {
        const char* what;
        uint8_t format;
        uint16_t width, height;
        uint32_t screenWord, position, size, byteCount;
        std::vector<std::string> headers;
    };
    // In the second case a row has 200 bytes, so only one fits into 256 and three rows take three
    // reports. In the first, 4 * 3 pixels of 2 bytes are 24 bytes and go out together.
    const Case cases[] = {
        {"rows", 32, 480, 272, 0, 0, 4 << 16 | 3, 24, {"E0 0 0 4 3"}},
        {"rows in groups",
         32,
         480,
         272,
         1,
         5 << 16 | 6,
         100 << 16 | 3,
         600,
         {"E1 5 6 100 1", "E1 5 7 100 1", "E1 5 8 100 1"}},
        // Rows need 9 reports of 12 rows, columns 10 of one column: the columns are taken.
        {"column strips when rows need fewer reports",
         32,
         480,
         272,
         0,
         10 << 16,
         10 << 16 | 100,
         2000,
         {"E0 10 0 1 100", "E0 11 0 1 100", "E0 12 0 1 100", "E0 13 0 1 100", "E0 14 0 1 100", "E0 15 0 1 100",
          "E0 16 0 1 100", "E0 17 0 1 100", "E0 18 0 1 100", "E0 19 0 1 100"}},
        {"page units", 0, 128, 64, 0x10000000, 8, 128 << 16 | 16, 256, {"E0 0 1 128 2"}},
    };
    // Gives each case's device a serial number of its own, and with a new device the list of
    // reports starts empty.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = plug(screenDevice(DeviceIds::Product::kBrakkaMK3, "S" + std::to_string(++serial)));
        // Both screens' settings are in the device before it is opened and before initialize()
        // runs, with the same size, format and screen count the implementation is built for.
        for (uint32_t screen = 0; screen < 2; ++screen)
            device->setFeatureReport(settingsReport(screen, c.width, c.height, c.format));
        HIDDevice hid;
        ASSERT_TRUE(hid.open(device->description().path));
        TestDisplayOwner owner;
        // The owner keeps a plain pointer, so the HIDDevice is declared first and outlives both
        // the owner and the implementation.
        owner.device = &hid;
        HIDDisplayImplementation screens(owner, c.width, c.height, c.format, 2);
        screens.initialize();
        std::vector<uint8_t> data(c.byteCount);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(i * 7);
        ASSERT_TRUE(screens.writeFrameData({c.screenWord, c.position, c.size, c.byteCount, data}));
        const auto reports = outputReports(*device);
        std::vector<std::string> headers;
        for (const auto& report : reports)
            headers.push_back(reportHeader(report));
        EXPECT_EQ(headers, c.headers);
    }
}

TEST_F(PictureSplitTest, FrameDataColumnsCarryEachRowsBytes) {
    auto device = openScreens(DeviceIds::Product::kBrakkaMK3, 480, 272, 32, 1);
    HIDDisplayImplementation screens(m_owner, 480, 272, 32, 1);
    screens.initialize();
    // Ten columns of 100 rows, two bytes a pixel: byte i of row r is r + i.
    std::vector<uint8_t> data(2000);
    // The row and the byte's place in it both go into the value, so a column cut with the wrong
    // step or start gives other bytes.
    for (std::size_t r = 0; r < 100; ++r)
        for (std::size_t i = 0; i < 20; ++i)
            data[r * 20 + i] = uint8_t(r + i);
    ASSERT_TRUE(screens.writeFrameData({0, 0, 10 << 16 | 100, 2000, data}));
    const auto reports = outputReports(*device);
    ASSERT_EQ(reports.size(), 10u);
    // Column 1 is bytes 2 and 3 of each row: 02 03 from row 0, 03 04 from row 1, 04 05 from row 2.
    EXPECT_EQ(hexOf(reports[1].data() + 9, 6), "020303040405") << "the second column of rows 0-2";
    // The last pixel byte comes from row 99, byte 3, which is 102. A column of 100 rows with 2
    // bytes each ends at 200, and the filler follows.
    EXPECT_EQ(reports[1][9 + 199], 100 + 2);
    EXPECT_EQ(reports[1][9 + 200], 0xCD);
}

// Messages that cannot be sent as stated: refused, nothing sent, a warning logged.
TEST_F(PictureSplitTest, HostileFrameDataIsRefused) {
    auto device = openScreens(DeviceIds::Product::kBrakkaMK3, 480, 272, 32, 2);
    HIDDisplayImplementation screens(m_owner, 480, 272, 32, 2);
    screens.initialize();
    std::vector<uint8_t> data(4096, 0x11);
    // received is how many bytes are really handed over, while byteCount is what the message
    // claims; only the second length case lets them differ.
    struct Case {
        const char* what;
        uint32_t position, size, byteCount;
        std::size_t received;
    };
    // A row and a column must both fit the 256-byte chunk: 200 pixels are 400 bytes either way,
    // and even the narrow tall rectangle, which rows could carry, is refused. Rectangles over the
    // edge are refused as well, not clipped like a picture: 470 + 20 is 490 on a width of 480, and
    // 270 + 3 is 273 on a height of 272. In the last case each half is 65535, so position plus
    // size is 131070 and does not fit into 16 bits.
    const Case cases[] = {
        {"zero height", 0, 4 << 16 | 0, 8, 8},
        {"zero width", 0, 0 << 16 | 4, 8, 8},
        {"length past the bytes received", 0, 4 << 16 | 2, 16, 15},
        {"a row wider than the chunk", 0, 200 << 16 | 1, 400, 400},
        {"a column taller than the chunk", 0, 1 << 16 | 200, 400, 400},
        {"a rectangle off the screen", 470 << 16, 20 << 16 | 1, 40, 40},
        {"a rectangle below the screen", 270, 2 << 16 | 3, 12, 12},
        {"fewer bytes than rows", 0, 2 << 16 | 100, 50, 50},
        {"coordinates at the word's limit", 0xFFFFFFFF, 0xFFFFFFFF, 4096, 4096},
    };
    auto& trace = SERVER::TraceSettings::instance();
    // The warning has to go to standard error, because that is the stream captured around each
    // call below.
    trace.setDestination(2, SERVER::TraceDestination::StandardError);
    for (const Case& c : cases) {
        ::testing::internal::CaptureStderr();
        // The span is cut to the received bytes, so the refusal must come from comparing the
        // claimed length with the span and not from reading on in the larger vector.
        EXPECT_FALSE(screens.writeFrameData(
            {1, c.position, c.size, c.byteCount, std::span<const uint8_t>(data.data(), c.received)}))
            << c.what;
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("screen data for screen 1 refused"), std::string::npos) << c.what << ": " << logged;
    }
    EXPECT_TRUE(outputReports(*device).empty());
    // Here a screen the device lacks is passed over with success, while sendPicture reports a
    // failure for it.
    EXPECT_TRUE(screens.writeFrameData({2, 0, 0, 0, {}})) << "a screen the device lacks: nothing, and success";
    EXPECT_TRUE(outputReports(*device).empty());
}

TEST_F(PictureSplitTest, SettingsReportsAndTheirValues) {
    auto device = openScreens(DeviceIds::Product::kBrakkaMK3, 480, 272, 32, 2);
    HIDDisplayImplementation screens(m_owner, 480, 272, 32, 2);
    screens.initialize();

    // 0.504 is rounded to 50 in whole percent, which equals the stored value, so the call succeeds
    // without a write.
    EXPECT_TRUE(screens.setContrast(0, 0.504f));
    EXPECT_TRUE(featureWrites(*device).empty()) << "50 is stored already";
    EXPECT_TRUE(screens.setContrast(0, 0.7f));
    EXPECT_FLOAT_EQ(screens.getContrast(0), 0.7f);
    EXPECT_FLOAT_EQ(screens.getContrast(5), 0.0f);
    // Values above 100 are held to 100. The value is kept for both screens, though only the first
    // one is written, which is why screen 1 answers 100 in the next line.
    EXPECT_TRUE(screens.setBrightness(0, 150));
    EXPECT_EQ(screens.getBrightness(1), 100u);
    EXPECT_TRUE(screens.setInverted(1, true));
    EXPECT_TRUE(screens.isInverted(1));
    EXPECT_FALSE(screens.isInverted(0));
    EXPECT_TRUE(screens.setInverted(1, true)) << "no change, no write";
    // Dimming writes brightness 0 to the device but leaves the stored value alone; restoring sends
    // that value again.
    EXPECT_TRUE(screens.clearBrightness());
    EXPECT_TRUE(screens.restoreBrightness());
    EXPECT_EQ(screens.getBrightness(0), 100u) << "the stored brightness stays";

    std::vector<std::string> written;
    for (const auto& report : featureWrites(*device))
        written.push_back(hexOf(report));
    // The last three bytes are brightness, contrast and flags. The list is complete, so the calls
    // that change nothing must not appear in it. The first report still has brightness 0x50 = 80,
    // as it was sent before the brightness was set; screen 1's report already carries 0x64 = 100
    // though no brightness write went to it, and keeps its own contrast of 0x32 = 50.
    EXPECT_EQ(written, (std::vector<std::string>{
                           "F8E001100100200050"
                           "46"
                           "00", // contrast 70
                           "F8E001100100200064"
                           "46"
                           "00", // brightness 100, the first screen only
                           "F9E001100100200064"
                           "32"
                           "80", // the 'I' flag; the brightness was kept in its copy
                           "F8E001100100200000"
                           "46"
                           "00", // dimmed
                           "F8E001100100200064"
                           "46"
                           "00", // restored
                       }));

    m_owner.connected = false;
    // Success here means stored, not sent; sendPicture, in contrast, fails without a connection.
    EXPECT_TRUE(screens.setBrightness(0, 30));
    EXPECT_EQ(featureWrites(*device).size(), written.size()) << "not connected: stored only";
    m_owner.connected = true;
    EXPECT_TRUE(screens.setInverted(0, true));
    // The stored brightness reaches the device with the next settings write: 0x1E is 30, 0x46 the
    // contrast of 70 from before, 0x80 the inverted flag.
    EXPECT_EQ(hexOf(featureWrites(*device).back()), "F8E00110010020001E4680") << "brightness 30 in every copy";
}

TEST_F(PictureSplitTest, FillWritesEveryScreen) {
    auto device = openScreens(DeviceIds::Product::kBrakkaMK3, 128, 64, 0, 2);
    HIDDisplayImplementation screens(m_owner, 128, 64, 0, 2);
    screens.initialize();
    EXPECT_TRUE(screens.fill(0xFF000000));
    const auto reports = outputReports(*device);
    // 64 rows are 8 pages of 128 bytes, and two pages fill a chunk of 256, so each of the two
    // screens takes 4 reports. The first screen is finished before the second begins, and the last
    // report holds pages 6 and 7 of screen 1.
    ASSERT_EQ(reports.size(), 8u);
    EXPECT_EQ(reportHeader(reports[0]), "E0 0 0 128 2");
    EXPECT_EQ(reportHeader(reports[7]), "E1 0 6 128 2");
    EXPECT_EQ(reports[7][9], 0xFF) << "opaque black is dark: every bit set";
    EXPECT_EQ(screens.getScreenRect(), (Rect{0, 0, 128, 64}));
}

} // namespace
} // namespace OV::QHL2::Testing
