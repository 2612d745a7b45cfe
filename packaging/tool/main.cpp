// ovpkggen: writes one of the suite's system-integration files (see OV/Packaging/PackageFiles.h).
//
//   ovpkggen unit PROGRAM FILE       the hardware service's systemd unit for the program installed at PROGRAM
//   ovpkggen agent-unit PROGRAM FILE the agent's systemd unit for the program installed at PROGRAM
//   ovpkggen udev FILE               the udev rules of the maker's devices
//   ovpkggen sysusers FILE           the sysusers.d declaration of the services' account
//   ovpkggen desktop FILE            the editor's desktop entry
//   ovpkggen mime FILE               the shared-mime-info XML of the editor's file types

#include "OV/DeviceIds.h"
#include "OV/GP/CommandLine.h"
#include "OV/Packaging/PackageFiles.h"

#include <fstream>
#include <cstddef>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr OV::GP::ProgramUsage kUsage{"ovpkggen",
                                      "usage: ovpkggen unit PROGRAM FILE | agent-unit PROGRAM FILE | udev FILE | "
                                      "sysusers FILE | desktop FILE | mime FILE\n"};

// The arguments a command takes after its name: how many, and as the usage names them.
struct CommandArguments {
    std::size_t count;
    const char* names;
};

std::optional<CommandArguments> argumentsOf(const std::string& command) {
    if (command == "unit" || command == "agent-unit")
        return CommandArguments{2, "a PROGRAM and a FILE"};
    if (command == "udev" || command == "sysusers" || command == "desktop" || command == "mime")
        return CommandArguments{1, "a FILE"};
    return std::nullopt;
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
    if (OV::GP::asksForHelp(argc, argv))
        return kUsage.help();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return kUsage.refuse("no command");
    const std::optional<CommandArguments> wanted = argumentsOf(args[0]);
    if (!wanted)
        return kUsage.refuseCommand(args[0]);
    if (const auto refused =
            kUsage.refuseUnlessArguments(args[0], std::span(args).subspan(1), wanted->count, wanted->names))
        return *refused;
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
    return kUsage.refuseCommand(args[0]);
}
