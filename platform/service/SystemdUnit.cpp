#include "platform/service/SystemdUnit.h"

#include "platform/files/WriteAll.h"
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OV::Platform {

namespace {

bool isPlainName(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (unsigned char c : text) {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// A text in a unit, where '%' starts a specifier.
std::string escapeSpecifiers(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '%') {
            escaped += '%';
        }
    }
    return escaped;
}

// A command-line word in double quotes: specifiers, variables, quotes and backslashes escaped.
std::string quotedWord(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        switch (c) {
        case '%':
            quoted += "%%";
            break;
        case '$':
            quoted += "$$";
            break;
        case '"':
        case '\\':
            quoted += '\\';
            quoted += c;
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string unitPath(const std::string& folder, const std::string& name) {
    return folder + "/" + unitFileName(name);
}

} // namespace

std::string unitFileName(const std::string& name) {
    return name + ".service";
}

std::string renderServiceUnit(const ServiceUnit& unit) {
    if (!isPlainName(unit.name) || !isPlainName(unit.account) || !isPlainName(unit.runtimeFolder) ||
        !isPlainName(unit.stateFolder) || unit.executable.empty() || unit.executable.front() != '/' ||
        hasLineBreak(unit.executable) || hasLineBreak(unit.description)) {
        return {};
    }
    const std::string state = "%S/" + unit.stateFolder;
    const std::string machineSettings = std::string("%S/") + kServiceMachineSettingsFolder;
    std::string text;
    text += "[Unit]\n";
    text += "Description=" + escapeSpecifiers(unit.description.empty() ? unit.name : unit.description) + "\n";
    text += "\n[Service]\n";
    text += "Type=notify\n";
    text += "NotifyAccess=main\n";
    text += "ExecStart=" + quotedWord(unit.executable) + "\n";
    text += "User=" + unit.account + "\n";
    text += "Group=" + unit.account + "\n";
    // Members of the group add their own sockets to the pipe folder (which get its group), and remove only
    // their own.
    text += "RuntimeDirectory=" + unit.runtimeFolder + "\n";
    text += "RuntimeDirectoryMode=3770\n";
    // The suite's services share the pipe folder: one service's stop must not take the other's pipes with it.
    text += "RuntimeDirectoryPreserve=yes\n";
    // The system is read-only to the service: its own settings, logs and the machine settings it stores (which
    // the suite's services share) are in its state folders.
    text += "StateDirectory=" + unit.stateFolder + " " + kServiceMachineSettingsFolder + "\n";
    text += "StateDirectoryMode=0700\n";
    text += "Environment=\"XDG_STATE_HOME=" + state + "\" \"XDG_CONFIG_HOME=" + state +
            "/config\" \"OV_MACHINE_SETTINGS_DIR=" + machineSettings + "\"\n";
    // Files are the account's own; the sockets get their modes when they are made.
    text += "UMask=0077\n";
    // A pipe client holds a few descriptors (its request pipes, its notification pipe): room for the clients the
    // service admits, past the default of 1024.
    text += "LimitNOFILE=16384\n";
    text += "NoNewPrivileges=yes\n";
    text += "CapabilityBoundingSet=\n";
    text += "AmbientCapabilities=\n";
    text += "RestrictSUIDSGID=yes\n";
    text += "PrivateTmp=yes\n";
    text += "PrivateMounts=yes\n";
    text += "ProtectSystem=strict\n";
    text += "ProtectHome=yes\n";
    text += "ProtectProc=invisible\n";
    text += "ProtectKernelTunables=yes\n";
    text += "ProtectKernelModules=yes\n";
    text += "ProtectKernelLogs=yes\n";
    text += "ProtectControlGroups=yes\n";
    text += "ProtectClock=yes\n";
    text += "ProtectHostname=yes\n";
    // The controllers' raw HID and USB nodes only; udev tells of them over netlink.
    text += "DevicePolicy=closed\n";
    text += "DeviceAllow=char-hidraw rw\n";
    text += "DeviceAllow=char-usb_device rw\n";
    text += std::string("RestrictAddressFamilies=AF_UNIX AF_NETLINK") +
            (unit.usesLoopbackNetwork ? " AF_INET AF_INET6" : "") + "\n";
    text += "IPAddressDeny=any\n";
    if (unit.usesLoopbackNetwork) {
        text += "IPAddressAllow=localhost\n";
    }
    text += "RestrictNamespaces=yes\n";
    // The receive threads ask for a higher nice value, never for a real-time policy.
    text += "RestrictRealtime=yes\n";
    text += "LockPersonality=yes\n";
    text += "MemoryDenyWriteExecute=yes\n";
    text += "RemoveIPC=yes\n";
    text += "SystemCallArchitectures=native\n";
    text += "SystemCallFilter=@system-service\n";
    text += "SystemCallFilter=~@privileged\n";
    text += "SystemCallErrorNumber=EPERM\n";
    text += "\n[Install]\n";
    text += "WantedBy=multi-user.target\n";
    return text;
}

GP::Status checkUnitFolder(const std::string& folder) {
    struct stat info {};
    if (folder.empty()) {
        return GP::unexpected(std::errc::no_such_file_or_directory, "no unit folder");
    }
    if (::lstat(folder.c_str(), &info) != 0) {
        return GP::unexpectedErrno(errno, "unit folder " + folder);
    }
    if (!S_ISDIR(info.st_mode)) {
        return GP::unexpected(std::errc::not_a_directory, "unit folder " + folder);
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return GP::unexpectedErrno(errno, "unit folder " + folder);
    }
    return {};
}

GP::Status writeUnitFile(const std::string& folder, const ServiceUnit& unit, bool replace) {
    const std::string text = renderServiceUnit(unit);
    if (text.empty()) {
        return GP::unexpected(std::errc::invalid_argument, "unit " + unit.name + " cannot be written");
    }
    const std::string target = unitPath(folder, unit.name);
    std::string pattern = folder + "/." + unitFileName(unit.name) + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return GP::unexpectedErrno(errno, "writing " + target);
    }
    int error = writeAll(fd, text);
    if (error == 0 && ::fchmod(fd, 0644) != 0) {
        error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        const unsigned int flags = replace ? 0 : RENAME_NOREPLACE;
        if (::renameat2(AT_FDCWD, temporary.data(), AT_FDCWD, target.c_str(), flags) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        ::unlink(temporary.data());
        return GP::unexpectedErrno(error, "writing " + target);
    }
    return {};
}

GP::Status removeUnitFile(const std::string& folder, const std::string& name) {
    if (!isPlainName(name)) {
        return GP::unexpected(std::errc::invalid_argument, "unit name " + name);
    }
    const std::string path = unitPath(folder, name);
    if (::unlink(path.c_str()) != 0) {
        return GP::unexpectedErrno(errno, "removing " + path);
    }
    return {};
}

bool unitFileExists(const std::string& folder, const std::string& name) {
    struct stat info {};
    return isPlainName(name) && ::lstat(unitPath(folder, name).c_str(), &info) == 0;
}

} // namespace OV::Platform
