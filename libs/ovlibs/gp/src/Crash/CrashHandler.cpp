#include "OV/GP/CrashHandler.h"

#include "OV/GP/KnownFolders.h"
#include "platform/crash/CrashProcesses.h"
#include "platform/crash/CrashSignals.h"
#include "platform/crash/CrashTime.h"
#include "platform/crash/MinidumpWriter.h"
#include "platform/folders/UserFolders.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

namespace OV::GP {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxNameCharacters = 4095;
constexpr std::size_t kMaxPathCharacters = 4095;
constexpr std::size_t kMaxMessageCharacters = 8191;
// The dump type flags recorded in a minidump's header: indirectly referenced memory and scanned memory.
constexpr uint64_t kMiniDumpTypeFlags = 0x50;

// Everything the crash path reads, prepared by installCrashHandler.
struct CrashHandlerData {
    std::atomic<int32_t> state{CrashHandlerDisabled};
    // The thread writing the dumps; other faulting threads wait for it so that the process does not end mid-dump.
    std::atomic<int> dumpingThread{0};
    std::mutex installMutex;
    uint32_t mode = 0;
    std::string applicationName;
    std::string fullDumpPath;
    std::string miniDumpPath;
    std::string messageText;
    std::unique_ptr<Platform::CrashMessage> message;
    std::unique_ptr<Platform::CoreDumper> coreDumper;
};

CrashHandlerData& data() {
    static CrashHandlerData instance;
    return instance;
}

Platform::MinidumpWriter& minidumpWriter() {
    static Platform::MinidumpWriter writer;
    return writer;
}

// Cuts a UTF-8 text to at most `limit` characters, never inside a character.
std::string limitCharacters(std::string_view text, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((uint8_t(text[i]) & 0xc0) == 0x80)
            continue;
        if (++characters > limit)
            return std::string(text.substr(0, i));
    }
    return std::string(text);
}

fs::path crashLogFolder(const std::string& applicationName) {
    fs::path folder;
    try {
        folder = userCrashFolder();
    } catch (const fs::filesystem_error&) {
    }
    if (folder.empty())
        folder = tempFolder() / vendorFolderName();
    if (!applicationName.empty())
        folder /= applicationName;
    folder /= "Crashlogs";
    if (const GP::Status made = Platform::makePrivateDirectory(folder); !made)
        throw fs::filesystem_error("Could not create the crash-log folder", folder, made.error().code());
    return folder;
}

std::string replaceReservedCharacters(std::string name) {
    for (char& c : name)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return name;
}

std::string formatMessage(const std::string& applicationName, const std::string& dumpPath) {
    const char* format = "%s has encountered a major problem and has been terminated.\n\n"
                         "A crashlog file has been created at the following location:\n\n%s\n\n"
                         "Please provide this crashlog to the Orvanta technical support.\n\n"
                         "Thank you for your cooperation!";
    const int length = std::snprintf(nullptr, 0, format, applicationName.c_str(), dumpPath.c_str());
    std::string text(std::size_t(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, applicationName.c_str(), dumpPath.c_str());
    return limitCharacters(text, kMaxMessageCharacters);
}

void prepare(CrashHandlerData& d, std::string_view applicationName, uint32_t mode) {
    const std::string name = limitCharacters(applicationName, kMaxNameCharacters);
    const fs::path folder = crashLogFolder(name);
    const std::string baseName =
        replaceReservedCharacters(name + " - " + Platform::formatLocalDateTime(std::time(nullptr)));
    d.mode = mode;
    d.applicationName = name;
    d.fullDumpPath = limitCharacters((folder / (baseName + "-full.ovcrash")).string(), kMaxPathCharacters);
    d.miniDumpPath = limitCharacters((folder / (baseName + "-mini.ovcrash")).string(), kMaxPathCharacters);
    d.messageText = formatMessage(name, mode == kCrashDumpFull ? d.fullDumpPath : d.miniDumpPath);
    d.message = std::make_unique<Platform::CrashMessage>(d.applicationName, d.messageText);
    d.coreDumper.reset();
    if ((mode & kCrashDumpFull) != 0)
        d.coreDumper = std::make_unique<Platform::CoreDumper>(Platform::findOnPath("gcore"));
    minidumpWriter();
}

bool recordCallback(Platform::MinidumpCallbackKind kind) {
    return miniDumpCallback(static_cast<int>(kind));
}

bool writeMinidumpFile(const char* path, const CrashException* exception) {
    // A dump the disk had no room for leaves nothing at its name.
    Platform::DumpTarget file;
    if (!file.open(path))
        return false;
    const Platform::CrashSignal crash{exception != nullptr ? exception->signal : 0,
                                      exception != nullptr ? exception->signalInfo : nullptr,
                                      exception != nullptr ? exception->machineContext : nullptr};
    const bool written = minidumpWriter().write(file.descriptor(), exception != nullptr ? &crash : nullptr,
                                                kMiniDumpTypeFlags, recordCallback);
    if (!written) {
        file.discard();
        return false;
    }
    return file.commit();
}

// Every fault signal of the process arrives here once the handler was installed.
void onCrashSignal(const Platform::CrashSignal& signal) {
    const CrashException exception{signal.signal, signal.signalInfo, signal.machineContext};
    crashFilter(&exception);
    // Another thread still writing dumps: wait for it, so that this fault does not end the process under it.
    auto& d = data();
    const int self = Platform::currentThreadId();
    for (int dumping = d.dumpingThread.load(); dumping != 0 && dumping != self; dumping = d.dumpingThread.load())
        Platform::sleepMilliseconds(10);
}

} // namespace

bool installCrashHandler(std::string_view applicationName, uint32_t mode) {
    auto& d = data();
    std::lock_guard lock(d.installMutex);
    if (d.state.load() != CrashHandlerDisabled) {
        d.state.store(CrashHandlerArmed);
        return true;
    }
    // Prepared before arming, so that a fault never sees half-made paths.
    prepare(d, applicationName, mode);
    Platform::installCrashSignalHandlers(onCrashSignal);
    d.state.store(CrashHandlerArmed);
    return true;
}

int32_t disableCrashHandler() {
    return data().state.exchange(CrashHandlerDisabled);
}

CrashFilterResult crashFilter(const CrashException* exception) {
    auto& d = data();
    // The dump is claimed before the handler fires: a thread faulting at the same moment then already finds it under
    // way and waits (onCrashSignal) instead of ending the process in the middle of the dump.
    int nobody = 0;
    if (!d.dumpingThread.compare_exchange_strong(nobody, Platform::currentThreadId()))
        return CrashFilterResult::ContinueSearch;
    int32_t expected = CrashHandlerArmed;
    if (!d.state.compare_exchange_strong(expected, CrashHandlerFired)) {
        d.dumpingThread.store(0);
        return CrashFilterResult::ContinueSearch;
    }
    if ((d.mode & kCrashDumpFull) != 0 && d.coreDumper != nullptr)
        d.coreDumper->dump(d.fullDumpPath.c_str());
    // The mini dump is written even when the full dump failed: the message may name it, and it is the part that
    // most often survives what broke the full dump.
    if ((d.mode & kCrashDumpMini) != 0)
        writeMinidumpFile(d.miniDumpPath.c_str(), exception);
    d.message->show();
    d.dumpingThread.store(0);
    return CrashFilterResult::ContinueSearch;
}

bool miniDumpCallback(int callbackKind) {
    return callbackKind >= 0 && callbackKind <= 4;
}

bool writeMiniDump(const std::string& path, int kind, const CrashException* exception) {
    if (kind == kMiniDumpKindMini)
        return writeMinidumpFile(path.c_str(), exception);
    if (kind == kMiniDumpKindFull) {
        auto& d = data();
        if (d.coreDumper != nullptr)
            return d.coreDumper->dump(path.c_str());
        return Platform::CoreDumper(Platform::findOnPath("gcore")).dump(path.c_str());
    }
    return false;
}

std::string preparedCrashDumpPath(int kind) {
    auto& d = data();
    std::lock_guard lock(d.installMutex);
    return kind == kMiniDumpKindFull ? d.fullDumpPath : kind == kMiniDumpKindMini ? d.miniDumpPath : std::string();
}

std::string preparedCrashMessage() {
    auto& d = data();
    std::lock_guard lock(d.installMutex);
    return d.messageText;
}

} // namespace OV::GP
