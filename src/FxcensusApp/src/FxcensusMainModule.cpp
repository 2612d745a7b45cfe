#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"

#include "OV/BRAKKA/Logger.h"
#include "OV/BRKCOMMON/HOSTING/PluginUIDFactories.h"
#include "OV/GP/Init.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"
#include "OV/UIA/WindowBase.h"
#include "platform/folders/UserFolders.h"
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
        // The folder is made private, as an installer would make it; the logger itself creates no folder. Without
        // it the logger reports that it could not create its file.
        static_cast<void>(Platform::makePrivateDirectory(logFile.parent_path()));
        Logger::setLogFile(false, logFile, false);
    } catch (const std::filesystem::filesystem_error&) {
    }
    auto scanner = std::make_unique<FxcensusApplication>();
    scanner->setHostWatch(m_hostWatch.get());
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
