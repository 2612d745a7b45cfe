/*
 * Checks the generated texts by searching them for the fragments that matter, so wording elsewhere
 * may change freely. The udev test first strips comments and then examines each rule; the file
 * type test runs one list through both the XML and the desktop entry; the last test ties the
 * unit's user to the account that the sysusers text declares. Nothing is installed or started
 * here.
 */
#include "OV/Packaging/PackageFiles.h"

#include "OV/DeviceIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

namespace {

using namespace OV::Packaging;

// Drops empty lines and those starting with '#', so the count of what remains is the count of
// rules.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() != '#')
            lines.push_back(line);
    return lines;
}

TEST(PackageFilesTest, TheUdevRulesGiveTheServicesAccountAloneTheVendorsHidrawAndUsbNodes) {
    char vendor[5];
    std::snprintf(vendor, sizeof vendor, "%04x", unsigned(OV::DeviceIds::kVendorId));
    const std::vector<std::string> rules = linesOf(udevRules(OV::DeviceIds::kVendorId, kServiceAccount));
    ASSERT_EQ(rules.size(), 2u);
    std::set<std::string> subsystems;
    for (const std::string& rule : rules) {
        // Searches from the brace on, because one rule says ATTRS and the other ATTR.
        EXPECT_NE(rule.find("{idVendor}==\"" + std::string(vendor) + "\""), std::string::npos) << rule;
        EXPECT_NE(rule.find("OWNER=\"orvanta\""), std::string::npos) << rule;
        // Desktop users join the group "orvanta" for the pipes: the nodes must not be theirs.
        EXPECT_EQ(rule.find("GROUP="), std::string::npos) << rule;
        EXPECT_NE(rule.find("MODE=\"0600\""), std::string::npos) << rule;
        EXPECT_NE(rule.find("TAG+=\"systemd\""), std::string::npos) << rule;
        // Keeps the text before the first comma, the subsystem match. With exactly two rules, the
        // set comparison below also proves that each subsystem has its own rule.
        subsystems.insert(rule.substr(0, rule.find(',')));
    }
    EXPECT_EQ(subsystems, (std::set<std::string>{"SUBSYSTEM==\"hidraw\"", "SUBSYSTEM==\"usb\""}));
}

TEST(PackageFilesTest, EveryFileTypeTheEditorRegistersHasAMimeTypeInTheXmlAndTheDesktopEntry) {
    const std::vector<EditorMimeType> types = editorMimeTypes();
    // Must be an ASSERT: the next lines index the first two entries. Three means the two fixed
    // types plus at least one template type.
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[0].extension, "qcc");
    EXPECT_EQ(types[1].extension, "qcs");
    const std::string xml = mimeInfoXml(types);
    const std::string entry = editorDesktopEntry(types);
    std::set<std::string> seen;
    for (const EditorMimeType& type : types) {
        // insert() reports false for a type already seen, which would happen if a fixed row also
        // came up in the template loop.
        EXPECT_TRUE(seen.insert(type.type).second) << "twice: " << type.type;
        EXPECT_NE(xml.find("<mime-type type=\"" + type.type + "\">"), std::string::npos) << type.type;
        EXPECT_NE(xml.find("<glob pattern=\"*." + type.extension + "\"/>"), std::string::npos) << type.extension;
        EXPECT_NE(entry.find(type.type + ";"), std::string::npos) << type.type;
    }
    // The leading newline pins the key to the start of a line, so a longer key ending in "Exec"
    // cannot match.
    EXPECT_NE(entry.find("\nExec=assignery %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nCategories=Audio;Midi;"), std::string::npos) << entry;
}

TEST(PackageFilesTest, TheShippedUnitStartsTheInstalledServiceAsTheStaticAccount) {
    const std::string unit = devicehostUnit("/usr/bin/devicehost");
    EXPECT_NE(unit.find("\nExecStart=\"/usr/bin/devicehost\"\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nUser=orvanta\n"), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nDescription=Manages Orvanta controller hardware."), std::string::npos) << unit;
    EXPECT_NE(sysusersConfig(kServiceGroup).find("\nu orvanta - "), std::string::npos);
}

} // namespace
