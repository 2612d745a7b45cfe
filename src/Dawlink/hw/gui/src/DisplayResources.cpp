#include "OV/dawcontrol/hw/gui/DisplayResources.h"

#include "OV/GP/InternedString.h"
#include "OV/GP/ResourceRegistry.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace OV::dawcontrol::hw::gui {

namespace {

constexpr const char* kMainFontName = "HW/FONTS/DISPLAYMAIN.TTC";
constexpr const char* kFallbackFontName = "HW/FONTS/DISPLAYFALLBACK.TTC";
// The widget library's default font, which every widget's style starts from.
constexpr std::int32_t kDefaultFontNumber = 1;

// A program that carries no font under the library's default number (the agent carries none of the editor's
// fonts) gets the displays' main font there, so that no style looks for a font that is not there.
void registerDefaultFont() {
    const GP::InternedString type = GP::InternedString::fromString("TTFd");
    try {
        GP::ResourceRegistry::findById(type, kDefaultFontNumber);
        return;
    } catch (const std::runtime_error&) {
        // not carried: the main font stands in
    }
    for (const GP::EmbeddedResource& entry : embeddedResourceTable()) {
        if (std::string_view(entry.name) == kMainFontName) {
            GP::ResourceRegistry::add(type, GP::InternedString::fromString(kFallbackFontName), kDefaultFontNumber,
                                      {entry.data, entry.size});
            return;
        }
    }
}

} // namespace

void registerDisplayResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const GP::EmbeddedResource& entry : embeddedResourceTable()) {
            try {
                GP::ResourceRegistry::add(GP::InternedString::fromString(entry.type),
                                          GP::InternedString::fromString(entry.name), entry.number,
                                          {entry.data, entry.size});
            } catch (const std::runtime_error& error) {
                std::fprintf(stderr, "%s: %s %s\n", error.what(), entry.type, entry.name);
            }
        }
        registerDefaultFont();
    });
}

} // namespace OV::dawcontrol::hw::gui
