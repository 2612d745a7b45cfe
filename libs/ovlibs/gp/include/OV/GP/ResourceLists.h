#pragma once

// The lists of resources compiled into the editor and the hardware service: pixel fonts, TrueType fonts, device-screen
// pictures, style sheets and widget pictures. The build makes their bytes and a table of every entry in registration
// order; the lists put the entries into the embedded resource registry under name, type and number.
//
// Programs that carry the resources link the target `ovembeddedresources`, whose start-up initialiser leaves
// registerEmbeddedResources to the resource registry's first use (registerEmbeddedResourcesOnFirstUse): a start that
// looks up no resource registers none of them.

#include <cstdint>
#include <span>

namespace OV::GP {

// One compiled-in resource: the list it belongs to (1 to 7), its type and name texts, its number and its bytes
// (the complete file).
struct EmbeddedResource {
    int list;
    const char* type;
    const char* name;
    std::int32_t number;
    const std::uint8_t* data;
    std::uint64_t size;
};

// The generated table, in registration order.
std::span<const EmbeddedResource> embeddedResourceTable();

// The scale-2 twins of the widget pictures ("midimapping/s4_knob@2x.png"), type "PICTURE@2x" under the numbers of
// the pictures they double; list 7 registers them after its own entries, where the widget library finds them by name.
std::span<const EmbeddedResource> embeddedScaleTwinTable();

// The seven lists, each registering its entries in table order. An entry whose name, or type and number, is
// registered already is reported on standard error ("resource already registered: ") and skipped; the other
// entries are still registered.
void registerPixelFonts();              // 1: "PFnt" 21 to 23
void registerHardwareTrueTypeFonts();   // 2: "TTFd" 11 to 19
void registerStudioGrooveBoxPictures(); // 3: "PNG" 13001 to 13005
void registerGrooveBoxPictures();       // 4: "PNG" 13040, 13041, 13052, 13053
void registerDJControllerPictures();    // 5: "PNG" 13050, 13051, 13021, 13022, 13013 to 13017
void registerEditorTrueTypeFonts();     // 6: "TTFd" 1 to 3
void registerStyleSheetsAndPictures();  // 7: "STYLESHEET" 1 to 23, "PICTURE" 1 to 332, "ICON" 1, the twins

// Lists 1 to 5 in order, at most once per process.
void registerHardwareLibraryResources();

// All seven lists in order, at most once per process (lists 1 to 5 are skipped when the hardware library's
// resources were registered already). Returns 0.
int registerEmbeddedResources();

// Leaves registerEmbeddedResources to the registry's first use (ResourceRegistry::registerOnFirstUse). Returns 0,
// the value its start-up initialiser stores.
int registerEmbeddedResourcesOnFirstUse();

} // namespace OV::GP
