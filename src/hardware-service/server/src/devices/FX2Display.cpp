/*
 * Turns pictures and ready-packed frame data into controller commands for two kinds of LCD. A
 * picture's rectangle is first aligned to what the controller can address, then packed, then
 * written: the 1-bit screen compares it with its frame cache and sends the blocks that differ,
 * while the grey screen sets a window and sends all of it. Both paths end in sendPacket. Address,
 * mode and data travel as separate packets that depend on the ones before, so operations on one
 * screen must not be interleaved. Settings are kept in fields, and initialize sends them to the
 * controller.
 */
#include "devices/FX2Display.h"

#include "core/ServerTrace.h"
#include "devices/HIDDisplayImplementation.h"

#include "OV/UIA/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace OV::QHL2 {

namespace {

constexpr const char* kTraceCategory = "FX2Display";
constexpr std::size_t kReplySize = 512;

// 1-bit LCD packets: 8, kind, count, bytes.
constexpr uint8_t kMonoCommand = 0;
constexpr uint8_t kMonoData = 1;
// Grey LCD packets: 8, flags, length (16-bit big-endian), command, data.
constexpr uint8_t kGreyContinued = 0x01;
constexpr uint8_t kGreySecondDisplay = 0x02;

// LCD controller commands.
namespace Mono {
constexpr uint8_t kReset = 0xE2, kContrast = 0x81, kNormal = 0xA6, kInverse = 0xA7, kPage = 0xB0, kColumn = 0x10,
                  kColumnStart = 0x04;
constexpr uint8_t kStart[] = {0xA1, 0xC8, 0xA2, 0x2C};
constexpr uint8_t kAfterPower[] = {0x2F, 0x27};
constexpr uint8_t kFinish[] = {0x88, 0xEF, 0xAF};
} // namespace Mono
namespace Grey {
constexpr uint8_t kOff = 0xAE, kExtensionOff = 0x30, kExtensionOn = 0x31, kDisplayControl = 0xCA, kScanMode = 0xBB,
                  kInternalOscillator = 0xD1, kSleepOut = 0x94, kContrast = 0x81, kPower = 0x20, kNormal = 0xA6,
                  kInverse = 0xA7, kAnalog = 0x32, kFrequency = 0x34, kDataScan = 0xBC, kRows = 0x75, kColumns = 0x15,
                  kWrite = 0x5C, kGreyScale = 0x25, kOn = 0xAF;
} // namespace Grey

} // namespace

// The default wait blocks the calling thread for the whole pause.
FX2Display::FX2Display() : m_wait([](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }) {}

// Prefixes the packet with the vendor command number and goes to the driver directly. The reply
// buffer is filled and dropped; a status of 0 counts as success.
bool FX2Display::sendPacket(std::span<const uint8_t> packet) const {
    if (!m_device)
        return false;
    std::vector<uint8_t> input;
    input.reserve(1 + packet.size());
    input.push_back(kLCDVendorCommand);
    input.insert(input.end(), packet.begin(), packet.end());
    std::array<uint8_t, kReplySize> reply{};
    return m_device->deviceIoControl(Platform::DriverCode::kVendorCommand, input.data(), uint32_t(input.size()),
                                     reply.data(), uint32_t(reply.size()), nullptr) == 0;
}

// ---------------------------------------------------------------------------------------------------------------
// 1-bit LCD

bool FX2MonoDisplay::command(uint8_t byte) const {
    // The second byte counts the bytes that follow it, so a command with its argument travels as
    // one packet with count 2.
    const uint8_t packet[] = {kMonoCommand, 1, byte};
    return sendPacket(packet);
}

bool FX2MonoDisplay::command(uint8_t byte, uint8_t argument) const {
    const uint8_t packet[] = {kMonoCommand, 2, byte, argument};
    return sendPacket(packet);
}

// Blocks for 200 ms with the default wait. Contrast and inverse come from the stored fields, so
// values set before the device was there take effect here; unlike on the grey screen, a reset
// keeps the inverse flag.
void FX2MonoDisplay::initialize(bool reset) {
    if (!device())
        return;
    if (reset)
        command(Mono::kReset);
    for (uint8_t byte : Mono::kStart)
        command(byte);
    wait(100);
    command(0x2E);
    wait(100);
    for (uint8_t byte : Mono::kAfterPower)
        command(byte);
    command(Mono::kContrast, uint8_t(m_contrast));
    command(m_inverse ? Mono::kInverse : Mono::kNormal);
    for (uint8_t byte : Mono::kFinish)
        command(byte);
    // A pattern that differs from any cleared frame, so that the clear sends every block.
    for (std::size_t i = 0; i < m_cache.size(); ++i)
        m_cache[i] = uint8_t(i % 256);
    // Each 32-byte block of the pattern holds 32 different values, so none can equal a fill of all
    // 0x00 or all 0xFF. All 32 blocks (4 on each of 8 pages) are therefore sent, whatever the
    // controller's memory held.
    clear();
}

void FX2MonoDisplay::clear() {
    std::array<uint8_t, kWidth * kPages> frame;
    // An inverted display shows ones the way a normal one shows zeros, so the fill follows the
    // flag and the screen looks equally blank in both.
    frame.fill(m_inverse ? 0xFF : 0x00);
    writeChangedBlocks(0, 0, kWidth - 1, kPages - 1, frame);
}

void FX2MonoDisplay::setContrast(float contrast) {
    const float scaled = std::round(contrast * float(kMaxContrast));
    // Limits the value before the cast, as converting an out-of-range float to an integer is
    // undefined. 0.5 gives 31.5, rounded to 32; anything above 1 gives 63; negative values and NaN
    // fail the comparison and give 0.
    m_contrast = scaled > 0.0f ? uint32_t(std::min(scaled, float(kMaxContrast))) : 0;
    if (device() && device()->isOpened())
        command(Mono::kContrast, uint8_t(m_contrast));
}

void FX2MonoDisplay::setInverse(uint8_t flag) {
    m_inverse = flag;
    if (device() && device()->isOpened())
        command(uint8_t(flag - 0x5A));
}

// Works in fixed blocks of 32 columns. A window over columns 20 to 70 touches block 0 (20 to 31),
// block 1 (32 to 63) and block 2 (64 to 70), and each is compared just over the columns inside the
// window.
bool FX2MonoDisplay::writeChangedBlocks(uint32_t x0, uint32_t page0, uint32_t x1, uint32_t page1,
                                        std::span<const uint8_t> data) {
    if (x0 > x1 || x1 >= uint32_t(kWidth) || page0 > page1 || page1 >= kPages)
        return false;
    const std::size_t columns = x1 - x0 + 1;
    if (data.size() < columns * (page1 - page0 + 1))
        return false;
    bool all = true;
    for (uint32_t page = page0; page <= page1; ++page) {
        const uint8_t* row = data.data() + (page - page0) * columns;
        for (uint32_t block = x0 / kBlockColumns; block <= x1 / kBlockColumns; ++block) {
            const uint32_t first = std::max(x0, block * kBlockColumns);
            const uint32_t last = std::min(x1, block * kBlockColumns + kBlockColumns - 1);
            uint8_t* cached = m_cache.data() + page * kWidth;
            if (std::memcmp(cached + first, row + (first - x0), last - first + 1) == 0)
                continue;
            // The copy has to come before the send, because the packet below is built from the
            // cache. Without a device the cache is still updated.
            std::memcpy(cached + first, row + (first - x0), last - first + 1);
            if (!device())
                continue;
            // The call stands left of && so that an earlier failure does not skip the remaining
            // packets; the result still ends up false. Page 3 gives 0xB3, and blocks 0 to 3 give
            // column commands 0x10, 0x12, 0x14 and 0x16.
            all = command(uint8_t(Mono::kPage | (page & 0x0F))) && all;
            all = command(uint8_t(Mono::kColumn + 2 * block), Mono::kColumnStart) && all;
            std::array<uint8_t, 2 + kBlockColumns> packet{kMonoData, uint8_t(kBlockColumns)};
            // Sends the full block even when the window covers part of it, since the address set
            // above is the block's start. Columns outside the window go out again with their
            // cached bytes.
            std::memcpy(packet.data() + 2, cached + block * kBlockColumns, kBlockColumns);
            all = sendPacket(packet) && all;
        }
    }
    return all;
}

bool FX2MonoDisplay::writePicture(const UIA::Picture& picture, uint32_t channel, const Rect* given) {
    Rect rect = given ? *given : Rect{0, 0, kWidth, kHeight};
    const uint32_t bytes = rect.alignToPages();
    if (rect.isEmpty() || rect.x0 < 0 || rect.y0 < 0 || rect.x1 > kWidth || rect.y1 > kHeight)
        return false;
    std::vector<uint8_t> packed(bytes);
    if (packLCDPages(picture, channel, rect, packed) != bytes)
        return false;
    // The rectangle's right and bottom edges are exclusive, the window's are inclusive: 0, 0, 128,
    // 64 becomes columns 0 to 127 and pages 0 to 7.
    return writeChangedBlocks(uint32_t(rect.x0), uint32_t(rect.y0) / 8, uint32_t(rect.x1) - 1,
                              uint32_t(rect.y1) / 8 - 1, packed);
}

std::size_t packLCDPages(const UIA::Picture& picture, uint32_t channel, const Rect& rect, std::span<uint8_t> out) {
    if (rect.isEmpty() || rect.y0 < 0)
        return 0;
    const int64_t firstPage = rect.y0 / 8, endPage = rect.y1 / 8, width = int64_t(rect.x1) - rect.x0;
    if (endPage <= firstPage || uint64_t((endPage - firstPage) * width) > out.size())
        return 0;
    // The channel picks one byte of the pixel: channel 2 shifts by 16. The 0x80 test below then
    // makes a value of 128 or more lit.
    const uint32_t shift = 8 * (channel & 3);
    const UIA::PicturePoint origin = picture.origin();
    // Coordinates are shifted by the picture's origin. Points outside the picture, or a picture
    // without pixels, read as unlit, so a rectangle may reach past the picture.
    auto lit = [&](int64_t x, int64_t y) {
        const int64_t px = x + origin.x, py = y + origin.y;
        if (!picture.pixels() || px < 0 || py < 0 || px >= picture.width() || py >= picture.height())
            return false;
        return ((picture.pixels()[py * picture.width() + px] >> shift) & 0x80) != 0;
    };
    std::size_t n = 0;
    for (int64_t page = firstPage; page < endPage; ++page) {
        for (int64_t x = rect.x0; x < rect.x1; ++x) {
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (lit(x, 8 * page + bit))
                    byte |= uint8_t(1u << bit);
            }
            // If rows 8 and 10 are lit in a column, its byte for page 1 is 0x05.
            out[n++] = byte;
        }
    }
    return n;
}

// ---------------------------------------------------------------------------------------------------------------
// Grey LCD

void FX2GreyDisplay::setDevice(FX2Device* device, uint8_t displayNumber) {
    setFX2Device(device);
    m_displayNumber = displayNumber;
}

// Splits data into packets of at most 502 bytes. The first carries the command, and its length
// counts that byte; the others carry the continued flag and data alone. A full frame of 10880
// bytes takes 22 packets: the first has length 503 (0x01, 0xF7) and the last holds 338 bytes.
// Empty data still sends one packet, with length 1. After a failed packet the rest are still sent
// and the answer is false.
bool FX2GreyDisplay::send(uint8_t command, std::span<const uint8_t> data) const {
    if (!device())
        return false;
    const uint8_t display = m_displayNumber == 1 ? kGreySecondDisplay : 0;
    std::vector<uint8_t> packet;
    packet.reserve(4 + std::min(data.size(), kPacketData) + 1);
    const std::size_t first = std::min(data.size(), kPacketData);
    const std::size_t length = first + 1;
    packet = {display, uint8_t(length >> 8), uint8_t(length), command};
    packet.insert(packet.end(), data.begin(), data.begin() + std::ptrdiff_t(first));
    bool all = sendPacket(packet);
    for (std::size_t at = first; at < data.size(); at += kPacketData) {
        const std::size_t part = std::min(kPacketData, data.size() - at);
        packet = {uint8_t(display | kGreyContinued), uint8_t(part >> 8), uint8_t(part)};
        packet.insert(packet.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + part));
        all = sendPacket(packet) && all;
    }
    return all;
}

// The data mode shares its command with the two scan values, so changing the mode means sending
// all three.
bool FX2GreyDisplay::sendScanParameters() const {
    const uint8_t data[] = {uint8_t(m_scanFirst), uint8_t(m_scanSecond), uint8_t(m_dataMode)};
    return send(Grey::kDataScan, data);
}

// Blocks for 120 ms with the default wait. The fixed contrast and scan values sent early on are
// replaced near the end by the stored ones, so the stored fields decide the final state.
void FX2GreyDisplay::initialize(bool reset) {
    if (!device())
        return;
    // The span points into the initializer list, which lives until the call ends; send copies the
    // bytes into its packet before returning.
    auto with = [this](uint8_t command, std::initializer_list<uint8_t> data) {
        send(command, std::span<const uint8_t>(data.begin(), data.size()));
    };
    if (reset)
        send(Grey::kOff);
    send(Grey::kExtensionOff);
    with(Grey::kDisplayControl, {0x04, 0x0F, 0x00});
    wait(20);
    with(Grey::kScanMode, {0x00});
    send(Grey::kInternalOscillator);
    send(Grey::kSleepOut);
    with(Grey::kContrast, {0x1E, 0x02});
    wait(20);
    with(Grey::kPower, {0x08});
    wait(20);
    with(Grey::kPower, {0x0B});
    wait(20);
    send(Grey::kNormal);
    // The analog and frequency commands must stay between this line and the next kExtensionOff.
    send(Grey::kExtensionOn);
    with(Grey::kAnalog, {0x00, 0x00, 0x05});
    send(Grey::kFrequency);
    send(Grey::kExtensionOff);
    with(Grey::kDataScan, {0x00, 0x01, 0x02});
    with(Grey::kRows, {0x00, 0x3F});
    with(Grey::kColumns, {0x00, 0x54});
    send(Grey::kWrite);
    send(Grey::kGreyScale);
    wait(20);
    send(Grey::kOn);
    wait(20);
    sendScanParameters();
    // A reset also forgets the inverse flag, and must do so before the next line and clear read
    // it.
    if (reset)
        m_inverse = 0;
    send(m_inverse ? Grey::kInverse : Grey::kNormal);
    // Splits the value into its low 6 bits and the 3 bits above: 175 goes out as 47 and 2, as 2 *
    // 64 + 47 = 175.
    with(Grey::kContrast, {uint8_t(m_contrastValue & 0x3F), uint8_t((m_contrastValue >> 6) & 0x07)});
    clear();
}

void FX2GreyDisplay::clear() {
    const uint8_t rows[] = {0x00, 0x3F};
    const uint8_t columns[] = {0x00, uint8_t(kColumnUnits - 1)};
    send(Grey::kRows, rows);
    send(Grey::kColumns, columns);
    // The frame below is sized for mode 1, two bytes per column unit, so a screen left in mode 2
    // is switched first.
    if (m_dataMode != 1) {
        m_dataMode = 1;
        sendScanParameters();
    }
    // The fill is the reverse of the 1-bit screen's: 0xFF when normal, 0x00 when inverse.
    std::vector<uint8_t> frame(kFrameBytes, m_inverse ? 0x00 : 0xFF);
    send(Grey::kWrite, frame);
}

void FX2GreyDisplay::setScanParameters(uint32_t first, uint32_t second, uint32_t dataMode) {
    m_scanFirst = first;
    m_scanSecond = second;
    m_dataMode = dataMode;
    if (device())
        sendScanParameters();
}

// Checks neither the window nor the data length; the callers in this file do so first. Data must
// hold two bytes per column unit and row in mode 1, three in mode 2. The mode is sent just when it
// changes, so m_dataMode must match what the controller was last told.
bool FX2GreyDisplay::writeWindow(uint8_t x0, uint8_t y0, uint8_t x1, uint8_t y1, std::span<const uint8_t> data,
                                 uint32_t dataMode) {
    if (m_dataMode != dataMode) {
        m_dataMode = dataMode;
        sendScanParameters();
    }
    const uint8_t rows[] = {y0, y1};
    const uint8_t columns[] = {x0, x1};
    bool all = send(Grey::kRows, rows);
    all = send(Grey::kColumns, columns) && all;
    return send(Grey::kWrite, data) && all;
}

uint32_t FX2GreyDisplay::contrastFor(float fraction) const {
    if (m_revision > 1)
        return uint32_t(std::clamp(140 + std::lround(fraction * 50.0f), 140L, 190L));
    return uint32_t(std::clamp(230 + std::lround(fraction * 70.0f), 230L, 300L));
}

void FX2GreyDisplay::setContrast(float fraction) {
    // NaN is handled apart because std::clamp would let it through to lround.
    m_fraction = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    const uint32_t value = contrastFor(m_fraction);
    if (value == m_contrastValue)
        return;
    m_contrastValue = value;
    if (device() && device()->isOpened()) {
        const uint8_t data[] = {uint8_t(value & 0x3F), uint8_t((value >> 6) & 0x07)};
        send(Grey::kContrast, data);
    }
}

void FX2GreyDisplay::setInverse(uint8_t flag) {
    m_inverse = flag;
    if (device() && device()->isOpened())
        send(uint8_t(flag - 0x5A));
}

// Recomputes the value for the new range without sending it. Call it before initialize, which
// sends the stored value, because setContrast skips a value equal to the stored one.
void FX2GreyDisplay::setRevision(uint16_t revision) {
    m_revision = revision;
    m_contrastValue = contrastFor(m_fraction);
}

bool FX2GreyDisplay::writePicture(const UIA::Picture& picture, uint32_t channel, const Rect* given) {
    Rect rect = given ? *given : Rect{0, 0, kWidth, kHeight};
    const uint32_t bytes = alignGreyRect(1, rect);
    if (rect.isEmpty() || rect.x0 < 0 || rect.y0 < 0 || rect.x1 > kWidth || rect.y1 > kHeight)
        return false;
    std::vector<uint8_t> packed(bytes);
    if (packGrey3In16(1, picture, channel, rect, packed) != bytes)
        return false;
    // Converts pixels to inclusive units of three columns: the whole screen becomes units 0 to 84
    // and rows 0 to 63.
    return writeWindow(uint8_t(rect.x0 / 3), uint8_t(rect.y0), uint8_t(rect.x1 / 3 - 1), uint8_t(rect.y1 - 1), packed,
                       1);
}

uint32_t alignGreyRect(int mode, Rect& rect) {
    if (!(rect == Rect{0, 0, FX2GreyDisplay::kWidth, FX2GreyDisplay::kHeight})) {
        // The added 3 makes this round down for negative values too: -1 gives -3, where plain
        // division would give 0.
        auto floor3 = [](int32_t v) { return v - ((v % 3) + 3) % 3; };
        rect.x0 = floor3(rect.x0);
        rect.x1 = rect.x1 == floor3(rect.x1) ? rect.x1 : floor3(rect.x1) + 3;
        // Columns 10 to 12 (end exclusive) become 9 to 12, then 9 to 15. At the right edge the
        // left side moves instead: 252 to 255 becomes 249 to 255, staying on the screen.
        if (rect.width() < 6) {
            if (rect.x1 > 251)
                rect.x0 -= 3;
            else
                rect.x1 += 3;
        }
    }
    const uint32_t pixels = uint32_t(std::max(0, rect.height())) * uint32_t(std::max(0, rect.width()));
    // The width is a multiple of three by now, so the division is exact: 255 x 64 gives 10880
    // bytes.
    return mode == 1 ? pixels * 2 / 3 : pixels;
}

bool writeGreyFrameData(std::span<FX2GreyDisplay* const> screens, const ScreenFrameData& frame) {
    const uint32_t index = frame.screenWord & 0x3;
    if (index > 1 || index >= screens.size() || !screens[index])
        return true; // a screen the device does not have: nothing to do
    const uint32_t dataMode = (frame.screenWord >> 28) == 1 ? 1 : 2;
    // Each word holds two 16-bit halves: position 0x001E0008 is x 30, y 8, and size 0x003C0010 is
    // 60 x 16. That rectangle needs 640 bytes in mode 1 and 960 in mode 2.
    const uint32_t x = frame.position >> 16, y = frame.position & 0xFFFF;
    const uint32_t width = frame.size >> 16, height = frame.size & 0xFFFF;
    const uint64_t expected = uint64_t(width) * height * (dataMode == 1 ? 2 : 3) / 3;
    const char* refusal = nullptr;
    // The first reason that applies is the one logged. Together the checks keep the subtractions
    // below from wrapping, the narrowing to 8 bits lossless, and first() within the received
    // bytes.
    if (width == 0 || height == 0)
        refusal = "an empty rectangle";
    else if (uint64_t(x) + width > uint32_t(FX2GreyDisplay::kWidth) ||
             uint64_t(y) + height > uint32_t(FX2GreyDisplay::kHeight))
        refusal = "a rectangle off the screen";
    else if (x % 3 != 0 || width % 3 != 0)
        refusal = "columns not in units of three";
    else if (frame.byteCount != expected || frame.byteCount > frame.received.size())
        refusal = "a byte count other than its rectangle's";
    if (refusal) {
        serverTrace(SERVER::kTraceWarning, kTraceCategory, "%s: screen data for screen %u refused: %s\n", index,
                    refusal);
        return false;
    }
    // For x 30 and width 60 the window is units 10 to 29; y 8 and height 16 give rows 8 to 23.
    return screens[index]->writeWindow(uint8_t(x / 3), uint8_t(y), uint8_t((x + width) / 3 - 1),
                                       uint8_t(y + height - 1), frame.received.first(frame.byteCount), dataMode);
}

} // namespace OV::QHL2
