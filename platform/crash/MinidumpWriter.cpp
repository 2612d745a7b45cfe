#include "platform/crash/MinidumpWriter.h"

#include "platform/crash/MinidumpFormat.h"
#include "platform/files/UnnamedFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace OV::Platform {

namespace md = Minidump;

namespace {

constexpr std::size_t kMaxModules = 2048;
constexpr std::size_t kMaxThreads = 4096;
constexpr std::size_t kMaxPathChars = 4096;
constexpr std::size_t kReadChunk = 16384;
constexpr uint64_t kStackBytes = 64 * 1024;
constexpr uint64_t kRedZoneBytes = 128;

struct ModuleEntry {
    uint64_t base;
    uint64_t end;
    uint32_t nameRva;
};

// Appends to the dump file and patches earlier parts, remembering the first failure.
class DumpFile {
public:
    explicit DumpFile(int fd) : m_fd(fd) {}

    bool ok() const { return m_ok; }
    uint32_t end() const { return uint32_t(m_end); }

    uint32_t reserve(std::size_t bytes) {
        const uint64_t at = m_end;
        m_end += bytes;
        if (m_end > UINT32_MAX)
            m_ok = false;
        return uint32_t(at);
    }

    uint32_t append(const void* data, std::size_t bytes) {
        const uint32_t at = reserve(bytes);
        writeAt(at, data, bytes);
        return at;
    }

    void writeAt(uint32_t offset, const void* data, std::size_t bytes) {
        const char* from = static_cast<const char*>(data);
        while (m_ok && bytes > 0) {
            const ssize_t written = ::pwrite(m_fd, from, bytes, off_t(offset));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                m_ok = false;
                return;
            }
            from += written;
            offset += uint32_t(written);
            bytes -= std::size_t(written);
        }
    }

    // Copies memory of this process into the file through `buffer`; false (and nothing counted) when it cannot be
    // read. The copy goes through the kernel, so an unreadable page fails the call instead of faulting.
    bool appendMemory(uint64_t address, std::size_t bytes, char* buffer, uint32_t& rva) {
        const iovec local{buffer, bytes};
        const iovec remote{reinterpret_cast<void*>(address), bytes};
        if (::syscall(SYS_process_vm_readv, ::getpid(), &local, 1UL, &remote, 1UL, 0UL) != long(bytes))
            return false;
        rva = append(buffer, bytes);
        return true;
    }

private:
    int m_fd;
    uint64_t m_end = 0;
    bool m_ok = true;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a hexadecimal number at `text`, moving past it.
uint64_t parseHex(const char*& text, const char* end) {
    uint64_t value = 0;
    for (int digit; text < end && (digit = hexValue(*text)) >= 0; ++text)
        value = (value << 4) | uint64_t(digit);
    return value;
}

const char* skipBlanks(const char* text, const char* end) {
    while (text < end && *text == ' ')
        ++text;
    return text;
}

const char* skipField(const char* text, const char* end) {
    while (text < end && *text != ' ')
        ++text;
    return skipBlanks(text, end);
}

} // namespace

struct MinidumpWriter::Scratch {
    md::SystemInfo systemInfo{};
    char systemDescription[512]{};
    ModuleEntry modules[kMaxModules];
    std::size_t moduleCount = 0;
    md::Thread threads[kMaxThreads];
    std::size_t threadCount = 0;
    char readBuffer[kReadChunk];
    char line[kMaxPathChars + 256];
    char16_t utf16[kMaxPathChars + 1];
    char currentPath[kMaxPathChars + 1];
    alignas(struct dirent64) char dirents[8192];
    char stackCopy[kStackBytes];
    md::ContextAmd64 context{};
};

MinidumpWriter::MinidumpWriter() : m_scratch(std::make_unique<Scratch>()) {
    md::SystemInfo& info = m_scratch->systemInfo;
#if defined(__x86_64__)
    info.processorArchitecture = md::kArchitectureAmd64;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx) != 0) {
        info.vendorId[0] = ebx;
        info.vendorId[1] = edx;
        info.vendorId[2] = ecx;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0) {
        info.versionInformation = eax;
        info.featureInformation = edx;
        info.processorLevel = uint16_t((eax >> 8) & 0xf);
        info.processorRevision = uint16_t(eax & 0xffff);
    }
#else
    info.processorArchitecture = md::kArchitectureUnknown;
#endif
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    info.numberOfProcessors = uint8_t(processors > 255 ? 255 : (processors < 1 ? 1 : processors));
    info.platformId = md::kPlatformLinux;
    utsname names{};
    if (::uname(&names) == 0) {
        const char* release = names.release;
        const char* end = release + std::strlen(release);
        uint32_t* parts[3] = {&info.majorVersion, &info.minorVersion, &info.buildNumber};
        for (uint32_t* part : parts) {
            while (release < end && isDigit(*release))
                *part = *part * 10 + uint32_t(*release++ - '0');
            if (release < end && *release == '.')
                ++release;
        }
        std::snprintf(m_scratch->systemDescription, sizeof m_scratch->systemDescription, "%s %s %s %s", names.sysname,
                      names.release, names.version, names.machine);
    }
}

MinidumpWriter::~MinidumpWriter() = default;

namespace {

// Writes `text` (UTF-8) as a minidump string: byte length, UTF-16 characters and a terminating zero.
uint32_t appendString(DumpFile& file, const char* text, std::size_t length, char16_t* utf16, std::size_t capacity) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < length && count + 2 < capacity;) {
        const auto lead = uint8_t(text[i]);
        uint32_t codePoint = 0xfffd;
        std::size_t size = 1;
        if (lead < 0x80) {
            codePoint = lead;
        } else if ((lead & 0xe0) == 0xc0) {
            size = 2;
            codePoint = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            size = 3;
            codePoint = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            size = 4;
            codePoint = lead & 0x07;
        }
        bool valid = size == 1 ? lead < 0x80 : i + size <= length;
        for (std::size_t k = 1; valid && k < size; ++k) {
            const auto next = uint8_t(text[i + k]);
            valid = (next & 0xc0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        if (!valid) {
            codePoint = 0xfffd;
            size = 1;
        }
        i += size;
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            utf16[count++] = char16_t(0xd800 + (codePoint >> 10));
            utf16[count++] = char16_t(0xdc00 + (codePoint & 0x3ff));
        } else {
            utf16[count++] = char16_t(codePoint);
        }
    }
    utf16[count] = 0;
    const uint32_t byteLength = uint32_t(count * 2);
    const uint32_t rva = file.append(&byteLength, sizeof byteLength);
    file.append(utf16, (count + 1) * 2);
    return rva;
}

#if defined(__x86_64__)
void fillContext(md::ContextAmd64& out, const ucontext_t& in) {
    const greg_t* regs = in.uc_mcontext.gregs;
    out = md::ContextAmd64{};
    out.contextFlags = md::kContextControl | md::kContextInteger | md::kContextSegments;
    out.rax = uint64_t(regs[REG_RAX]);
    out.rcx = uint64_t(regs[REG_RCX]);
    out.rdx = uint64_t(regs[REG_RDX]);
    out.rbx = uint64_t(regs[REG_RBX]);
    out.rsp = uint64_t(regs[REG_RSP]);
    out.rbp = uint64_t(regs[REG_RBP]);
    out.rsi = uint64_t(regs[REG_RSI]);
    out.rdi = uint64_t(regs[REG_RDI]);
    out.r8 = uint64_t(regs[REG_R8]);
    out.r9 = uint64_t(regs[REG_R9]);
    out.r10 = uint64_t(regs[REG_R10]);
    out.r11 = uint64_t(regs[REG_R11]);
    out.r12 = uint64_t(regs[REG_R12]);
    out.r13 = uint64_t(regs[REG_R13]);
    out.r14 = uint64_t(regs[REG_R14]);
    out.r15 = uint64_t(regs[REG_R15]);
    out.rip = uint64_t(regs[REG_RIP]);
    out.eFlags = uint32_t(regs[REG_EFL]);
    const auto segments = uint64_t(regs[REG_CSGSFS]);
    out.segCs = uint16_t(segments);
    out.segGs = uint16_t(segments >> 16);
    out.segFs = uint16_t(segments >> 32);
    if (in.uc_mcontext.fpregs != nullptr) {
        out.contextFlags |= md::kContextFloatingPoint;
        static_assert(sizeof(*in.uc_mcontext.fpregs) == sizeof(out.floatingSave));
        std::memcpy(out.floatingSave, in.uc_mcontext.fpregs, sizeof(out.floatingSave));
        out.mxCsr = in.uc_mcontext.fpregs->mxcsr;
    }
}
#endif

// Calls `onLine` for every line of the file, each cut to the line buffer's size.
template <typename OnLine>
bool forEachLine(const char* path, char* buffer, std::size_t bufferSize, char* line, std::size_t lineSize,
                 OnLine onLine) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t lineLength = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, bufferSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                onLine(line, lineLength);
                lineLength = 0;
            } else if (lineLength < lineSize) {
                line[lineLength++] = buffer[i];
            }
        }
    }
    if (lineLength > 0)
        onLine(line, lineLength);
    ::close(fd);
    return true;
}

} // namespace

bool MinidumpWriter::write(int fd, const CrashSignal* crash, uint64_t dumpTypeFlags, MinidumpRecordCallback callback) {
    Scratch& s = *m_scratch;
    auto takes = [callback](MinidumpCallbackKind include, MinidumpCallbackKind record) {
        return callback == nullptr || (callback(include) && callback(record));
    };
    DumpFile file(fd);
    if (::ftruncate(fd, 0) != 0)
        return false;

    constexpr uint32_t kMaxStreams = 5;
    file.reserve(sizeof(md::Header));
    const uint32_t directoryRva = file.reserve(sizeof(md::Directory) * kMaxStreams);
    md::Directory directory[kMaxStreams]{};
    uint32_t streams = 0;
    auto addStream = [&](uint32_t type, uint32_t rva, uint32_t size) {
        directory[streams++] = md::Directory{type, {size, rva}};
    };

    // System information, with the kernel's description as the service-pack text.
    md::SystemInfo info = s.systemInfo;
    const uint32_t infoRva = file.reserve(sizeof info);
    info.csdVersionRva =
        appendString(file, s.systemDescription, std::strlen(s.systemDescription), s.utf16, kMaxPathChars + 1);
    file.writeAt(infoRva, &info, sizeof info);
    addStream(md::SystemInfoStream, infoRva, sizeof info);

    // The thread whose registers and stack the dump holds.
    const int faultingThread = currentThreadId();
    uint64_t stackPointer = 0;
    uint32_t contextRva = 0;
    const ucontext_t* machine = crash != nullptr ? static_cast<const ucontext_t*>(crash->machineContext) : nullptr;
    ucontext_t own{};
    if (machine == nullptr && ::getcontext(&own) == 0)
        machine = &own;
#if defined(__x86_64__)
    if (machine != nullptr) {
        fillContext(s.context, *machine);
        stackPointer = s.context.rsp;
        contextRva = file.append(&s.context, sizeof s.context);
    }
#endif

    if (crash != nullptr) {
        const auto* signal = static_cast<const siginfo_t*>(crash->signalInfo);
        md::ExceptionStreamRecord record{};
        record.threadId = uint32_t(faultingThread);
        record.exceptionRecord.exceptionCode = uint32_t(crash->signal);
#if defined(__x86_64__)
        record.exceptionRecord.exceptionAddress = machine != nullptr ? s.context.rip : 0;
#endif
        if (signal != nullptr) {
            record.exceptionRecord.exceptionFlags = uint32_t(signal->si_code);
            record.exceptionRecord.numberParameters = 2;
            record.exceptionRecord.exceptionInformation[0] = uint64_t(int64_t(signal->si_code));
            if (crash->signal == SIGSEGV || crash->signal == SIGBUS || crash->signal == SIGILL ||
                crash->signal == SIGFPE)
                record.exceptionRecord.exceptionInformation[1] = reinterpret_cast<uint64_t>(signal->si_addr);
        }
        if (contextRva != 0)
            record.threadContext = {uint32_t(sizeof(md::ContextAmd64)), contextRva};
        addStream(md::ExceptionStream, file.append(&record, sizeof record), sizeof record);
    }

    // Modules: each file mapped from its start with code in it, with the mappings of the same file that follow
    // it. The pass also finds the mapping that holds the stack.
    s.moduleCount = 0;
    uint64_t stackLow = 0;
    uint64_t stackHigh = 0;
    ModuleEntry current{0, 0, 0};
    std::size_t currentPathLength = 0;
    bool haveCurrent = false;
    bool currentHasCode = false; // a mapped data file (a cache, a font) is no module
    auto closeModule = [&] {
        if (haveCurrent && currentHasCode && s.moduleCount < kMaxModules &&
            takes(MinidumpCallbackKind::IncludeModule, MinidumpCallbackKind::Module)) {
            current.nameRva = appendString(file, s.currentPath, currentPathLength, s.utf16, kMaxPathChars + 1);
            s.modules[s.moduleCount++] = current;
        }
        haveCurrent = false;
    };
    forEachLine("/proc/self/maps", s.readBuffer, sizeof s.readBuffer, s.line, sizeof s.line,
                [&](const char* line, std::size_t length) {
                    const char* end = line + length;
                    const char* at = line;
                    const uint64_t start = parseHex(at, end);
                    if (at < end && *at == '-')
                        ++at;
                    const uint64_t stop = parseHex(at, end);
                    at = skipBlanks(at, end);
                    const bool executable = end - at > 2 && at[2] == 'x';
                    at = skipField(at, end); // permissions
                    const uint64_t offset = parseHex(at, end);
                    at = skipBlanks(at, end);
                    at = skipField(at, end); // device
                    at = skipField(at, end); // inode
                    const char* path = at;
                    const std::size_t pathLength = std::size_t(end - path);
                    if (stackPointer >= start && stackPointer < stop) {
                        stackLow = start;
                        stackHigh = stop;
                    }
                    const bool isFile = pathLength > 0 && path[0] == '/' && pathLength <= kMaxPathChars;
                    if (haveCurrent && isFile && pathLength == currentPathLength &&
                        std::memcmp(path, s.currentPath, pathLength) == 0 && offset != 0) {
                        current.end = stop;
                        currentHasCode = currentHasCode || executable;
                        return;
                    }
                    closeModule();
                    if (isFile && offset == 0) {
                        std::memcpy(s.currentPath, path, pathLength);
                        currentPathLength = pathLength;
                        current = ModuleEntry{start, stop, 0};
                        currentHasCode = executable;
                        haveCurrent = true;
                    }
                });
    closeModule();
    const uint32_t moduleCount = uint32_t(s.moduleCount);
    const uint32_t moduleListRva = file.append(&moduleCount, sizeof moduleCount);
    for (std::size_t i = 0; i < s.moduleCount; ++i) {
        md::Module module{};
        module.baseOfImage = s.modules[i].base;
        const uint64_t size = s.modules[i].end - s.modules[i].base;
        module.sizeOfImage = uint32_t(size > UINT32_MAX ? UINT32_MAX : size);
        module.moduleNameRva = s.modules[i].nameRva;
        file.append(&module, sizeof module);
    }
    addStream(md::ModuleListStream, moduleListRva, uint32_t(sizeof(uint32_t) + s.moduleCount * sizeof(md::Module)));

    // The faulting thread's stack, from below the red zone up to 64 KiB above the stack pointer.
    md::MemoryDescriptor stack{};
    if (stackHigh > stackLow) {
        uint64_t from = stackPointer > stackLow + kRedZoneBytes ? stackPointer - kRedZoneBytes : stackLow;
        uint64_t to = stackHigh - from > kStackBytes ? from + kStackBytes : stackHigh;
        uint32_t rva = 0;
        if (file.appendMemory(from, std::size_t(to - from), s.stackCopy, rva))
            stack = md::MemoryDescriptor{from, {uint32_t(to - from), rva}};
    }

    // Threads: every task of the process; only the faulting one carries its context and stack.
    s.threadCount = 0;
    const int tasks = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasks >= 0) {
        for (;;) {
            const long got = ::syscall(SYS_getdents64, tasks, s.dirents, sizeof s.dirents);
            if (got <= 0)
                break;
            for (long offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(s.dirents + offset);
                offset += entry->d_reclen;
                uint32_t id = 0;
                const char* name = entry->d_name;
                if (!isDigit(*name))
                    continue;
                while (isDigit(*name))
                    id = id * 10 + uint32_t(*name++ - '0');
                if (s.threadCount < kMaxThreads &&
                    takes(MinidumpCallbackKind::IncludeThread, MinidumpCallbackKind::Thread)) {
                    md::Thread thread{};
                    thread.threadId = id;
                    if (id == uint32_t(faultingThread)) {
                        thread.stack = stack;
                        if (contextRva != 0)
                            thread.threadContext = {uint32_t(sizeof(md::ContextAmd64)), contextRva};
                    }
                    s.threads[s.threadCount++] = thread;
                }
            }
        }
        ::close(tasks);
    }
    const uint32_t threadCount = uint32_t(s.threadCount);
    const uint32_t threadListRva = file.append(&threadCount, sizeof threadCount);
    file.append(s.threads, s.threadCount * sizeof(md::Thread));
    addStream(md::ThreadListStream, threadListRva, uint32_t(sizeof(uint32_t) + s.threadCount * sizeof(md::Thread)));

    const uint32_t memoryCount = stack.memory.dataSize != 0 ? 1 : 0;
    const uint32_t memoryListRva = file.append(&memoryCount, sizeof memoryCount);
    if (memoryCount != 0)
        file.append(&stack, sizeof stack);
    addStream(md::MemoryListStream, memoryListRva, uint32_t(sizeof(uint32_t) + memoryCount * sizeof stack));

    file.writeAt(directoryRva, directory, sizeof(md::Directory) * streams);
    const md::Header header{md::kSignature, md::kVersion, streams, directoryRva, 0, uint32_t(::time(nullptr)),
                            dumpTypeFlags};
    file.writeAt(0, &header, sizeof header);
    return file.ok();
}

namespace {

// Copies the text into the buffer; false when it does not fit.
bool copyText(char* buffer, std::size_t size, const char* text) {
    const std::size_t length = std::strlen(text);
    if (length >= size)
        return false;
    std::memcpy(buffer, text, length + 1);
    return true;
}

// ".<name>.partial": the name of a dump while it is written, beside it.
bool partialName(char* buffer, std::size_t size, const char* name) {
    const std::size_t length = std::strlen(name);
    if (length + 10 >= size)
        return false;
    buffer[0] = '.';
    std::memcpy(buffer + 1, name, length);
    std::memcpy(buffer + 1 + length, ".partial", 9);
    return true;
}

} // namespace

bool DumpTarget::open(const char* path) {
    discard();
    if (!copyText(m_path, sizeof m_path, path))
        return false;
    // Something else than a dump at the name (a link planted there) is left as it is and refuses the dump.
    struct stat existing {};
    if (::lstat(m_path, &existing) == 0 && !S_ISREG(existing.st_mode))
        return false;
    // The folder and the last element of the path, split in a copy.
    char folder[sizeof m_path];
    std::memcpy(folder, m_path, sizeof folder);
    char* slash = std::strrchr(folder, '/');
    const char* name = m_path;
    if (slash != nullptr) {
        name = m_path + (slash - folder) + 1;
        if (slash == folder)
            slash[1] = '\0';
        else
            *slash = '\0';
    }
    m_folder = ::open(slash != nullptr ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0 || *name == '\0')
        return discard(), false;
    m_temporary[0] = '\0';
    m_file = openUnnamedFile(m_folder, 0600);
    if (m_file < 0) {
        if (errno != EOPNOTSUPP)
            return discard(), false;
        // What a dump cut short left at that name goes first; it is never taken for a dump.
        if (!partialName(m_temporary, sizeof m_temporary, name))
            return discard(), false;
        ::unlinkat(m_folder, m_temporary, 0);
        m_file = ::openat(m_folder, m_temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_file < 0)
            return discard(), false;
    }
    struct stat info {};
    if (::fstat(m_file, &info) != 0 || !S_ISREG(info.st_mode) ||
        ((info.st_mode & 07777) != 0600 && ::fchmod(m_file, 0600) != 0))
        return discard(), false;
    return true;
}

bool DumpTarget::commit() {
    if (m_file < 0)
        return false;
    const char* name = std::strrchr(m_path, '/');
    name = name != nullptr ? name + 1 : m_path;
    bool done = ::fsync(m_file) == 0;
    if (done && m_temporary[0] == '\0') {
        // Named for the rename: the hidden name beside the dump that the fallback uses.
        done = partialName(m_temporary, sizeof m_temporary, name);
        if (done) {
            ::unlinkat(m_folder, m_temporary, 0);
            done = nameUnnamedFile(m_file, m_folder, m_temporary) == 0;
            if (!done)
                m_temporary[0] = '\0';
        }
    }
    done = done && ::renameat(m_folder, m_temporary, m_folder, name) == 0;
    if (!done)
        return discard(), false;
    ::close(m_file);
    m_file = -1;
    m_temporary[0] = '\0';
    ::fsync(m_folder);
    discard();
    return true;
}

void DumpTarget::discard() {
    if (m_file >= 0)
        ::close(m_file);
    if (m_folder >= 0 && m_temporary[0] != '\0')
        ::unlinkat(m_folder, m_temporary, 0);
    if (m_folder >= 0)
        ::close(m_folder);
    m_file = -1;
    m_folder = -1;
    m_temporary[0] = '\0';
}

} // namespace OV::Platform
