#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"

#include "OV/BRAKKA/Logger.h"
#include "OV/BRKCOMMON/HOSTING/PluginUIDFactories.h"
#include "OV/GP/Init.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"
#include "OV/UIA/WindowBase.h"
#include "platform/folders/FolderChain.h"
#include "platform/process/MemoryLimit.h"
#include "platform/process/ParentWatch.h"

#include <chrono>
#include <cstdio>
#include <memory>

namespace OV::BRAKKA::HOSTING {

namespace {

constexpr const char* kProductName = "FxcensusApp64";
constexpr const char* kLogFolderName = "FxcensusApp";
constexpr const char* kLogFileName = "FxcensusApp.log";
// Once the host ended, a scanner that does not notice it within the grace (a plug-in holds its thread) is ended
// with this status; one that noticed has the orderly time to close its section and log and end on its own.
constexpr int kHostGoneExitStatus = 3;
constexpr std::chrono::milliseconds kHostGoneGrace{500};
constexpr std::chrono::milliseconds kHostGoneOrderlyTime{10000};

// Limits the scanner's memory as its setting says, before any plug-in is opened; answers the limit in force (0:
// none). A limit that cannot be set is reported, and the scanner runs without.
std::uint64_t limitMemory() {
    std::int32_t megabytes = kDefaultMemoryLimitMB;
    GP::registryGetInt(kMemoryLimitSetting, kDefaultMemoryLimitMB, megabytes, GP::kRegistryScopeUserThenMachine);
    if (megabytes <= 0)
        return 0;
    const std::uint64_t bytes = std::uint64_t(megabytes) << 20;
    if (const GP::Status limited = Platform::limitDataMemory(bytes); !limited) {
        std::fprintf(stderr, "FxcensusApp: no memory limit: %s\n", limited.error().message().c_str());
        return 0;
    }
    return Platform::dataMemoryLimit();
}

} // namespace

std::filesystem::path scannerLogFilePath() {
    return GP::knownFolderLocalAppData() / kLogFolderName / kLogFileName;
}

FxcensusMainModule::FxcensusMainModule() = default;
FxcensusMainModule::~FxcensusMainModule() = default;

bool FxcensusMainModule::init() {
    // The scanner must never outlive its host: without a watch on it, it does not start.
    GP::Expected<std::unique_ptr<Platform::ParentWatch>> watch =
        Platform::ParentWatch::start(kHostGoneExitStatus, kHostGoneGrace, kHostGoneOrderlyTime);
    if (!watch) {
        std::fprintf(stderr, "FxcensusApp: cannot watch the host: %s\n", watch.error().message().c_str());
        return false;
    }
    m_hostWatch = std::move(*watch);
    OV::BRKCOMMON::HOSTING::registerPluginUIDFactories();
    // The scanner hears of no device changes.
    GP::setUseDeviceNotifications(false);
    GP::Init_GP(GP::fourCC('s', 'c', 'a', 'n'), kProductName);
    GP::setRegistryRoot(kProductName);
    OV::UIA::initUIA();
    Logger::enableDrain(true);
    // Without a state folder the scanner runs without its log file.
    try {
        const std::filesystem::path logFile = scannerLogFilePath();
        // From the user's state folder on, the maker's folder and the log's are made private and opened without
        // following a link, as an installer would make them; the logger itself creates no folder. A linked folder
        // is refused: the scanner then runs without its log file and says why.
        const std::filesystem::path trusted = logFile.parent_path().parent_path().parent_path();
        const GP::Expected<Platform::OwnedDescriptor> folder =
            Platform::openFolderBelow(trusted, logFile.parent_path().lexically_relative(trusted), true);
        if (!folder)
            std::fprintf(stderr, "FxcensusApp: no log file: %s\n", folder.error().message().c_str());
        Logger::setLogFile(false, logFile, false, trusted);
    } catch (const std::filesystem::filesystem_error& error) {
        std::fprintf(stderr, "FxcensusApp: no log file: %s\n", error.what());
    }
    auto scanner = std::make_unique<FxcensusApplication>();
    scanner->setHostWatch(m_hostWatch.get());
    scanner->setMemoryLimit(limitMemory());
    std::unique_ptr<OV::UIA::IApplication> application = std::move(scanner);
    return registerApplication(application);
}

void FxcensusMainModule::shutdown(bool) {
    unregisterApplication();
    OV::UIA::shutdownUIA();
    LoggerFile::close();
    Logger::drain();
    GP::shutdownRegistry();
    GP::shutdownGP();
    m_hostWatch.reset();
}

} // namespace OV::BRAKKA::HOSTING
