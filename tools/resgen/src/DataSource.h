#pragma once

// Writes the C++ source that embeds the resource blocks with the assembler's .incbin (so that megabytes of font data
// cost no compile time) and defines the table of entries in registration order.

#include "Manifest.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::ResGen {

// One distinct byte block: a file that the assembler includes whole.
struct Block {
    std::filesystem::path file;
    std::uint64_t size = 0;
    std::uint64_t contentHash = 0; // FNV-1a 64 of the bytes; puts the content into the source text
};

// Entries and their block indices, parallel.
struct EntryBlocks {
    const std::vector<ManifestEntry>& entries;
    const std::vector<std::size_t>& blockOfEntry;
};

// Where the two table functions are declared and defined.
struct TableApi {
    std::string header = "OV/GP/ResourceLists.h";
    std::string nameSpace = "OV::GP";
};

// The table of the manifest's entries and the table of the widget pictures' scale-2 twins.
std::string dataSourceText(const EntryBlocks& entries, const EntryBlocks& twins, const std::vector<Block>& blocks,
                           const TableApi& api = {});

std::uint64_t fnv1a64(const std::vector<std::uint8_t>& bytes);

} // namespace OV::ResGen
