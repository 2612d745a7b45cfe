// ovresprobe: a program that carries the embedded resources the way the editor does (the start-up initialiser runs
// before main). Prints how many names and type-and-number pairs the registry holds, then the size of each name
// given on the command line ("-" when it is not registered).

#include "OV/GP/InternedString.h"
#include "OV/GP/ResourceRegistry.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

int main(int argc, char** argv) {
    std::printf("%zu %zu\n", OV::GP::resourceMapByName().size(), OV::GP::resourceMapById().size());
    for (int i = 1; i < argc; ++i) {
        try {
            const auto bytes =
                OV::GP::ResourceRegistry::findByName(OV::GP::InternedString::fromText(argv[i], std::strlen(argv[i])));
            std::printf("%s %llu\n", argv[i], static_cast<unsigned long long>(bytes.size));
        } catch (const std::runtime_error&) {
            std::printf("%s -\n", argv[i]);
        }
    }
    return 0;
}
