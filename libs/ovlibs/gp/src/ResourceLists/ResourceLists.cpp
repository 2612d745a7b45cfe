#include "OV/GP/ResourceLists.h"

#include "OV/GP/InternedString.h"
#include "OV/GP/ResourceRegistry.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace OV::GP {

namespace {

InternedString internText(const char* text, std::size_t length) {
    return InternedString::fromText(text, length);
}

InternedString internText(const char* text) {
    return internText(text, std::strlen(text));
}

// Registers the table's entries of one list. A repeated name or type and number is reported and skipped, so that
// a program that runs a list twice, or two lists that overlap, still starts.
void registerList(int list, std::span<const EmbeddedResource> table = embeddedResourceTable()) {
    for (const EmbeddedResource& resource : table) {
        if (resource.list != list)
            continue;
        try {
            ResourceRegistry::add(internText(resource.type), internText(resource.name), resource.number,
                                  ByteRange{resource.data, resource.size});
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "%s: %s %d %s\n", error.what(), resource.type, static_cast<int>(resource.number),
                         resource.name);
        }
    }
}

} // namespace

void registerPixelFonts() {
    registerList(1);
}

void registerHardwareTrueTypeFonts() {
    registerList(2);
}

void registerStudioGrooveBoxPictures() {
    registerList(3);
}

void registerGrooveBoxPictures() {
    registerList(4);
}

void registerDJControllerPictures() {
    registerList(5);
}

void registerEditorTrueTypeFonts() {
    registerList(6);
}

void registerStyleSheetsAndPictures() {
    registerList(7);
    registerList(7, embeddedScaleTwinTable());
}

void registerHardwareLibraryResources() {
    // A registration left to the first use runs first: run from within the lists below, it would come back here
    // inside the once and wait for itself.
    ResourceRegistry::runPendingRegistration();
    static std::once_flag once;
    std::call_once(once, [] {
        registerPixelFonts();
        registerHardwareTrueTypeFonts();
        registerStudioGrooveBoxPictures();
        registerGrooveBoxPictures();
        registerDJControllerPictures();
    });
}

int registerEmbeddedResources() {
    ResourceRegistry::runPendingRegistration(); // as above
    static std::once_flag once;
    std::call_once(once, [] {
        registerHardwareLibraryResources();
        registerEditorTrueTypeFonts();
        registerStyleSheetsAndPictures();
    });
    return 0;
}

int registerEmbeddedResourcesOnFirstUse() {
    ResourceRegistry::registerOnFirstUse([] { registerEmbeddedResources(); });
    return 0;
}

} // namespace OV::GP
