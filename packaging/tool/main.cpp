// ovpkggen: writes one of the suite's system-integration files (see OV/Packaging/PackageFiles.h).
//
//   ovpkggen unit PROGRAM FILE       the hardware service's systemd unit for the program installed at PROGRAM
//   ovpkggen agent-unit PROGRAM FILE the agent's systemd unit for the program installed at PROGRAM
//   ovpkggen udev FILE               the udev rules of the maker's devices
//   ovpkggen sysusers FILE           the sysusers.d declaration of the services' account
//   ovpkggen desktop FILE            the editor's desktop entry
//   ovpkggen mime FILE               the shared-mime-info XML of the editor's file types

#include "OV/DeviceIds.h"
#include "OV/Packaging/PackageFiles.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: ovpkggen unit PROGRAM FILE | agent-unit PROGRAM FILE | udev FILE | sysusers FILE | desktop "
                 "FILE | mime FILE\n";
    return 2;
}

int writeText(const std::string& path, const std::string& text) {
    if (text.empty()) {
        std::cerr << "ovpkggen: nothing to write into " << path << "\n";
        return 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "ovpkggen: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    using namespace OV::Packaging;
    if (args.size() == 3 && args[0] == "unit")
        return writeText(args[2], devicehostUnit(args[1]));
    if (args.size() == 3 && args[0] == "agent-unit")
        return writeText(args[2], dawlinkUnit(args[1]));
    if (args.size() == 2 && args[0] == "udev")
        return writeText(args[1], udevRules(OV::DeviceIds::kVendorId, kServiceAccount));
    if (args.size() == 2 && args[0] == "sysusers")
        return writeText(args[1], sysusersConfig(kServiceGroup));
    if (args.size() == 2 && args[0] == "desktop")
        return writeText(args[1], editorDesktopEntry(editorMimeTypes()));
    if (args.size() == 2 && args[0] == "mime")
        return writeText(args[1], mimeInfoXml(editorMimeTypes()));
    return usage();
}
