// ovkbsettings: the A/M keyboard settings as the agent handles them.
//
//   ovkbsettings am-default             the default settings document
//   ovkbsettings am FILE                FILE read and written again, as the agent writes it back
//   ovkbsettings am-save FILE           FILE saved into the keyboard settings folder (prints the file's path)
//   ovkbsettings am-encode FILE INDEX   template INDEX's 32 knob encodings, then the pedal encoding, in hex
//
// Exit status: 0 done, 1 when FILE is refused ("unreadable") or the step fails, 2 for a wrong command line.

#include "OV/Dawlink/Settings/AMSettingsEncoding.h"
#include "OV/Dawlink/Settings/AMSettingsFile.h"
#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/SettingsFolder.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <string_view>

namespace {

namespace cmm = OV::hw::plenara_dirix::mk1_am::cmm;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage() {
    std::cerr << "usage: ovkbsettings am-default\n"
                 "       ovkbsettings am FILE\n"
                 "       ovkbsettings am-save FILE\n"
                 "       ovkbsettings am-encode FILE INDEX\n";
    return kUsage;
}

boost::optional<cmm::Settings> readSettingsFile(const char* path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return boost::none;
    return cmm::readAMSettings(stream);
}

void printHexLine(std::span<const uint8_t> bytes) {
    std::string line;
    for (const uint8_t byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        if (!line.empty())
            line += ' ';
        line += hex;
    }
    std::cout << line << '\n';
}

int printEncodings(const cmm::Settings& settings, std::string_view indexText) {
    std::size_t index = 0;
    for (const char c : indexText) {
        if (c < '0' || c > '9' || index > settings.templates.size())
            return usage();
        index = index * 10 + std::size_t(c - '0');
    }
    if (indexText.empty())
        return usage();
    if (index >= settings.templates.size()) {
        std::cerr << "ovkbsettings: no template " << indexText << " (the settings hold " << settings.templates.size()
                  << ")\n";
        return kFailed;
    }
    for (const cmm::Page& page : settings.templates[index].pages)
        for (const cmm::Knob& knob : page.knobs)
            printHexLine(cmm::encodeKnob(knob.kind).bytes);
    printHexLine(cmm::encodePedal(settings.globals.pedal));
    return kDone;
}

int save(const cmm::Settings& settings) {
    const auto file = OV::dawcontrol::settingsFilePath(OV::dawcontrol::kAMSettingsFileName);
    if (file.empty()) {
        std::cerr << "ovkbsettings: the keyboard settings folder is not available\n";
        return kFailed;
    }
    if (const auto saved = OV::dawcontrol::saveAMSettingsFile(file, settings); !saved) {
        std::cerr << "ovkbsettings: " << saved.error().text() << ": " << saved.error().code().message() << '\n';
        return kFailed;
    }
    std::cout << file.string() << '\n';
    return kDone;
}

int run(std::span<char*> arguments) {
    if (arguments.empty())
        return usage();
    const std::string_view command = arguments[0];
    if (command == "am-default" && arguments.size() == 1) {
        std::cout << cmm::settingsToJson(cmm::Settings{});
        return kDone;
    }
    const bool known = (command == "am" || command == "am-save") ? arguments.size() == 2
                       : command == "am-encode"                  ? arguments.size() == 3
                                                                 : false;
    if (!known)
        return usage();
    const auto settings = readSettingsFile(arguments[1]);
    if (!settings) {
        std::cerr << "unreadable\n";
        return kFailed;
    }
    if (command == "am") {
        std::cout << cmm::settingsToJson(*settings);
        return kDone;
    }
    if (command == "am-save")
        return save(*settings);
    return printEncodings(*settings, arguments[2]);
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int status = run(std::span<char*>(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0)));
        std::cout.flush();
        return std::cout ? status : kFailed;
    } catch (const std::exception& error) {
        std::cerr << "ovkbsettings: " << error.what() << '\n';
        return kFailed;
    }
}
