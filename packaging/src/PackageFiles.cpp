/*
 * Builds each integration file as one string in memory and leaves the writing to the caller.
 * editorMimeTypes() turns the editor's file type table into a list that feeds both mimeInfoXml()
 * and editorDesktopEntry(); give both the same list, or the desktop entry names types the XML does
 * not declare. The two unit functions have ServiceInstaller describe the service and
 * renderServiceUnit() turn that into text. The functions keep no state, so their order matters
 * only where one takes another's result.
 */
#include "OV/Packaging/PackageFiles.h"

#include "OV/DeviceIds.h"
#include "OV/Editor/EditorFileTypes.h"
#include "OV/HWS2/AgentIdentity.h"
#include "OV/VAR1/ServiceInstaller.h"

#include "platform/service/SystemdUnit.h"

#include <cstdio>

namespace OV::Packaging {

namespace {

// Works character by character in one pass, so the ampersand of a replacement is never escaped
// again: A&B becomes A&amp;B. Apostrophes stay as they are, so an attribute that takes the result
// must stand in double quotes.
std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

EditorMimeType mimeTypeOf(const EditorFileTypeRow& row) {
    return {std::string("application/x-orvanta-") + row.extension, row.singular, row.extension};
}

} // namespace

std::vector<EditorMimeType> editorMimeTypes() {
    std::vector<EditorMimeType> types;
    // Both rows must exist in the table, since the pointer is dereferenced unchecked. They go
    // first, and the tests rely on that order.
    for (const uint32_t row : {kConfigurationFileTypeRow, kTemplateCollectionFileTypeRow})
        types.push_back(mimeTypeOf(*editorFileTypeRow(row)));
    for (uint32_t row = 0; row <= kLastTemplateFileTypeRow; ++row) {
        const EditorFileTypeRow* fields = editorFileTypeRow(row);
        // Row numbers may have gaps: a null row is skipped, as is one not registered at start. The
        // bound is inclusive.
        if (fields != nullptr && fields->registeredAtStart)
            types.push_back(mimeTypeOf(*fields));
    }
    return types;
}

std::string mimeInfoXml(const std::vector<EditorMimeType>& types) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const EditorMimeType& type : types) {
        xml += "  <mime-type type=\"" + xmlEscaped(type.type) + "\">\n";
        xml += "    <comment>" + xmlEscaped(type.comment) + "</comment>\n";
        // Lets a program that does not know the type fall back to handling the file as XML.
        xml += "    <sub-class-of type=\"application/xml\"/>\n";
        xml += "    <glob pattern=\"*." + xmlEscaped(type.extension) + "\"/>\n";
        xml += "  </mime-type>\n";
    }
    return xml + "</mime-info>\n";
}

std::string editorDesktopEntry(const std::vector<EditorMimeType>& types) {
    std::string mimeTypes;
    // Each type ends with a semicolon, the last included, as desktop entry lists expect.
    for (const EditorMimeType& type : types)
        mimeTypes += type.type + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Orvanta Assignery\n"
           "GenericName=MIDI Mapping Editor\n"
           "Comment=Edit the MIDI templates of Orvanta controllers\n"
           "Exec=assignery %f\n"
           "Icon=orvanta-assignery\n"
           "Terminal=false\n"
           "Categories=Audio;Midi;AudioVideo;\n"
           "Keywords=MIDI;controller;template;mapping;\n"
           "MimeType=" +
           mimeTypes + "\n";
}

std::string udevRules(std::uint16_t vendorId, const std::string& account) {
    // Room for four hex digits and the terminating zero, enough for any 16-bit id. udev compares
    // text, and sysfs shows ids in lowercase padded with zeros, so 0x1ab must become "01ab".
    char vendor[5];
    std::snprintf(vendor, sizeof vendor, "%04x", unsigned(vendorId));
    const std::string access = "OWNER=\"" + account + "\", MODE=\"0600\", TAG+=\"systemd\"\n";
    // The hidraw rule uses ATTRS, which also searches parent devices, because the vendor id sits
    // on the USB device above the hidraw node. The usb rule matches that device itself, so ATTR is
    // enough, and DEVTYPE leaves out its interfaces.
    return "# The maker's controllers: their raw HID and USB device nodes belong to the user \"" + account +
           "\" alone,\n"
           "# which the suite's services and keyboard drivers run as. Desktop users reach the controllers through the\n"
           "# services (the group of the same name shares their pipes, not the devices).\n"
           "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"" +
           vendor + "\", " + access + "SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"" + vendor +
           "\", " + access;
}

std::string devicehostUnit(const std::string& program) {
    return Platform::renderServiceUnit(VAR1::ServiceInstaller::unitFor(program, true));
}

std::string dawlinkUnit(const std::string& program) {
    return Platform::renderServiceUnit(VAR1::ServiceInstaller::unitFor(HWS2::agentIdentity(), program, true));
}

// The name serves as user, group and home folder alike: "orvanta" gets /var/lib/orvanta. The "-"
// lets systemd-sysusers pick the id.
std::string sysusersConfig(const std::string& group) {
    return "# The system user and group of the suite's hardware services. Desktop users who use the controllers\n"
           "# through the services are members of the group.\n"
           "u " +
           group + " - \"Orvanta controller services\" /var/lib/" + group + "\n";
}

} // namespace OV::Packaging
