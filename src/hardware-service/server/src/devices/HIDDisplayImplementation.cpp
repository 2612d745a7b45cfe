#include "devices/HIDDisplayImplementation.h"

#include "core/ServerTrace.h"

#include "OV/DeviceIds.h"
#include "OV/UIA/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV::QHL2 {

namespace {

constexpr const char* kTraceCategory = "HIDDisplayImplementation";
constexpr std::size_t kRowsAhead = 4;
constexpr uint32_t kPixelsPerLine = 16; // of a 64-byte cache line

void putLE16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}

Rect intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Whether the rectangle (drawing coordinates) lies inside the picture's pixels.
bool insidePicture(const UIA::Picture& picture, const Rect& rect) {
    const int64_t x = int64_t(rect.x0) + picture.origin().x;
    const int64_t y = int64_t(rect.y0) + picture.origin().y;
    return picture.pixels() && x >= 0 && y >= 0 && x + rect.width() <= picture.width() &&
           y + rect.height() <= picture.height();
}

uint8_t percent(float value) {
    const float scaled = std::round(value * 100.0f);
    if (!(scaled > 0.0f)) // NaN too
        return 0;
    return uint8_t(std::min(scaled, 100.0f));
}

// The first generation of keyboards with screens.
const std::vector<uint16_t>& defaultFirstKeyboardProducts() {
    static const std::vector<uint16_t> products = {
        DeviceIds::Product::kPlenaraDirixS25MK1, DeviceIds::Product::kPlenaraDirixS49MK1,
        DeviceIds::Product::kPlenaraDirixS61MK1, DeviceIds::Product::kPlenaraDirixS88MK1};
    return products;
}

} // namespace

HIDDisplayImplementation::HIDDisplayImplementation(DisplayOwner& owner, uint32_t width, uint32_t height,
                                                   uint32_t pixelFormat, uint32_t screenCount)
    : m_owner(owner), m_width(width), m_height(height), m_pixelFormat(pixelFormat & 0xFF),
      m_firstKeyboardProducts(defaultFirstKeyboardProducts()) {
    for (uint32_t i = 0; i < screenCount; ++i)
        m_units.push_back(std::make_unique<DisplayUnit>(i, uint16_t(width), uint16_t(height), uint8_t(pixelFormat)));
}

HIDDisplayImplementation::~HIDDisplayImplementation() = default;

void HIDDisplayImplementation::initializeUnits() {
    HIDDevice* device = m_owner.displayDevice();
    for (auto& unit : m_units) {
        std::lock_guard lock(unit->mutex());
        unit->initialize(device, m_firstKeyboardProducts);
    }
}

void HIDDisplayImplementation::initialize() {
    initializeUnits();
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

float HIDDisplayImplementation::getContrast(uint32_t screen) {
    DisplayUnit* u = unit(screen);
    if (!u)
        return 0.0f;
    std::lock_guard lock(u->mutex());
    return float(u->settingsByte(ScreenSettingsReport::kContrastOffset)) / 100.0f;
}

bool HIDDisplayImplementation::setContrast(uint32_t screen, float contrast) {
    DisplayUnit* u = unit(screen);
    if (!u)
        return false;
    const uint8_t value = percent(contrast);
    std::lock_guard lock(u->mutex());
    if (u->settingsByte(ScreenSettingsReport::kContrastOffset) == value)
        return true;
    u->setSettingsByte(ScreenSettingsReport::kContrastOffset, value);
    return u->writeSettings(m_owner.displayDevice());
}

uint32_t HIDDisplayImplementation::getBrightness(uint32_t) {
    std::lock_guard lock(m_brightnessMutex);
    return m_brightness;
}

bool HIDDisplayImplementation::setBrightness(uint32_t, uint32_t brightness) {
    const uint32_t value = std::min<uint32_t>(brightness, 100);
    std::lock_guard lock(m_brightnessMutex);
    if (value == m_brightness)
        return true;
    m_brightness = value;
    if (!m_owner.isConnected()) {
        for (auto& u : m_units) {
            std::lock_guard unitLock(u->mutex());
            u->setSettingsByte(ScreenSettingsReport::kBrightnessOffset, uint8_t(value));
        }
        return true;
    }
    return writeFirstScreenBrightness(uint8_t(value));
}

bool HIDDisplayImplementation::writeFirstScreenBrightness(uint8_t value) {
    bool written = false;
    for (auto& u : m_units) {
        std::lock_guard unitLock(u->mutex());
        u->setSettingsByte(ScreenSettingsReport::kBrightnessOffset, value);
        if (u->index() == 0)
            written = u->writeSettings(m_owner.displayDevice());
    }
    return written;
}

bool HIDDisplayImplementation::setBrightnessNow(uint32_t value) {
    return writeFirstScreenBrightness(uint8_t(std::min<uint32_t>(value, 100)));
}

bool HIDDisplayImplementation::restoreBrightness() {
    uint32_t stored = 0;
    {
        std::lock_guard lock(m_brightnessMutex);
        stored = m_brightness;
    }
    return writeFirstScreenBrightness(uint8_t(stored));
}

bool HIDDisplayImplementation::isInverted(uint32_t screen) {
    DisplayUnit* u = unit(screen);
    if (!u)
        return false;
    std::lock_guard lock(u->mutex());
    return u->settingsByte(ScreenSettingsReport::kFlagOffset) != 0;
}

bool HIDDisplayImplementation::setInverted(uint32_t screen, bool inverted) {
    DisplayUnit* u = unit(screen);
    if (!u)
        return false;
    const uint8_t value = inverted ? ScreenSettingsReport::kFlagSet : 0;
    std::lock_guard lock(u->mutex());
    if ((u->settingsByte(ScreenSettingsReport::kFlagOffset) != 0) == inverted)
        return true;
    u->setSettingsByte(ScreenSettingsReport::kFlagOffset, value);
    return u->writeSettings(m_owner.displayDevice());
}

// ---------------------------------------------------------------------------------------------------------------
// Pictures

bool HIDDisplayImplementation::fill(uint32_t value) {
    UIA::Picture picture;
    if (!picture.setSize(int32_t(m_width), int32_t(m_height), true))
        return false;
    picture.fill(value);
    bool all = true;
    for (uint32_t screen = 0; screen < m_units.size(); ++screen)
        all = sendPicture(screen, picture, 0, nullptr) && all;
    return all;
}

bool HIDDisplayImplementation::sendPicture(uint32_t screen, const UIA::Picture& picture, uint32_t, const Rect* rect) {
    DisplayUnit* u = unit(screen);
    if (!u || !m_owner.isConnected())
        return false;
    const Rect region = rect ? *rect : getScreenRect();
    std::lock_guard lock(u->mutex());
    return writeHIDRegion(*u, picture, region);
}

bool HIDDisplayImplementation::changedPart(const UIA::Picture& picture, const UIA::Picture& previous,
                                           const Rect& region, Rect& out) {
    out = Rect{};
    if (previous.width() != picture.width() || previous.height() != picture.height()) {
        // Nothing to compare with: the whole region is new.
        out = region;
        return !out.isEmpty();
    }
    Rect box;
    if (!differenceBounds(previous, picture, box))
        return false;
    // The bounds are in pixel coordinates; the region in drawing coordinates.
    const UIA::PicturePoint origin = picture.origin();
    box = Rect{box.x0 - origin.x, box.y0 - origin.y, box.x1 - origin.x, box.y1 - origin.y};
    out = intersect(box, region);
    return !out.isEmpty();
}

bool HIDDisplayImplementation::sendPictureChanges(uint32_t screen, const UIA::Picture& picture, const Rect* rect,
                                                  const UIA::Picture* previous) {
    if (!previous)
        return sendPicture(screen, picture, 0, rect);
    DisplayUnit* u = unit(screen);
    if (!u || !m_owner.isConnected())
        return false;
    Rect changed;
    if (!changedPart(picture, *previous, rect ? *rect : getScreenRect(), changed))
        return true; // nothing to show
    std::lock_guard lock(u->mutex());
    return writeHIDRegion(*u, picture, changed);
}

Rect HIDDisplayImplementation::screenRegion(const DisplayUnit& unit, const Rect& region) const {
    Rect clipped = intersect(region, Rect{0, 0, int32_t(unit.width()), int32_t(unit.height())});
    if (clipped.isEmpty())
        return Rect{};
    clipped.alignForFormat(m_pixelFormat);
    return clipped;
}

bool HIDDisplayImplementation::sendReport(HIDReport& report, HIDDevice& device, uint32_t x, uint32_t y, uint32_t width,
                                          uint32_t rows, std::size_t pixelBytes, std::size_t* fillerFrom) {
    uint8_t* bytes = report.buffer();
    putLE16(bytes + ScreenOutputReport::kXOffset, x);
    putLE16(bytes + ScreenOutputReport::kYOffset, y);
    putLE16(bytes + ScreenOutputReport::kWidthOffset, width);
    putLE16(bytes + ScreenOutputReport::kRowsOffset, rows);
    const std::size_t pixelsEnd = ScreenOutputReport::kPixelsOffset + pixelBytes;
    const std::size_t fillerEnd = fillerFrom ? std::min(*fillerFrom, report.bufferSize()) : report.bufferSize();
    if (pixelsEnd < fillerEnd)
        std::memset(bytes + pixelsEnd, ScreenOutputReport::kFiller, fillerEnd - pixelsEnd);
    if (fillerFrom)
        *fillerFrom = pixelsEnd;
    return device.writeOutputReport(report);
}

bool HIDDisplayImplementation::writeHIDStrips(DisplayUnit& unit, HIDDevice& device, const UIA::Picture& picture,
                                              const Rect& rect, uint32_t stripWidth, uint32_t rowsPerReport,
                                              uint32_t unitBytes) {
    const StripLayout layout{
        uint32_t(rect.x0), uint32_t(rect.y0), uint32_t(rect.width()), uint32_t(rect.height()), stripWidth,
        rowsPerReport,     unitBytes};
    const uint32_t strips = layout.strips();
    const uint32_t groups = layout.groups();
    ReportQueue& queue = unit.reportQueue();
    queue.prepare(unit.reportBuffer().reportId(), unit.reportBuffer().bufferSize(), layout);

    // Rows in the order the picture holds them, each row's strips into their reports in one call; the strips would
    // read a part of every row in turn, which costs far more than a whole row where the picture has left the caches.
    const uint32_t format = m_pixelFormat;
    const PixelEncoder::StripConverter convert = PixelEncoder::stripConverter(format);
    const std::size_t stride = std::size_t(picture.width());
    const UIA::PicturePoint origin = picture.origin();
    const uint32_t* row =
        picture.pixels() + std::size_t(int64_t(rect.y0) + origin.y) * stride + std::size_t(int64_t(rect.x0) + origin.x);
    std::vector<uint8_t*> outs(strips); // where each strip's part of the next row goes
    for (uint32_t group = 0; group < groups; ++group) {
        for (uint32_t s = 0; s < strips; ++s)
            outs[s] = queue.pixels(std::size_t(s) * groups + group);
        for (uint32_t r = layout.rowsOf(group); r > 0; --r, row += stride) {
            if (convert) {
                convert(outs, row, stripWidth, layout.width);
                for (uint32_t s = 0; s < strips; ++s)
                    outs[s] += std::size_t(layout.widthOf(s)) * unitBytes;
            } else {
                for (uint32_t s = 0; s < strips; ++s)
                    PixelEncoder::writePixels(row + std::size_t(s) * stripWidth, layout.widthOf(s), format, outs[s]);
            }
        }
    }
    return device.writeOutputReports(queue.reports(), queue.reportSize());
}

bool HIDDisplayImplementation::writeHIDRegion(DisplayUnit& unit, const UIA::Picture& picture, const Rect& region) {
    const uint32_t format = m_pixelFormat;
    HIDDevice* device = m_owner.displayDevice();
    const uint32_t chunk = unit.chunkSize();
    uint32_t bytesPerPixel = 0, pixelsPerByte = 1;
    uint8_t hasAlpha = 0;
    const bool runFormat = format == 80 || format == 96 || format == 97;
    if (!device || chunk == 0 || (runFormat && !m_runFormatReports) ||
        !pixelFormatInfo(format, bytesPerPixel, pixelsPerByte, hasAlpha))
        return false;
    const Rect rect = screenRegion(unit, region);
    if (rect.isEmpty() || !insidePicture(picture, rect))
        return false;
    if (unit.reportBuffer().size() < chunk + ScreenOutputReport::kPixelsOffset - 1)
        return false; // not initialised

    // Units across a row (bytes for the row format), bytes per unit, and rows (pages for the page format).
    const bool pages = format == 0;
    const bool monoRows = format == 1;
    const uint32_t across = monoRows ? uint32_t(rect.width()) / 8 : uint32_t(rect.width());
    const uint32_t unitBytes = pixelsPerByte == 8 ? 1 : bytesPerPixel;
    const uint32_t rows = pages ? uint32_t(rect.height()) / 8 : uint32_t(rect.height());
    const uint32_t x0 = monoRows ? uint32_t(rect.x0) / 8 : uint32_t(rect.x0);
    const uint32_t y0 = pages ? uint32_t(rect.y0) / 8 : uint32_t(rect.y0);

    uint32_t strips = 1;
    while ((across + strips - 1) / strips * unitBytes > chunk)
        ++strips;
    const uint32_t stripWidth = (across + strips - 1) / strips;
    const uint32_t rowsPerReport = chunk / (unitBytes * stripWidth);

    const bool colour = !pages && !monoRows;
    if (colour && strips > 1)
        return writeHIDStrips(unit, *device, picture, rect, stripWidth, rowsPerReport, unitBytes);

    const std::size_t stride = std::size_t(picture.width());
    const UIA::PicturePoint origin = picture.origin();
    const PixelEncoder::RowConverter convert = PixelEncoder::rowConverter(format);
    HIDReport& report = unit.reportBuffer();
    uint8_t* pixels = report.buffer() + ScreenOutputReport::kPixelsOffset;
    // Reports go out one after another from the same buffer: after the first, only the filler the pixels of the
    // one before covered is written again.
    std::size_t fillerFrom = report.bufferSize();
    bool all = true;
    for (uint32_t sx = 0; sx < across; sx += stripWidth) {
        const uint32_t width = std::min(stripWidth, across - sx);
        for (uint32_t ry = 0; ry < rows; ry += rowsPerReport) {
            const uint32_t count = std::min(rowsPerReport, rows - ry);
            const std::size_t bytes = std::size_t(count) * width * unitBytes;
            std::span<uint8_t> out(pixels, bytes);
            if (pages) {
                packMonoPages(picture, 0,
                              Rect{int32_t(rect.x0 + sx), int32_t(rect.y0 + 8 * ry), int32_t(rect.x0 + sx + width),
                                   int32_t(rect.y0 + 8 * (ry + count))},
                              out);
            } else if (monoRows) {
                packMonoRows(picture, 0,
                             Rect{int32_t(rect.x0 + 8 * sx), int32_t(rect.y0 + ry), int32_t(rect.x0 + 8 * (sx + width)),
                                  int32_t(rect.y0 + ry + count)},
                             out);
            } else {
                uint8_t* cursor = pixels;
                for (uint32_t r = 0; r < count; ++r) {
                    const uint32_t* row = picture.pixels() +
                                          std::size_t(int64_t(rect.y0) + ry + r + origin.y) * stride +
                                          std::size_t(int64_t(rect.x0) + sx + origin.x);
                    // A region narrower than the picture is read a part of a row at a time: fetch the rows ahead
                    // early.
                    if (ry + r + kRowsAhead < rows) {
                        const uint32_t* ahead = row + kRowsAhead * stride;
                        for (uint32_t x = 0; x < width; x += kPixelsPerLine)
                            __builtin_prefetch(ahead + x);
                    }
                    if (convert) {
                        convert(cursor, row, width);
                        cursor += std::size_t(width) * unitBytes;
                    } else {
                        PixelEncoder::writePixels(row, width, format, cursor);
                    }
                }
            }
            all = sendReport(report, *device, x0 + sx, y0 + ry, width, count, bytes, &fillerFrom) && all;
        }
    }
    return all;
}

// ---------------------------------------------------------------------------------------------------------------
// Pre-encoded data

bool HIDDisplayImplementation::writeFrameData(const ScreenFrameData& frame) {
    DisplayUnit* u = unit(frame.screenWord & ScreenFrameData::kScreenMask);
    if (!u)
        return true; // a screen the device does not have: nothing to do
    if (!m_owner.isConnected())
        return true;
    HIDDevice* device = m_owner.displayDevice();
    std::lock_guard lock(u->mutex());
    const bool pageUnits = (frame.screenWord & ScreenFrameData::kPageUnits) != 0;
    uint32_t x = frame.position >> 16, y = frame.position & 0xFFFF;
    uint32_t width = frame.size >> 16, height = frame.size & 0xFFFF;
    if (pageUnits) {
        y /= 8;
        height /= 8;
    }
    // The screen in the message's units: bytes of 8 pixels across a row screen, pages down a page screen.
    const uint8_t format = u->pixelFormat();
    const uint32_t screenWidth = format == 1 ? (u->width() + 7u) / 8 : u->width();
    const uint32_t screenHeight = pageUnits ? (u->height() + 7u) / 8 : u->height();
    const uint32_t chunk = u->chunkSize();
    const uint64_t length = frame.byteCount;
    const char* refusal = nullptr;
    if (width == 0 || height == 0)
        refusal = "an empty rectangle";
    else if (uint64_t(x) + width > screenWidth || uint64_t(y) + height > screenHeight)
        refusal = "a rectangle off the screen";
    else if (length > frame.received.size())
        refusal = "more bytes than it carries";
    else if (length / height == 0 || length / width == 0)
        refusal = "fewer bytes than its rectangle";
    else if (length / height > chunk || length / width > chunk)
        refusal = "a row or a column wider than a report";
    else if (!device || u->reportBuffer().size() < chunk + ScreenOutputReport::kPixelsOffset - 1)
        refusal = "a screen that is not initialised";
    if (refusal) {
        serverTrace(SERVER::kTraceWarning, kTraceCategory,
                    "%s: screen data for screen %u refused: %s (x %u y %u width %u height %u, %u bytes of %zu)\n",
                    u->index(), refusal, x, y, width, height, frame.byteCount, frame.received.size());
        return false;
    }
    const std::span<const uint8_t> data = frame.received.first(std::size_t(length));
    const uint32_t bytesPerRow = uint32_t(length / height);
    const uint32_t rowsPerReport = chunk / bytesPerRow;
    const uint32_t bytesPerColumn = uint32_t(length / width);
    const uint32_t columnsPerReport = chunk / bytesPerColumn;
    const uint32_t byRows = (height + rowsPerReport - 1) / rowsPerReport;
    const uint32_t byColumns = (width + columnsPerReport - 1) / columnsPerReport;
    if (byRows < byColumns && format > 1)
        return writeFrameColumns(*u, *device, x, y, width, height, bytesPerRow, columnsPerReport, data);
    return writeFrameRows(*u, *device, x, y, width, height, bytesPerRow, data);
}

bool HIDDisplayImplementation::writeFrameRows(DisplayUnit& unit, HIDDevice& device, uint32_t x, uint32_t y,
                                              uint32_t width, uint32_t height, uint32_t bytesPerRow,
                                              std::span<const uint8_t> data) {
    const uint32_t rowsPerReport = unit.chunkSize() / bytesPerRow;
    uint8_t* pixels = unit.reportBuffer().buffer() + ScreenOutputReport::kPixelsOffset;
    bool all = true;
    for (uint32_t row = 0; row < height; row += rowsPerReport) {
        const uint32_t count = std::min(rowsPerReport, height - row);
        const std::size_t bytes = std::size_t(count) * bytesPerRow;
        std::memcpy(pixels, data.data() + std::size_t(row) * bytesPerRow, bytes);
        all = sendReport(unit.reportBuffer(), device, x, y + row, width, count, bytes) && all;
    }
    return all;
}

bool HIDDisplayImplementation::writeFrameColumns(DisplayUnit& unit, HIDDevice& device, uint32_t x, uint32_t y,
                                                 uint32_t width, uint32_t height, uint32_t bytesPerRow,
                                                 uint32_t columnsPerReport, std::span<const uint8_t> data) {
    const uint32_t bytesPerPixel = bytesPerRow / width;
    uint8_t* pixels = unit.reportBuffer().buffer() + ScreenOutputReport::kPixelsOffset;
    bool all = true;
    for (uint32_t column = 0; column < width; column += columnsPerReport) {
        const uint32_t count = std::min(columnsPerReport, width - column);
        const std::size_t stripBytes = std::size_t(count) * bytesPerPixel;
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(pixels + row * stripBytes,
                        data.data() + std::size_t(row) * bytesPerRow + std::size_t(column) * bytesPerPixel, stripBytes);
        all = sendReport(unit.reportBuffer(), device, x + column, y, count, height, stripBytes * height) && all;
    }
    return all;
}

} // namespace OV::QHL2
