// The trace settings from the product settings, the log file, and the 'T' commands that read and change them.

#include "OV/QHL2/SERVER/IPCServer.h"

#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"
#include "core/RequestText.h"
#include "core/ServerTrace.h"
#include "ipc/PeerRights.h"

#include <chrono>
#include <limits>
#include <thread>

namespace OV::QHL2::SERVER {

namespace {

constexpr const char* kCategoriesSetting = "TraceCategories";
constexpr const char* kReportLevelSetting = "TraceReportLevel";
constexpr const char* kDefaultCategories[] = {"Debug",      "Device",      "FX2Device", "HIDDevice", "IPC",
                                              "OVUCDevice", "Pedal.Event", "Server",    "USBDevice"};
constexpr auto kQuietingPause = std::chrono::milliseconds(250);
constexpr uint8_t kQuietLevel = 2;
constexpr uint32_t kAllGroups = 4;
constexpr uint32_t kLastDestination = 2;

constexpr uint32_t kAddCategories = makeCode('T', '+', 'c');
constexpr uint32_t kSetCategories = makeCode('T', 's', 'c');
constexpr uint32_t kRemoveCategories = makeCode('T', '-', 'c');
constexpr uint32_t kClearCategories = makeCode('T', 'c', 'c');
constexpr uint32_t kReadCategories = makeCode('T', 'r', 'c');
constexpr uint32_t kGetCategories = makeCode('T', 'g', 'c');
constexpr uint32_t kSetLevel = makeCode('T', 's', 'l');
constexpr uint32_t kReadLevel = makeCode('T', 'r', 'l');
constexpr uint32_t kGetLevel = makeCode('T', 'g', 'l');
constexpr uint32_t kSetDestination = makeCode('T', 's', 'd');
constexpr uint32_t kResetDestination = makeCode('T', 'r', 'd');
constexpr uint32_t kGetDestination = makeCode('T', 'g', 'd');

// The commands that change the trace settings or the log file.
bool changesSettings(uint32_t code) {
    switch (code) {
    case kAddCategories:
    case kSetCategories:
    case kRemoveCategories:
    case kClearCategories:
    case kReadCategories:
    case kSetLevel:
    case kReadLevel:
    case kSetDestination:
    case kResetDestination:
        return true;
    default:
        return false;
    }
}

template <typename Function> void forEachItem(std::string_view list, Function function) {
    while (!list.empty()) {
        const size_t end = list.find(';');
        const std::string_view item = list.substr(0, end);
        if (!item.empty()) {
            function(item);
        }
        if (end == std::string_view::npos) {
            break;
        }
        list.remove_prefix(end + 1);
    }
}

// Lets writers of low-level lines finish before a change: the report level goes to 2 for a pause and the change,
// and back afterwards (also when the change fails). Only when the current level is at most quietBelow.
template <typename Change> void quieted(uint8_t quietBelow, Change change) {
    TraceSettings& settings = TraceSettings::instance();
    const uint8_t level = settings.reportLevel();
    if (level > quietBelow) {
        change();
        return;
    }
    settings.setTraceReportLevel(kQuietLevel);
    std::this_thread::sleep_for(kQuietingPause);
    try {
        change();
    } catch (...) {
        settings.setTraceReportLevel(level);
        throw;
    }
    settings.setTraceReportLevel(level);
}

// Categories change quietly below report level 2, destinations below level 4.
constexpr uint8_t kCategoryQuietBelow = 1;
constexpr uint8_t kDestinationQuietBelow = 3;

uint32_t traceStreamKind(TraceDestination destination) {
    return uint32_t(destination);
}

void setGroup(uint32_t group, TraceDestination destination) {
    TraceSettings& settings = TraceSettings::instance();
    const size_t first = group == kAllGroups ? 0 : (group <= 1 ? 0 : 2);
    const size_t last = group == kAllGroups ? 3 : first + 1;
    for (size_t index = first; index <= last; ++index) {
        settings.setDestination(index, destination);
    }
}

} // namespace

void IPCServer::initTracing() {
    readTraceCategories();
    readTraceReportLevel();
}

void IPCServer::readTraceCategories() {
    TraceSettings& settings = TraceSettings::instance();
    std::string list;
    if (GP::registryGetString(kCategoriesSetting, nullptr, list, GP::kRegistryScopeUserThenMachine)) {
        forEachItem(list, [&](std::string_view name) { settings.addTraceCategory(name); });
        return;
    }
    for (const char* name : kDefaultCategories) {
        settings.addTraceCategory(name);
    }
}

void IPCServer::readTraceReportLevel() {
    int32_t level = kDefaultReportLevel;
    if (!GP::registryGetInt(kReportLevelSetting, kDefaultReportLevel, level, GP::kRegistryScopeUserThenMachine) ||
        level < 0 || level > kMaxReportLevel) {
        level = kDefaultReportLevel;
    }
    TraceSettings::instance().setTraceReportLevel(unsigned(level));
}

std::string IPCServer::logFilePath() {
    std::lock_guard lock(m_logPathMutex);
    if (m_logFilePath.empty()) {
        const std::string name = getName();
        const std::filesystem::path folder = GP::userLogFolder(); // created, private to this user
        m_logFilePath = (folder / ((name.empty() ? std::string(kDefaultServerName) : name) + ".log")).string();
    }
    return m_logFilePath;
}

bool IPCServer::handleTraceMessage(Message& request) {
    TraceSettings& settings = TraceSettings::instance();
    const uint32_t code = request.code();
    auto text = [&] { return receivedText(request, Message::kStringOffset, std::numeric_limits<size_t>::max()); };

    if (changesSettings(code) && !currentPeerMayChangeService()) {
        const std::optional<PeerIdentity> peer = currentPeer();
        serverTrace(kTraceWarning, "Server", "%s: Refused a trace command of user %u\n",
                    peer ? unsigned(peer->uid) : 0u);
        return true; // recognised, and nothing changed
    }

    if (code == kSetDestination && request.word(WordFrame::kValueOffset) == uint32_t(TraceDestination::LogFile) &&
        request.word(WordFrame::kSubjectOffset) <= kAllGroups && !settings.isLogFileOpen()) {
        settings.openLogFile(logFilePath()); // a file that cannot be opened loses the lines routed to it
    }

    std::lock_guard lock(settings.commandMutex());
    switch (code) {
    case kAddCategories:
    case kSetCategories:
    case kRemoveCategories:
        if (const std::optional<std::string> list = text()) {
            quieted(kCategoryQuietBelow, [&] {
                if (code == kSetCategories) {
                    settings.clearTraceCategories();
                }
                forEachItem(*list, [&](std::string_view name) {
                    if (code == kRemoveCategories) {
                        settings.removeCategory(name);
                    } else {
                        settings.addTraceCategory(name);
                    }
                });
            });
        }
        return true;

    case kClearCategories:
        quieted(kCategoryQuietBelow, [&] { settings.clearTraceCategories(); });
        return true;

    case kReadCategories:
        quieted(kCategoryQuietBelow, [&] {
            settings.clearTraceCategories();
            readTraceCategories();
        });
        return true;

    case kGetCategories: {
        std::string joined;
        for (const std::string& name : settings.categories()) {
            if (!joined.empty()) {
                joined += ';';
            }
            joined += name;
        }
        request.setReplyStringUTF8(joined);
        return true;
    }

    case kSetLevel:
        settings.setTraceReportLevel(request.byteAt(WordFrame::kSubjectOffset));
        return true;

    case kReadLevel:
        readTraceReportLevel();
        return true;

    case kGetLevel:
        request.setWord(WordFrame::kSubjectOffset, settings.reportLevel());
        request.setReply(WordFrame::kSubjectOffset, WordFrame::kWordSize);
        return true;

    case kSetDestination: {
        const uint32_t group = request.word(WordFrame::kSubjectOffset);
        const uint32_t destination = request.word(WordFrame::kValueOffset);
        if (group <= kAllGroups && destination <= kLastDestination) {
            quieted(kDestinationQuietBelow, [&] { setGroup(group, TraceDestination(destination)); });
        }
        return true;
    }

    case kResetDestination: {
        const uint32_t group = request.word(WordFrame::kSubjectOffset);
        if (group <= kAllGroups) {
            quieted(kDestinationQuietBelow, [&] {
                setGroup(group, TraceDestination::None);
                if (group == kAllGroups) {
                    settings.closeLogFile();
                }
            });
        }
        return true;
    }

    case kGetDestination:
        request.setWord(WordFrame::kValueOffset,
                        traceStreamKind(settings.destination(request.byteAt(WordFrame::kSubjectOffset))));
        request.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
        return true;

    default:
        return false;
    }
}

} // namespace OV::QHL2::SERVER
