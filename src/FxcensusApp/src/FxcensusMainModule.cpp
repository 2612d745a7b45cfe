#include "OV/BRAKKA/HOSTING/FxcensusApplication.h"

#include "OV/BRAKKA/Logger.h"
#include "OV/BRKCOMMON/HOSTING/PluginUIDFactories.h"
#include "OV/GP/Init.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"
#include "OV/UIA/WindowBase.h"
#include "platform/folders/UserFolders.h"

#include <memory>

namespace OV::BRAKKA::HOSTING {

namespace {

constexpr const char* kProductName = "FxcensusApp64";
constexpr const char* kLogFolderName = "FxcensusApp";
constexpr const char* kLogFileName = "FxcensusApp.log";

} // namespace

std::filesystem::path scannerLogFilePath() {
    return GP::knownFolderLocalAppData() / kLogFolderName / kLogFileName;
}

bool FxcensusMainModule::init() {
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
        // The folder is made private, as an installer would make it; the logger itself creates no folder.
        Platform::makePrivateDirectory(logFile.parent_path());
        Logger::setLogFile(false, logFile, false);
    } catch (const std::filesystem::filesystem_error&) {
    }
    std::unique_ptr<OV::UIA::IApplication> application = std::make_unique<FxcensusApplication>();
    return registerApplication(application);
}

void FxcensusMainModule::shutdown(bool) {
    unregisterApplication();
    OV::UIA::shutdownUIA();
    LoggerFile::close();
    Logger::drain();
    GP::shutdownRegistry();
    GP::shutdownGP();
}

} // namespace OV::BRAKKA::HOSTING
