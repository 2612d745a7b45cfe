// libFuzzer target: arbitrary bytes as one message received on a notification pipe, dispatched by a device proxy
// and by a device subscription. Built with clang, -fsanitize=fuzzer,address, by scripts/fuzz.

#include "DeviceProxyFuzzHarness.h"

#include "OV/QHL2/IPCPort.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string g_pipeFolder;

void removePipeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_pipeFolder, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A private, empty pipe folder: nothing listens there, so the harness's attach fails at once and quietly.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ovfuzz-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        std::abort();
    g_pipeFolder = buffer.data();
    ::setenv("OV_PIPE_DIR", g_pipeFolder.c_str(), 1);
    std::atexit(removePipeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A receive port reads at most its buffer of 32768 bytes per message.
    if (size > OV::QHL2::kDefaultReceiveBufferLength)
        return 0;
    static OV::QHL2::Testing::DispatchHarness harness;
    harness.feed(data, size);
    return 0;
}
