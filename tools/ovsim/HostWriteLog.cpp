#include "HostWriteLog.h"

#include "platform/devices/DriverControlCodes.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace OV::Tools {

namespace {

using Platform::SimulatedRequestOp;

constexpr uint8_t kFirstLEDsId = 0x80;
constexpr uint8_t kLastLEDsId = 0x8F;
// The byte that names the screen of a colour frame.
constexpr std::size_t kColourScreenOffset = QHL2::ColourFrame::kScreenOffset;

bool isReport(SimulatedRequestOp op) {
    return op == SimulatedRequestOp::WriteReport || op == SimulatedRequestOp::SetFeature;
}

bool isColourFrame(const Platform::SimulatedHostWrite& write) {
    return write.op == SimulatedRequestOp::IoControl && write.code == Platform::DriverCode::kBulkDisplayData;
}

std::string hexByte(uint8_t value) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

int le16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return at + 1 < bytes.size() ? int(bytes[at]) | int(bytes[at + 1]) << 8 : 0;
}

// The bytes after the id that differ from what was told before (nothing told: from zeros).
unsigned changedBytes(const std::vector<uint8_t>& latest, const std::vector<uint8_t>& told) {
    unsigned changed = 0;
    for (std::size_t i = 1; i < latest.size(); ++i)
        changed += latest[i] != (i < told.size() ? told[i] : 0) ? 1 : 0;
    return changed + unsigned(told.size() > latest.size() ? told.size() - latest.size() : 0);
}

std::string times(unsigned count, const char* what) {
    return count == 1 ? std::string() : " (" + std::to_string(count) + " " + what + ")";
}

} // namespace

HostWriteLog::HostWriteLog(Say say, Timing timing, DisplayScreens& colourScreens, std::filesystem::path pictures,
                           std::string name)
    : m_say(std::move(say)), m_timing(timing), m_colourScreens(colourScreens), m_pictures(std::move(pictures)),
      m_name(std::move(name)), m_teller([this](std::stop_token stop) { run(stop); }) {}

HostWriteLog::~HostWriteLog() {
    m_teller.request_stop();
    m_teller.join();
    flush();
}

HostWriteLog::Key HostWriteLog::keyOf(const Platform::SimulatedHostWrite& write) const {
    if (isReport(write.op))
        return {int(write.op), 0, write.bytes.empty() ? -1 : write.bytes.front()};
    if (isColourFrame(write))
        return {int(write.op), write.code,
                write.bytes.size() > kColourScreenOffset ? write.bytes[kColourScreenOffset] : -1};
    return {int(write.op), write.code, -1};
}

HostWriteLog::Kind HostWriteLog::makeKind(const Platform::SimulatedHostWrite& write) const {
    Kind kind;
    const int id = write.bytes.empty() ? -1 : write.bytes.front();
    if (write.op == SimulatedRequestOp::WriteReport && id >= kFirstLEDsId && id <= kLastLEDsId) {
        kind.shape = Shape::LEDs;
        kind.name = "LEDs " + hexByte(uint8_t(id));
    } else if (write.op == SimulatedRequestOp::WriteReport && id >= ReportScreens::kFirstPixelsId &&
               id < ReportScreens::kFirstPixelsId + int(ReportScreens::kMaximumScreens)) {
        kind.shape = Shape::ReportScreen;
        kind.name = "screen " + std::to_string(id - ReportScreens::kFirstPixelsId);
    } else if (write.op == SimulatedRequestOp::SetFeature && id >= ReportScreens::kFirstSettingsId) {
        kind.shape = Shape::ScreenSettings;
        kind.name = "settings " + hexByte(uint8_t(id));
    } else if (isColourFrame(write)) {
        kind.shape = Shape::ColourScreen;
        kind.name =
            std::get<2>(keyOf(write)) < 0 ? "colour frames" : "screen " + std::to_string(std::get<2>(keyOf(write)));
    } else if (isReport(write.op)) {
        kind.name = std::string(write.op == SimulatedRequestOp::SetFeature ? "feature " : "report ") +
                    (id < 0 ? "without id" : hexByte(uint8_t(id)));
    } else {
        char code[24];
        std::snprintf(code, sizeof code, "ioctl %08x", write.code);
        kind.name = code;
    }
    return kind;
}

void HostWriteLog::gather(Kind& kind, const Platform::SimulatedHostWrite& write) {
    ++kind.writes;
    kind.latest = write.bytes;
    const auto region = [&kind](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        const bool first = kind.right <= kind.left;
        kind.left = first ? left : std::min(kind.left, left);
        kind.top = first ? top : std::min(kind.top, top);
        kind.right = first ? right : std::max(kind.right, right);
        kind.bottom = first ? bottom : std::max(kind.bottom, bottom);
    };
    if (kind.shape == Shape::ReportScreen) {
        if (const auto rows = m_reportScreens.applyPixels(write.bytes); rows && rows->bottom > rows->top)
            region(0, rows->top, 1, rows->bottom);
    } else if (kind.shape == Shape::ScreenSettings) {
        m_reportScreens.applySettings(write.bytes);
    } else if (kind.shape == Shape::ColourScreen) {
        if (const auto drawn = m_colourScreens.apply(write.bytes))
            region(drawn->rectangle.x0, drawn->rectangle.y0, drawn->rectangle.x1, drawn->rectangle.y1);
        else
            kind.broken = true;
    }
}

std::string HostWriteLog::lineOf(Kind& kind) {
    std::string line;
    const unsigned writes = kind.writes;
    switch (kind.shape) {
    case Shape::LEDs: {
        // The first LEDs count as changed from dark: dark LEDs written once more, or for the first time, changed
        // nothing.
        const unsigned changed = changedBytes(kind.latest, kind.told);
        if (changed == 0)
            break;
        const auto lit = unsigned(std::count_if(kind.latest.begin() + (kind.latest.empty() ? 0 : 1), kind.latest.end(),
                                                [](uint8_t value) { return value != 0; }));
        line = kind.name + ": " + std::to_string(changed) + " of " +
               std::to_string(kind.latest.empty() ? 0 : kind.latest.size() - 1) + " changed, " + std::to_string(lit) +
               " lit" + times(writes, "reports");
        break;
    }
    case Shape::ReportScreen:
        if (kind.bottom > kind.top)
            line = kind.name + ": rows " + std::to_string(kind.top) + "-" + std::to_string(kind.bottom - 1) +
                   " updated" + times(writes, "reports");
        break;
    case Shape::ScreenSettings:
        if (kind.latest != kind.told)
            line = kind.name + ": " + std::to_string(le16(kind.latest, 1)) + "x" +
                   std::to_string(le16(kind.latest, 3)) + ", format " +
                   std::to_string(kind.latest.size() > 6 ? kind.latest[6] : 0) + ", brightness " +
                   std::to_string(kind.latest.size() > 8 ? kind.latest[8] : 0) + ", contrast " +
                   std::to_string(kind.latest.size() > 9 ? kind.latest[9] : 0) + times(writes, "writes");
        break;
    case Shape::ColourScreen:
        if (kind.broken)
            line = kind.name + ": frames that do not decode" + times(writes, "frames");
        else if (kind.right > kind.left)
            line = kind.name + ": " + std::to_string(kind.left) + "," + std::to_string(kind.top) + " to " +
                   std::to_string(kind.right) + "," + std::to_string(kind.bottom) + " updated" +
                   times(writes, "frames");
        break;
    case Shape::Other:
        if (kind.name.rfind("ioctl", 0) == 0) {
            line = kind.name + ": " + std::to_string(writes) + (writes == 1 ? " write" : " writes") + ", last " +
                   std::to_string(kind.latest.size()) + " bytes";
        } else {
            const unsigned changed = changedBytes(kind.latest, kind.told);
            if (changed != 0 || kind.told.empty())
                line = kind.name + ": " + std::to_string(changed) + " of " +
                       std::to_string(kind.latest.empty() ? 0 : kind.latest.size() - 1) + " bytes changed" +
                       times(writes, "writes");
        }
        break;
    }
    kind.told = kind.latest;
    kind.writes = 0;
    kind.left = kind.top = kind.right = kind.bottom = 0;
    kind.broken = false;
    return line;
}

void HostWriteLog::onWrite(const Platform::SimulatedHostWrite& write) {
    const std::lock_guard lock(m_mutex);
    const Key key = keyOf(write);
    auto found = m_kinds.find(key);
    if (found == m_kinds.end())
        found = m_kinds.emplace(key, makeKind(write)).first;
    Kind& kind = found->second;
    gather(kind, write);
    if (!kind.due) {
        kind.due = true;
        kind.dueAt = std::max(Clock::now() + m_timing.gather, kind.quietUntil);
        ++m_generation;
        m_changed.notify_all();
    }
}

void HostWriteLog::flush() {
    std::unique_lock lock(m_mutex);
    tellDue(lock, true);
}

void HostWriteLog::tellDue(std::unique_lock<std::mutex>& lock, bool all) {
    struct Picture {
        Shape shape;
        unsigned screen;
        std::filesystem::path file;
        bool tell;
    };
    std::vector<std::string> lines;
    std::vector<Picture> pictures;
    const Clock::time_point now = Clock::now();
    for (auto& [key, kind] : m_kinds) {
        if (!kind.due || (!all && kind.dueAt > now))
            continue;
        kind.due = false;
        kind.quietUntil = now + m_timing.quiet;
        std::string line = lineOf(kind);
        if (line.empty())
            continue;
        lines.push_back(std::move(line));
        const bool screen = kind.shape == Shape::ReportScreen || kind.shape == Shape::ColourScreen;
        if (!screen || m_pictures.empty() || std::get<2>(key) < 0)
            continue;
        const auto number =
            unsigned(std::get<2>(key) - (kind.shape == Shape::ReportScreen ? ReportScreens::kFirstPixelsId : 0));
        const auto kept = kind.shape == Shape::ReportScreen ? m_reportScreens.kept(number) : ReportScreens::Kept::Yes;
        // A screen that is not set up yet may be later (its picture is told then); why a screen has no picture is
        // told once.
        if (kept == ReportScreens::Kept::NotSetUp) {
            if (!kind.setUpMissingTold)
                lines.push_back("screen " + std::to_string(number) +
                                ": no picture yet (the host sent it no settings report " +
                                hexByte(uint8_t(ReportScreens::kFirstSettingsId + number)) + ")");
            kind.setUpMissingTold = true;
            continue;
        }
        if (kept == ReportScreens::Kept::NotDrawn) {
            if (!kind.pictureTold)
                lines.push_back("screen " + std::to_string(number) + ": no picture (its pixel format " +
                                std::to_string(m_reportScreens.format(number)) + " is not drawn)");
        } else {
            pictures.push_back({kind.shape, number,
                                m_pictures / (m_name + "-screen-" + std::to_string(number) + ".png"),
                                !kind.pictureTold});
        }
        kind.pictureTold = true;
    }
    if (lines.empty())
        return;
    lock.unlock();
    for (const std::string& line : lines)
        m_say(line);
    for (const Picture& picture : pictures) {
        std::error_code error;
        std::filesystem::create_directories(m_pictures, error);
        if (!error)
            error = picture.shape == Shape::ReportScreen ? m_reportScreens.save(picture.screen, picture.file)
                                                         : m_colourScreens.save(picture.screen, picture.file);
        if (picture.tell)
            m_say("screen " + std::to_string(picture.screen) +
                  (error ? ": cannot save its picture as " + picture.file.string() + ": " + error.message()
                         : ": its picture is " + picture.file.string() + " (PNG, rewritten as it changes)"));
    }
    lock.lock();
}

void HostWriteLog::run(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        std::optional<Clock::time_point> next;
        for (const auto& [key, kind] : m_kinds) {
            if (kind.due && (!next || kind.dueAt < *next))
                next = kind.dueAt;
        }
        // Without anything gathered the teller sleeps until a write comes; a new kind may be due earlier.
        const uint64_t seen = m_generation;
        const auto woken = [this, seen] { return m_generation != seen; };
        if (next)
            m_changed.wait_until(lock, stop, *next, woken);
        else
            m_changed.wait(lock, stop, woken);
        tellDue(lock, false);
    }
}

} // namespace OV::Tools
