// A plug-in file whose entry point crashes the process that loads it, as a broken plug-in does.

#include <csignal>

extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*) {
    std::raise(SIGSEGV);
    return nullptr;
}
