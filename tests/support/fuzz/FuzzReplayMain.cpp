// The main program of a fuzz target's replay, built with the ordinary compiler: the target's entry point is run once
// on every file of the folders and files named on the command line (its seeds and the inputs kept from earlier
// runs), in name order, so that a target that no longer builds or an input that crashes fails the tests. No
// mutation, no sanitizer of its own: what a run finds beyond a crash is `make fuzz`'s to find.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Defined by the targets that prepare their process first.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// The files named, a folder's regular files in name order; absolute, since a target may change its folder.
std::vector<std::filesystem::path> inputFiles(int argc, char** argv, bool& missing) {
    std::vector<std::filesystem::path> files;
    for (int index = 1; index < argc; ++index) {
        std::error_code error;
        const std::filesystem::path named = std::filesystem::absolute(argv[index], error);
        if (std::filesystem::is_directory(named, error)) {
            std::vector<std::filesystem::path> inFolder;
            for (const auto& entry : std::filesystem::directory_iterator(named, error))
                if (entry.is_regular_file())
                    inFolder.push_back(entry.path());
            std::sort(inFolder.begin(), inFolder.end());
            files.insert(files.end(), inFolder.begin(), inFolder.end());
        } else if (std::filesystem::is_regular_file(named, error)) {
            files.push_back(named);
        } else {
            std::fprintf(stderr, "replay: %s: no such file or folder\n", argv[index]);
            missing = true;
        }
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    bool missing = false;
    const std::vector<std::filesystem::path> files = inputFiles(argc, argv, missing);
    if (missing)
        return 2;
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs: the seeds are missing\n");
        return 2;
    }
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "replay: %s: cannot be read\n", file.c_str());
            return 2;
        }
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The name first: a crash's output then says which input it was.
        std::fprintf(stderr, "replay: %s\n", file.filename().c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs ran\n", files.size());
    return 0;
}
