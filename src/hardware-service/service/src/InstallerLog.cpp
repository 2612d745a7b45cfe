/*
 * Turns numbered setup steps and Windows service error codes into readable lines and appends them
 * to a log file named after program and version. The step number picks an entry in a fixed table,
 * the error code picks a name within that entry, and the result goes out under a line with the
 * local time. Service states and whole status records are put into words by the same code-to-name
 * lookup. All writing goes through append(), which opens and closes the file on each call and
 * drops the text when the file can't be opened.
 */
#include "OV/VAR1/InstallerLog.h"

#include "OV/GP/KnownFolders.h"
#include "platform/files/WriteAll.h"

#include <array>
#include <ctime>
#include <unistd.h>
#include <utility>
#include <vector>

namespace OV::VAR1 {

namespace {

// What the log says for one setup step: the heading, then the name found for the error code, or
// the unknown text when the list has no such code. stepText() joins the parts without a separator.
struct Step {
    const char* heading;
    std::vector<std::pair<uint32_t, const char*>> names;
    const char* unknown; // null: the heading alone for every code
};

// Shared by steps 1 and 5, the two OpenSCManager entries. steps() copies this list when it builds
// its table, so steps() must not run before this file's globals are initialised.
const std::vector<std::pair<uint32_t, const char*>> kOpenManagerNames = {
    {5, "ERROR_ACCESS_DENIED"}, {183, "ERROR_ALREADY_EXISTS "}, {1065, "ERROR_DATABASE_DOES_NOT_EXIST"}};
// Shared by steps 10 to 13, the four CloseServiceHandle entries.
const std::vector<std::pair<uint32_t, const char*>> kCloseNames = {{6, "ERROR_INVALID_HANDLE"}};

// The order is a contract: callers name a step by its 1-based position, so 1 is OpenSCManager of
// an install, 8 is ControlService and 9 is DeleteService. Moving or inserting an entry would file
// later errors under the wrong heading. The array size must match the number of entries, because a
// surplus element would have a null heading, from which no string can be built.
const std::array<Step, 13>& steps() {
    static const std::array<Step, 13> table = {{
        {"installService OpenSCManager Error. ", kOpenManagerNames, "Unknown OpenSCManager Error. "},
        {"installService CreateService Error. ",
         {{5, "ERROR_ACCESS_DENIED"},
          {6, "ERROR_INVALID_HANDLE"},
          {87, "ERROR_INVALID_PARAMETER"},
          {123, "ERROR_INVALID_NAME"},
          {1057, "ERROR_INVALID_SERVICE_ACCOUNT"},
          {1059, "ERROR_CIRCULAR_DEPENDENCY"},
          {1072, "ERROR_SERVICE_MARKED_FOR_DELETE"},
          {1073, "ERROR_SERVICE_EXISTS"},
          {1078, "ERROR_DUPLICATE_SERVICE_NAME"}},
         "Unknown CreateService Error. "},
        {"installService ChangeServiceConfig2 Error. ", {}, nullptr},
        {"installService StartService Error. ",
         {{3, "ERROR_PATH_NOT_FOUND"},
          {5, "ERROR_ACCESS_DENIED"},
          {6, "ERROR_INVALID_HANDLE"},
          {1053, "ERROR_SERVICE_REQUEST_TIMEOUT"},
          {1054, "ERROR_SERVICE_NO_THREAD"},
          {1055, "ERROR_SERVICE_DATABASE_LOCKED"},
          {1056, "ERROR_SERVICE_ALREADY_RUNNING"},
          {1058, "ERROR_SERVICE_DISABLED"},
          {1068, "ERROR_SERVICE_DEPENDENCY_FAIL"},
          {1069, "ERROR_SERVICE_LOGON_FAILED"},
          {1072, "ERROR_SERVICE_MARKED_FOR_DELETE"},
          {1075, "ERROR_SERVICE_DEPENDENCY_DELETED"}},
         "Unknown StartService Error. "},
        {"removeService OpenSCManager Error. ", kOpenManagerNames, "Unknown OpenSCManager Error. "},
        {"removeService OpenService Error. ",
         {{5, "ERROR_ACCESS_DENIED"},
          {6, "ERROR_INVALID_HANDLE"},
          {123, "ERROR_INVALID_NAME "},
          {1060, "ERROR_SERVICE_DOES_NOT_EXIST"}},
         "Unknown OpenService Error. "},
        {"removeService QueryServiceStatusEx Error.",
         {{5, "ERROR_ACCESS_DENIED"},
          {6, "ERROR_INVALID_HANDLE"},
          {87, "ERROR_INVALID_PARAMETER"},
          {122, "ERROR_INSUFFICIENT_BUFFER"},
          {124, "ERROR_INVALID_LEVEL"},
          {1115, "ERROR_SHUTDOWN_IN_PROGRESS"}},
         "Unknown QueryServiceStatusEx Error. "},
        {"removeService ControlService Error. ",
         {{5, "ERROR_ACCESS_DENIED"},
          {6, "ERROR_INVALID_HANDLE "},
          {87, "ERROR_INVALID_PARAMETER"},
          {1051, "ERROR_DEPENDENT_SERVICES_RUNNING"},
          {1052, "ERROR_INVALID_SERVICE_CONTROL"},
          {1053, "ERROR_SERVICE_REQUEST_TIMEOUT"},
          {1061, "ERROR_SERVICE_CANNOT_ACCEPT_CTRL"},
          {1062, "ERROR_SERVICE_NOT_ACTIVE"},
          {1115, "ERROR_SHUTDOWN_IN_PROGRESS"}},
         "Unknown ControlService Error. "},
        {"removeService DeleteService Error. ",
         {{5, "ERROR_ACCESS_DENIED"}, {6, "ERROR_INVALID_HANDLE"}, {1072, "ERROR_SERVICE_MARKED_FOR_DELETE"}},
         "Unknown DeleteService Error. "},
        {"installService CloseServiceHandle of Service Error. ", kCloseNames, "Unknown CloseServiceHandle Error. "},
        {"installService CloseServiceHandle of SCManager Error. ", kCloseNames, "Unknown CloseServiceHandle Error. "},
        {"removeService CloseServiceHandle of Service Error. ", kCloseNames, "Unknown CloseServiceHandle Error. "},
        {"removeService CloseServiceHandle of SCManager Error. ", kCloseNames, "Unknown CloseServiceHandle Error. "},
    }};
    return table;
}

// Takes the first entry whose code is equal to the value. The fallback is returned as it came, so
// callers that join the result to a string must not pass null; stepText() checks for that first.
const char* nameOf(const std::vector<std::pair<uint32_t, const char*>>& names, uint32_t value, const char* otherwise) {
    for (const auto& [code, name] : names) {
        if (code == value) {
            return name;
        }
    }
    return otherwise;
}

constexpr const char* kUnknownStatus = "Unknown Status.";
constexpr const char* kStatusPrefix = "removeService ControlService ssStatus ";

std::string timeLine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char buffer[64] = {};
    // If the time can't be converted, a bare line feed still puts the entry's text on a line of
    // its own.
    if (::localtime_r(&now, &local) == nullptr || ::asctime_r(&local, buffer) == nullptr) {
        return "\n";
    }
    return buffer; // ends in its own line feed
}

} // namespace

// For program "devicehost" and version "1.2" the file is "Installer Log/devicehost 1.2 Setup PC
// Log.ini" under the user's log folder, so each version gets its own log.
std::filesystem::path InstallerLog::defaultPath(const std::string& programName, const std::string& version) {
    return GP::userLogFolder() / "Installer Log" / (programName + " " + version + " Setup PC Log.ini");
}

void InstallerLog::append(const std::string& text) const {
    std::error_code ignored;
    // An error here is not acted on, since the open below decides whether the entry can be
    // written.
    std::filesystem::create_directories(m_file.parent_path(), ignored);
    const int fd = GP::openPrivateFile(m_file, GP::PrivateFileMode::Append);
    if (fd < 0) {
        return; // the entry is lost, and nothing else reports it
    }
    Platform::writeAll(fd, text);
    ::close(fd);
}

void InstallerLog::writeInstallerLog(const std::string& text) const {
    append(timeLine() + text + "\n");
}

// stepText(6, 1060) gives "removeService OpenService Error. ERROR_SERVICE_DOES_NOT_EXIST"; with
// code 7, which step 6 doesn't list, it ends in "Unknown OpenService Error. " instead.
std::string InstallerLog::stepText(int step, uint32_t errorCode) {
    // Steps count from 1, so 0 and 14 are both refused. This has to come before the index is
    // formed, because step 0 would otherwise wrap round to a huge index.
    if (step < 1 || step > int(steps().size())) {
        return "Unknown Error Type.";
    }
    const Step& entry = steps()[size_t(step - 1)];
    // Step 3 ends here: it has no names, so the error code passed with it never shows in the log.
    if (entry.unknown == nullptr) {
        return entry.heading;
    }
    return std::string(entry.heading) + nameOf(entry.names, errorCode, entry.unknown);
}

void InstallerLog::logServiceError(int step, uint32_t errorCode) const {
    append(timeLine() + stepText(step, errorCode) + "\n");
}

// State 4 gives "removeService ControlService ssStatus dwCurrentState: SERVICE_RUNNING". The text
// has no line feed at its end; both callers add one.
std::string InstallerLog::serviceStateName(uint32_t state) {
    static const std::vector<std::pair<uint32_t, const char*>> names = {
        {1, "SERVICE_STOPPED"}, {2, "SERVICE_START_PENDING"},    {3, "SERVICE_STOP_PENDING"},
        {4, "SERVICE_RUNNING"}, {5, "SERVICE_CONTINUE_PENDING"}, {6, "SERVICE_PAUSE_PENDING"},
        {7, "SERVICE_PAUSED"}};
    return std::string(kStatusPrefix) + "dwCurrentState: " + nameOf(names, state, kUnknownStatus);
}

// One line per field, each ending in a line feed. Type, state, controls and exit code are looked
// up by name, while the last three fields are printed as decimal numbers.
std::string InstallerLog::statusDump(const ServiceStatus& status) {
    static const std::vector<std::pair<uint32_t, const char*>> types = {{1, "SERVICE_KERNEL_DRIVER"},
                                                                        {2, "SERVICE_FILE_SYSTEM_DRIVER"},
                                                                        {16, "SERVICE_WIN32_OWN_PROCESS"},
                                                                        {32, "SERVICE_WIN32_SHARE_PROCESS"},
                                                                        {256, "SERVICE_INTERACTIVE_PROCESS"}};
    static const std::vector<std::pair<uint32_t, const char*>> controls = {
        {1, "SERVICE_ACCEPT_STOP"},           {2, "SERVICE_ACCEPT_PAUSE_CONTINUE"},
        {4, "SERVICE_ACCEPT_SHUTDOWN"},       {8, "SERVICE_ACCEPT_PARAMCHANGE"},
        {16, "SERVICE_ACCEPT_NETBINDCHANGE"}, {32, "SERVICE_ACCEPT_HARDWAREPROFILECHANGE"},
        {64, "SERVICE_ACCEPT_POWEREVENT"},    {128, "SERVICE_ACCEPT_SESSIONCHANGE"},
        {256, "SERVICE_ACCEPT_PRESHUTDOWN"},  {512, "SERVICE_ACCEPT_TIMECHANGE"},
        {1024, "SERVICE_ACCEPT_TRIGGEREVENT"}};
    static const std::vector<std::pair<uint32_t, const char*>> exitCodes = {{0, "NO_ERROR"},
                                                                            {1066, "ERROR_SERVICE_SPECIFIC_ERROR"}};
    // A std::string, because two plain C strings can't be joined with +.
    const std::string prefix = kStatusPrefix;
    std::string dump;
    dump += prefix + "dwServiceType: " + nameOf(types, status.serviceType, kUnknownStatus) + "\n";
    // This line gets its prefix inside serviceStateName().
    dump += serviceStateName(status.currentState) + "\n";
    dump += prefix + "dwControlsAccepted: " + nameOf(controls, status.controlsAccepted, kUnknownStatus) + "\n";
    dump += prefix + "dwWin32ExitCode: " + nameOf(exitCodes, status.win32ExitCode, kUnknownStatus) + "\n";
    dump += prefix + "dwServiceSpecificExitCode: " + std::to_string(status.serviceSpecificExitCode) + "\n";
    dump += prefix + "dwCheckPoint: " + std::to_string(status.checkPoint) + "\n";
    dump += prefix + "dwWaitHint: " + std::to_string(status.waitHint) + "\n";
    return dump;
}

void InstallerLog::logServiceStatus(uint32_t errorCode, const ServiceStatus& status) const {
    // Step 8 is the ControlService entry of the table.
    logServiceError(8, errorCode);
    // The status is dumped for success and for the three refusals that depend on the service's
    // state or the control sent, which are the cases where ControlService on Windows fills in the
    // status. For a code such as 5, access denied, the error line stands alone.
    if (errorCode == 0 || errorCode == 1052 || errorCode == 1061 || errorCode == 1062) {
        // The dump has no time line of its own, as it belongs to the error entry just written.
        append(statusDump(status));
    }
}

// Written without a time line, as a continuation of the removal entries before it.
void InstallerLog::logNotStopped(const ServiceStatus& status) const {
    append("removeService Service not stopped after ControlService.\n" + serviceStateName(status.currentState) + "\n");
}

} // namespace OV::VAR1
