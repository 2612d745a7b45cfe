#include "OV/QHL2/HWLog.h"

#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"

#include <filesystem>
#include <unistd.h>

namespace OV::QHL2 {

namespace {

constexpr const char* kTraceSetting = "EnableIPCTrace";
constexpr const char* kLogFileName = "Assignery.log";

// The editor's log file in the per-user log folder, or null when it cannot be opened.
std::FILE* openLogFile() {
    try {
        const int fd = GP::openPrivateFile(GP::userLogFolder() / kLogFileName, GP::PrivateFileMode::Truncate);
        if (fd < 0) {
            return nullptr;
        }
        std::FILE* file = ::fdopen(fd, "w");
        if (file == nullptr) {
            ::close(fd);
        }
        return file;
    } catch (const std::filesystem::filesystem_error&) {
        return nullptr;
    }
}

} // namespace

std::unique_ptr<EditorIPCLog> EditorIPCLog::setUp() {
    bool enabled = false;
    GP::registryGetBool(kTraceSetting, false, enabled, GP::kRegistryScopeUserThenMachine);
    std::FILE* file = nullptr;
    if (enabled) {
        file = openLogFile();
        if (file != nullptr) {
            setLogOutput(2, file);
        }
        setLogLevel(kLogDetail);
    }
    initLogChannels();
    return std::unique_ptr<EditorIPCLog>(new EditorIPCLog(file));
}

EditorIPCLog::~EditorIPCLog() {
    if (m_file != nullptr) {
        setLogOutput(0);
        std::fclose(m_file);
    }
}

} // namespace OV::QHL2
