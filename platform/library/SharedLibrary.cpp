/*
 * Wraps one dlopen handle, null meaning that nothing is loaded. open and symbol drop the old error
 * text and empty the loader's pending message before their own call, so that the text they keep
 * belongs to that call. A symbol that was found is accepted only once its address is traced back
 * to the object behind the handle.
 */
#include "platform/library/SharedLibrary.h"

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <utility>

namespace OV::Platform {

namespace {

// The text of the loader's last failure, or the fallback when it has none.
std::string loaderError(const char* fallback) {
    // dlerror also clears the message, so it is called once and its text copied.
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string(fallback);
}

} // namespace

SharedLibrary::~SharedLibrary() {
    close();
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    // Without this test, a self-assignment would unload the very library it should keep.
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

GP::Status SharedLibrary::open(const std::string& path) {
    // The old library goes first, so after a failed open nothing is loaded and m_path names the
    // path that failed.
    close();
    m_path = path;
    m_error.clear();
    if (path.empty()) {
        m_error = "no library path given";
        return GP::unexpected(std::errc::invalid_argument, m_error);
    }
    ::dlerror();
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        m_error = loaderError("cannot load the library");
        // A bare name is searched for by the loader; only a path names a file whose absence is the reason.
        struct stat info {};
        const bool unreachable = path.find('/') != std::string::npos && ::stat(path.c_str(), &info) != 0;
        // errno is used only right after stat failed: a missing file gives ENOENT, while an
        // existing file that the loader rejects gives ENOEXEC.
        return GP::unexpectedErrno(unreachable ? errno : ENOEXEC, m_error);
    }
    return {};
}

// May be called repeatedly. Path and error text stay, but addresses obtained from symbol must not
// be used afterwards.
void SharedLibrary::close() {
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

void* SharedLibrary::symbol(const char* name) {
    m_error.clear();
    if (m_handle == nullptr) {
        m_error = "no library is loaded";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(m_handle, name);
    // A symbol can exist with the value null; dlerror then has no text and the fallback is used.
    if (address == nullptr) {
        m_error = loaderError("the symbol's value is null");
        return nullptr;
    }
    // dlsym also searches the libraries this one depends on; a symbol found there is not this library's.
    link_map* own = nullptr;
    link_map* holder = nullptr;
    Dl_info info{};
    // Both calls answer the loader's own entry for an object, so comparing the pointers is enough.
    // info stays zeroed when dlinfo fails, and the text then names no other file.
    if (::dlinfo(m_handle, RTLD_DI_LINKMAP, &own) != 0 ||
        ::dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) == 0 || holder != own) {
        m_error = std::string(name) + " is not defined by " + m_path +
                  (info.dli_fname != nullptr ? std::string(" but by ") + info.dli_fname : std::string());
        return nullptr;
    }
    return address;
}

std::string loadedObjectPath(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

const void* loadedObjectBase(const void* address) {
    Dl_info info{};
    return ::dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

} // namespace OV::Platform
