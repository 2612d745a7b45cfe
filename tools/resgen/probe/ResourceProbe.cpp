// ovresprobe: a program that carries the embedded resources the way the editor does (the start-up initialiser leaves
// them to the registry's first use). Prints how many names and type-and-number pairs the registry holds, then the
// size of each name given on the command line ("-" when it is not registered). A first argument
// "--first-use=hardware-lists", "--first-use=all-lists" or "--first-use=pixel-fonts" runs those lists before
// anything else, as the first use of the registry.

#include "OV/GP/InternedString.h"
#include "OV/GP/ResourceLists.h"
#include "OV/GP/ResourceRegistry.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

// Runs the lists the argument names; answers whether it named any.
bool runListsNamedBy(std::string_view argument) {
    if (argument == "--first-use=hardware-lists") {
        OV::GP::registerHardwareLibraryResources();
    } else if (argument == "--first-use=all-lists") {
        OV::GP::registerEmbeddedResources();
    } else if (argument == "--first-use=pixel-fonts") {
        OV::GP::registerPixelFonts();
    } else {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int firstName = argc > 1 && runListsNamedBy(argv[1]) ? 2 : 1;
    std::printf("%zu %zu\n", OV::GP::resourceMapByName().size(), OV::GP::resourceMapById().size());
    for (int i = firstName; i < argc; ++i) {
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
