// ovkbsettings: the A/M and V-OZ2 keyboard settings as the agent handles them.
//
//   ovkbsettings am-default             the default settings document
//   ovkbsettings am FILE                FILE read and written again, as the agent writes it back
//   ovkbsettings am-save FILE           FILE saved into the keyboard settings folder (prints the file's path)
//   ovkbsettings am-encode FILE INDEX   template INDEX's 32 knob encodings, then the pedal encoding, in hex
//   ovkbsettings mk2-default            the V-OZ2 settings file of the default settings
//   ovkbsettings mk2 FILE               the V-OZ2 settings FILE read and written again, as the agent saves it
//   ovkbsettings mk2-save FILE          FILE saved as the V-OZ2 settings file of the folder (prints the file's path)
//
// Exit status: 0 done, 1 when FILE is refused ("unreadable") or the step fails, 2 for a wrong command line.

#include "OV/Dawlink/Settings/AMSettingsEncoding.h"
#include "OV/Dawlink/Settings/AMSettingsFile.h"
#include "OV/Dawlink/Settings/AMSettingsJson.h"
#include "OV/Dawlink/Settings/MK2SettingsFile.h"
#include "OV/Dawlink/Settings/SettingsFolder.h"
#include "OV/GP/CommandLine.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace {

namespace cmm = OV::hw::plenara_dirix::mk1_am::cmm;
namespace mk2 = OV::dawcontrol::hw::plenara_dirix::mk2::cmm;

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr OV::GP::ProgramUsage kUsage{"ovkbsettings", "usage: ovkbsettings am-default\n"
                                                      "       ovkbsettings am FILE\n"
                                                      "       ovkbsettings am-save FILE\n"
                                                      "       ovkbsettings am-encode FILE INDEX\n"
                                                      "       ovkbsettings mk2-default\n"
                                                      "       ovkbsettings mk2 FILE\n"
                                                      "       ovkbsettings mk2-save FILE\n"};

// The number of arguments a command takes after its name; -1 for no command of the program.
int argumentsOf(std::string_view command) {
    if (command == "am-default" || command == "mk2-default")
        return 0;
    if (command == "am" || command == "am-save" || command == "mk2" || command == "mk2-save")
        return 1;
    return command == "am-encode" ? 2 : -1;
}

// Refuses the command line unless it is a command with its arguments, none of them an option.
std::optional<int> refusal(std::span<char*> arguments) {
    if (arguments.empty())
        return kUsage.refuse("no command");
    const int wanted = argumentsOf(arguments[0]);
    if (wanted < 0)
        return kUsage.refuseCommand(arguments[0]);
    return kUsage.refuseUnlessArguments(arguments[0], arguments.subspan(1), std::size_t(wanted),
                                        wanted == 2 ? "a FILE and an INDEX" : "a FILE");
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
            return kUsage.refuse("INDEX is a template's number");
        index = index * 10 + std::size_t(c - '0');
    }
    if (indexText.empty())
        return kUsage.refuse("INDEX is a template's number");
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

// Saves into the settings folder's file of that name with the saver given, and prints the file's path.
template <class Save> int save(std::string_view fileName, Save saveFile) {
    const auto file = OV::dawcontrol::settingsFilePath(fileName);
    if (file.empty()) {
        std::cerr << "ovkbsettings: the keyboard settings folder is not available\n";
        return kFailed;
    }
    if (const auto saved = saveFile(file); !saved) {
        std::cerr << "ovkbsettings: " << saved.error().text() << ": " << saved.error().code().message() << '\n';
        return kFailed;
    }
    std::cout << file.string() << '\n';
    return kDone;
}

boost::optional<mk2::Settings> readMK2SettingsFile(const char* path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return boost::none;
    mk2::Settings settings;
    try {
        mk2::readMK2Settings(stream, settings);
    } catch (const std::exception&) {
        return boost::none;
    }
    return settings;
}

int runMK2(std::string_view command, std::span<char*> arguments) {
    if (command == "mk2-default" && arguments.size() == 1) {
        std::cout << mk2::mk2SettingsToJson(mk2::Settings{});
        return kDone;
    }
    const auto settings = readMK2SettingsFile(arguments[1]);
    if (!settings) {
        std::cerr << "unreadable\n";
        return kFailed;
    }
    if (command == "mk2") {
        std::cout << mk2::mk2SettingsToJson(*settings);
        return kDone;
    }
    return save(OV::dawcontrol::kMK2SettingsFileName,
                [&](const auto& file) { return mk2::saveMK2SettingsFile(file, *settings); });
}

int run(std::span<char*> arguments) {
    if (const std::optional<int> refused = refusal(arguments))
        return *refused;
    const std::string_view command = arguments[0];
    if (command == "mk2" || command == "mk2-default" || command == "mk2-save")
        return runMK2(command, arguments);
    if (command == "am-default" && arguments.size() == 1) {
        std::cout << cmm::settingsToJson(cmm::Settings{});
        return kDone;
    }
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
        return save(OV::dawcontrol::kAMSettingsFileName,
                    [&](const auto& file) { return OV::dawcontrol::saveAMSettingsFile(file, *settings); });
    return printEncodings(*settings, arguments[2]);
}

} // namespace

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv))
        return kUsage.help();
    try {
        const int status = run(std::span<char*>(argv + 1, std::size_t(argc > 0 ? argc - 1 : 0)));
        std::cout.flush();
        return std::cout ? status : kFailed;
    } catch (const std::exception& error) {
        std::cerr << "ovkbsettings: " << error.what() << '\n';
        return kFailed;
    }
}
