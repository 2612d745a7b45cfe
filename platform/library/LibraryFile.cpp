/*
 * Opens the file once and makes all checks on that descriptor: first that it is a regular file,
 * then, for 64-bit ELF, that the header, both header tables and each segment lie within the size
 * fstat reported. A table's place is checked before it is allocated or read.
 */
#include "platform/library/LibraryFile.h"

#include "platform/handles/PassedHandles.h"

#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace OV::Platform {

namespace {

// Whether [offset, offset + count * size) lies in a file of fileSize bytes, computed without overflow.
bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t size, std::uint64_t fileSize) {
    // The offset is compared first so that the subtraction cannot wrap, and the division replaces
    // count * size, which could. With a file of 100 bytes, offset 40 and size 56, a count of 1
    // fits (60 / 56 = 1) and 2 does not.
    if (offset > fileSize || (size != 0 && count > (fileSize - offset) / size))
        return false;
    return true;
}

bool readAt(int fd, void* into, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(into);
    std::size_t done = 0;
    while (done < size) {
        // pread may deliver only part of the range, so the loop goes on from done; the end of the
        // file (0) fails like an error.
        const ssize_t got = ::pread(fd, bytes + done, size - done, off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

// An empty answer means a file without a finding or one that is not 64-bit ELF; the caller treats
// both alike.
std::string elfProblem(int fd, std::uint64_t fileSize) {
    Elf64_Ehdr header{};
    if (fileSize < EI_NIDENT || !readAt(fd, header.e_ident, EI_NIDENT, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return {}; // no 64-bit ELF file: the loader refuses it by its start
    if (fileSize < sizeof header || !readAt(fd, &header, sizeof header, 0))
        return "the ELF header is cut off";
    // The entries are read as Elf64_Phdr below, so any other entry size is refused as well.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || !fits(header.e_phoff, header.e_phnum, sizeof(Elf64_Phdr), fileSize))
        return "the ELF program headers lie past the end of the file";
    if (header.e_shnum != 0 && !fits(header.e_shoff, header.e_shnum, header.e_shentsize, fileSize))
        return "the ELF section headers lie past the end of the file";
    // The count has been checked against the file's size, so a small file cannot cause a large
    // allocation.
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (!segments.empty() && !readAt(fd, segments.data(), segments.size() * sizeof(Elf64_Phdr), header.e_phoff))
        return "the ELF program headers cannot be read";
    for (const Elf64_Phdr& segment : segments) {
        // Only p_filesz counts: memory beyond it, up to p_memsz, is filled with zeros and needs no
        // bytes in the file.
        if (!fits(segment.p_offset, 1, segment.p_filesz, fileSize))
            return "an ELF segment lies past the end of the file (the file is cut off)";
    }
    return {};
}

} // namespace

GP::Status checkLibraryFile(const std::string& path) {
    const OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isValid())
        return GP::unexpectedErrno(errno, "cannot open the file");
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return GP::unexpectedErrno(errno, "cannot read the file's status");
    if (!S_ISREG(info.st_mode))
        return GP::unexpected(std::errc::invalid_argument, "not a regular file");
    if (std::string problem = elfProblem(file.get(), std::uint64_t(info.st_size)); !problem.empty())
        return GP::unexpected(std::errc::executable_format_error, std::move(problem));
    return {};
}

} // namespace OV::Platform
