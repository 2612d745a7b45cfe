// Fuzz target: any bytes as a style sheet (with the byte-order check of a stream) and as a single selector. Every
// parse must end without reading outside the input; imports are looked for in an empty folder of their own.

#include "OV/GP/MemoryStream.h"
#include "OV/QWL/StyleParser2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// The empty folder the run works in, removed at exit.
std::string& workFolder() {
    static std::string folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Relative imports resolve against the current folder: make it an empty one.
    const char* base = std::getenv("TMPDIR");
    std::string& folder = workFolder();
    folder = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/style-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0)
        std::abort();
    std::atexit([] { rmdir(workFolder().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage()->open(data, size);
    {
        OV::QWL::StyleParser2 parser;
        const bool read = parser.parseStream(&stream, "fuzz");
        if (!read &&
            (parser.encoding() == OV::QWL::StyleParser2::kPlain || parser.encoding() == OV::QWL::StyleParser2::kUtf8))
            std::abort(); // a sheet in a supported encoding is always read to its end
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        OV::QWL::StyleParser2::parseSelector(std::string(text.substr(0, 256)));
    } catch (const std::runtime_error&) {
    }
    return 0;
}
