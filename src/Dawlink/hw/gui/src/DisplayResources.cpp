#include "OV/dawcontrol/hw/gui/DisplayResources.h"

#include "OV/GP/InternedString.h"
#include "OV/GP/ResourceRegistry.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

namespace OV::dawcontrol::hw::gui {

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
    });
}

} // namespace OV::dawcontrol::hw::gui
