// A VST2 plug-in file that misbehaves the way the environment variable OV_HOSTILE_PLUGIN names, for the scanner's
// tests of hostile plug-ins:
//   endless-shell  a shell whose next-plug-in call never answers 0
//   empty-shell    a shell that answers ids with empty names for ever
//   large-shell    a shell of 3000 members (a result larger than the section holds)
//   wide           an effect that reports 0x40000000 inputs and 0x7fffffff outputs
//   long-name      an effect that writes 4 KB into the 64-byte effect-name buffer
//   exit           an entry point that ends the process with status 0
//   loop           an entry point that never returns
//   slow           an entry point that takes 1.5 s
//   hog            an entry point that takes memory, 16 MB at a time and every page of it touched, up to the MB
//                  that OV_HOSTILE_PLUGIN_HOG_MB names (1024 without it), and keeps it; then a plain effect
// Anything else: a plain effect.

#include "OV/HOSTING/VST2/VST2Interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace OV::HOSTING::VST2;

namespace {

constexpr std::int32_t kLargeShellMembers = 3000;
constexpr std::size_t kLongNameBytes = 4096;
constexpr long kHogBlockMB = 16;

std::string_view behaviour() {
    const char* value = std::getenv("OV_HOSTILE_PLUGIN");
    return value != nullptr ? value : "";
}

AEffect g_effect;
std::int32_t g_nextMember = 0;

std::intptr_t dispatcher(AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void* pointer, float) {
    const std::string_view kind = behaviour();
    const bool shell = kind == "endless-shell" || kind == "empty-shell" || kind == "large-shell";
    if (opcode == effGetPlugCategory)
        return shell ? kPlugCategShell : 1;
    if (opcode == effShellGetNextPlugin) {
        ++g_nextMember;
        if (kind == "large-shell" && g_nextMember > kLargeShellMembers)
            return 0;
        if (kind != "empty-shell")
            std::snprintf(static_cast<char*>(pointer), 128, "hostile member %d with a long name", g_nextMember);
        return 1000 + g_nextMember;
    }
    if (opcode == effGetEffectName) {
        if (kind == "long-name") {
            std::memset(pointer, 'n', kLongNameBytes - 1);
            static_cast<char*>(pointer)[kLongNameBytes - 1] = '\0';
        } else {
            std::strcpy(static_cast<char*>(pointer), "Hostile");
        }
        return 1;
    }
    return 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(AudioMasterCallback) {
    const std::string_view kind = behaviour();
    if (kind == "exit")
        ::_exit(0);
    if (kind == "slow")
        ::usleep(1'500'000);
    if (kind == "hog") {
        const char* megabytes = std::getenv("OV_HOSTILE_PLUGIN_HOG_MB");
        const long total = megabytes != nullptr ? std::atol(megabytes) : 1024;
        static std::vector<std::unique_ptr<char[]>> kept;
        for (long taken = 0; taken < total; taken += kHogBlockMB) {
            kept.push_back(std::make_unique<char[]>(std::size_t(kHogBlockMB) << 20));
            std::memset(kept.back().get(), 1, std::size_t(kHogBlockMB) << 20);
        }
    }
    if (kind == "loop") {
        // The file OV_HOSTILE_PLUGIN_ENTERED names tells the test that the scanner is held here from now on.
        if (const char* entered = std::getenv("OV_HOSTILE_PLUGIN_ENTERED")) {
            if (std::FILE* mark = std::fopen(entered, "w"))
                std::fclose(mark);
        }
        volatile unsigned long spin = 0;
        for (;;)
            spin = spin + 1;
    }
    g_effect = AEffect{};
    g_effect.magic = kEffectMagic;
    g_effect.dispatcher = dispatcher;
    g_effect.uniqueID = 0x486f7374;
    g_effect.numInputs = kind == "wide" ? 0x40000000 : 2;
    g_effect.numOutputs = kind == "wide" ? 0x7fffffff : 2;
    return &g_effect;
}
