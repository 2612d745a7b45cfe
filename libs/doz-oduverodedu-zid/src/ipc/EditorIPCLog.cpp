#include "OV/QHL2/HWLog.h"

#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"

#include <filesystem>
#include <utility>

namespace OV::QHL2 {

namespace {

constexpr const char* kTraceSetting = "EnableIPCTrace";
constexpr const char* kLogFileName = "Assignery.log";

// The editor's log file in the per-user log folder, or null when it cannot be opened.
Platform::FileStream openLogFile() {
    try {
        return Platform::adoptDescriptorAsStream(
            GP::openPrivateFile(GP::userLogFolder() / kLogFileName, GP::PrivateFileMode::Truncate), "w");
    } catch (const std::filesystem::filesystem_error&) {
        return {};
    }
}

} // namespace

std::unique_ptr<EditorIPCLog> EditorIPCLog::setUp() {
    bool enabled = false;
    GP::registryGetBool(kTraceSetting, false, enabled, GP::kRegistryScopeUserThenMachine);
    Platform::FileStream file;
    if (enabled) {
        file = openLogFile();
        if (file) {
            setLogOutput(2, file.get());
        }
        setLogLevel(kLogDetail);
    }
    initLogChannels();
    return std::unique_ptr<EditorIPCLog>(new EditorIPCLog(std::move(file)));
}

EditorIPCLog::~EditorIPCLog() {
    if (m_file) {
        setLogOutput(0); // before the stream closes
    }
}

} // namespace OV::QHL2
