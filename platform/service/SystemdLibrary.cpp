#include "platform/service/SystemdLibrary.h"

#include <dlfcn.h>

namespace OV::Platform {

namespace {

template <typename F> void resolve(void* handle, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(handle, name));
}

SystemdLibrary load() {
    SystemdLibrary library;
    void* handle = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return library;
    }
    resolve(handle, "sd_notify", library.notify);
    resolve(handle, "sd_bus_open_system", library.busOpenSystem);
    resolve(handle, "sd_bus_match_signal", library.busMatchSignal);
    resolve(handle, "sd_bus_process", library.busProcess);
    resolve(handle, "sd_bus_get_fd", library.busGetFd);
    resolve(handle, "sd_bus_get_events", library.busGetEvents);
    resolve(handle, "sd_bus_get_timeout", library.busGetTimeout);
    resolve(handle, "sd_bus_message_read", library.busMessageRead);
    resolve(handle, "sd_bus_slot_unref", library.busSlotUnref);
    resolve(handle, "sd_bus_flush_close_unref", library.busFlushCloseUnref);
    return library;
}

} // namespace

const SystemdLibrary& systemdLibrary() {
    static const SystemdLibrary library = load();
    return library;
}

} // namespace OV::Platform
