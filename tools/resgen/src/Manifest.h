#pragma once

// The list of resources to generate: one entry per line of the manifest, in registration order.

#include <cstdint>
#include <string>
#include <vector>

namespace OV::ResGen {

struct ManifestEntry {
    int list = 0;
    std::string type;
    std::int32_t number = 0;
    std::string name;
    std::string kind;              // truetype, pixelfont, boxskin, stylesheet (no path or one), file (paths)
    std::vector<std::string> args; // the kind's arguments
    int line = 0;                  // line in the manifest, for messages
};

// Reads the manifest; throws std::runtime_error naming the line of a malformed entry, a name used twice or a type
// and number used twice.
std::vector<ManifestEntry> readManifest(const std::string& path);

} // namespace OV::ResGen
