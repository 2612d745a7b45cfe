// remotehost: a DAW host of the remote-device kit for one remote plug-in module, driven by a script.
//
//   remotehost [--no-midi] [--transcript FILE] MODULE SCRIPT
//
// Loads the module, runs the script (see RemoteSession.h; "-" reads it from standard input) and writes the
// transcript of every kit call to standard output, or to FILE. The bound output port of each surface is offered on
// the process's MIDI bus (the ALSA sequencer where /dev/snd/seq exists, else the loopback bus), bus "remotehost",
// under the port's name; --no-midi offers none. A script's "pause" prints its message on standard error and waits
// for a line on standard input.
//
// Exit status: 0, 1 when the module does not load or a script line cannot run, 2 for a bad command line.

#include "remotehost/RemoteSession.h"

#include "OV/GP/CommandLine.h"

#include "platform/midi/MidiBus.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

using namespace OV;

namespace {

constexpr GP::ProgramUsage kUsage{"remotehost", "usage: remotehost [--no-midi] [--transcript FILE] MODULE SCRIPT\n"
                                                "  SCRIPT \"-\" reads the script from standard input\n"};

} // namespace

int main(int argc, char** argv) {
    bool midi = true;
    std::string transcriptPath;
    std::vector<std::string> arguments;
    if (GP::asksForHelp(argc, argv)) {
        return kUsage.help();
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-midi") == 0) {
            midi = false;
        } else if (std::strcmp(argv[i], "--transcript") == 0) {
            const char* file = GP::optionValue(argc, argv, i);
            if (file == nullptr) {
                return kUsage.refuseMissingValue(argv[i]);
            }
            transcriptPath = file;
        } else if (GP::isOption(argv[i]) || arguments.size() == 2) {
            return kUsage.refuseArgument(argv[i]);
        } else {
            arguments.emplace_back(argv[i]);
        }
    }
    if (arguments.size() != 2) {
        return kUsage.refuse("a MODULE and a SCRIPT are needed");
    }
    std::ifstream scriptFile;
    std::istream* script = &std::cin;
    if (arguments[1] != "-") {
        scriptFile.open(arguments[1]);
        if (!scriptFile) {
            std::fprintf(stderr, "remotehost: cannot read the script %s\n", arguments[1].c_str());
            return 1;
        }
        script = &scriptFile;
    }

    RemoteHost::Transcript transcript;
    int status = 0;
    {
        RemoteHost::RemoteSession session(transcript, midi ? &Platform::processMidiBus() : nullptr);
        session.setPauseHandler([script](const std::string& message) {
            std::fprintf(stderr, "remotehost: %s (press Enter to go on)\n",
                         message.empty() ? "paused" : message.c_str());
            std::string line;
            if (script != &std::cin) {
                std::getline(std::cin, line);
            }
        });
        if (!session.loadModule(arguments[0])) {
            std::fprintf(stderr, "remotehost: %s\n", session.error().c_str());
            return 1;
        }
        if (!session.runScript(*script)) {
            std::fprintf(stderr, "remotehost: %s\n", session.error().c_str());
            status = 1;
        }
    }
    if (transcriptPath.empty()) {
        std::fputs(transcript.text().c_str(), stdout);
    } else if (std::ofstream out(transcriptPath); !(out << transcript.text())) {
        std::fprintf(stderr, "remotehost: cannot write the transcript %s\n", transcriptPath.c_str());
        return 1;
    }
    return status;
}
