#pragma once

// The files that install the suite into a Linux system beside its programs, made from the code's own facts so that
// they cannot drift from what the programs do: the hardware service's systemd unit (the same text that
// `devicehost install` writes), the udev rules that give the services' account the maker's devices, the editor's
// desktop entry and the shared-mime-info types of the files it opens.

#include <cstdint>
#include <string>
#include <vector>

namespace OV::Packaging {

// The services' system user and group. The group shares the services' pipe folder: desktop users who may use the
// services are its members. The controllers' device nodes belong to the user alone, which the services and the
// keyboard drivers run as: a member of the group reaches the controllers only through the services.
inline constexpr const char* kServiceGroup = "orvanta";
inline constexpr const char* kServiceAccount = "orvanta";

// One file type the editor opens: the MIME type it is installed as, its description and its extension.
struct EditorMimeType {
    std::string type;      // "application/x-orvanta-<extension>"
    std::string comment;   // the type's singular description
    std::string extension; // without the dot
};

// The types the editor registers at its start: the configuration, the template collection and every template type
// registered at start-up, in the registry's order.
std::vector<EditorMimeType> editorMimeTypes();

// The shared-mime-info XML that declares those types by their extensions.
std::string mimeInfoXml(const std::vector<EditorMimeType>& types);

// The editor's desktop entry, starting the program "assignery" from the search path: it opens one file given on
// its command line, so the entry passes "%f".
std::string editorDesktopEntry(const std::vector<EditorMimeType>& types);

// udev rules that give the account alone read and write access (owner, 0600) to the hidraw and USB device nodes of
// the vendor, tagged for systemd so that a unit may be started by a plug.
std::string udevRules(std::uint16_t vendorId, const std::string& account);

// The hardware service's unit for the program installed at that path.
std::string devicehostUnit(const std::string& program);
// The agent's unit for the program installed at that path: the same text as `dawlink -install` writes.
std::string dawlinkUnit(const std::string& program);

// The sysusers.d lines that declare the services' system user and group.
std::string sysusersConfig(const std::string& group);

} // namespace OV::Packaging
