// Voicebridge, the speech companion: speaks the texts the agent sends its accessibility clients.

#include "OV/GP/CommandLine.h"
#include "OV/GP/Init.h"
#include "OV/GP/Registry.h"
#include "OV/Voicebridge/VoicebridgeApp.h"

#include <memory>

namespace OV {

int voicebridgeMain() {
    GP::setGPLocale(nullptr);
    // The program hears of no devices: the base library's device listener is never started.
    GP::setUseDeviceNotifications(false);
    GP::Init_GP(GP::fourCC('v', 'b', 'r', 'g'), "Voicebridge");
    GP::setRegistryRoot("Voicebridge");
    int result = 0;
    {
        auto app = std::make_unique<VoicebridgeApp>();
        app->handleStopSignals();
        result = app->run();
    }
    GP::shutdownRegistry();
    GP::shutdownGP();
    return result;
}

} // namespace OV

int main(int argc, char** argv) {
    constexpr OV::GP::ProgramUsage usage{"voicebridge", "usage: voicebridge\n"
                                                        "  speaks the texts the agent sends its accessibility "
                                                        "clients; it takes no arguments\n"};
    if (OV::GP::asksForHelp(argc, argv)) {
        return usage.help();
    }
    if (argc > 1) {
        return usage.refuseArgument(argv[1]);
    }
    return OV::voicebridgeMain();
}
