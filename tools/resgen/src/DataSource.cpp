#include "DataSource.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace OV::ResGen {

namespace {

// The blocks' assembler symbols; the tables of another namespace name their own, so that a program may link both.
std::string symbol(const std::string& prefix, std::size_t block) {
    return prefix + std::to_string(block);
}

std::string symbolPrefixOf(const std::string& nameSpace) {
    if (nameSpace == "OV::GP")
        return "ov_embedded_block_";
    std::string prefix;
    for (const char c : nameSpace)
        prefix += c == ':' ? '_' : c;
    return prefix + "_block_";
}

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// A C++ string literal of plain printable ASCII; names and types in the manifest are nothing else.
std::string literal(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\')
            throw std::runtime_error("name or type with a character that is not plain ASCII: " + text);
    return "\"" + text + "\"";
}

} // namespace

std::uint64_t fnv1a64(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    return h;
}

namespace {

void writeTable(std::ostringstream& out, const char* name, const EntryBlocks& table, const std::vector<Block>& blocks,
                const std::string& prefix) {
    // An empty table still needs one element; the span below leaves it out.
    out << "const EmbeddedResource " << name << "[] = {\n";
    for (std::size_t e = 0; e < table.entries.size(); ++e) {
        const ManifestEntry& entry = table.entries[e];
        const Block& block = blocks[table.blockOfEntry[e]];
        out << "    {" << entry.list << ", " << literal(entry.type) << ", " << literal(entry.name) << ", "
            << entry.number << ", " << symbol(prefix, table.blockOfEntry[e]) << ", " << block.size << "u},\n";
    }
    if (table.entries.empty())
        out << "    {0, \"\", \"\", 0, nullptr, 0u},\n";
    out << "};\n\n";
}

} // namespace

std::string dataSourceText(const EntryBlocks& entries, const EntryBlocks& twins, const std::vector<Block>& blocks,
                           const TableApi& api) {
    const std::string prefix = symbolPrefixOf(api.nameSpace);
    std::ostringstream out;
    out << "// Made by ovresgen from its manifest: the compiled-in resource blocks and their tables. Do not edit.\n"
           "#include \""
        << api.header
        << "\"\n\n"
           "#include <cstdint>\n\n"
           "__asm__(\".section .rodata.ov_embedded,\\\"a\\\",@progbits\\n\"\n";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::string path = blocks[i].file.string();
        if (path.find_first_of("\"\\\n") != std::string::npos)
            throw std::runtime_error("block path not usable in assembler text: " + path);
        const std::string name = symbol(prefix, i);
        out << "        \".balign 16\\n\"\n"
            << "        \".globl " << name << "\\n\"\n"
            << "        \".hidden " << name << "\\n\"\n"
            << "        \".type " << name << ", @object\\n\"\n"
            << "        \"" << name << ":\\n\"\n"
            << "        \"# " << blocks[i].size << " bytes, content " << hex(blocks[i].contentHash) << "\\n\"\n"
            << "        \".incbin \\\"" << path << "\\\"\\n\"\n"
            << "        \".size " << name << ", . - " << name << "\\n\"\n"
            << "        \".byte 0\\n\"\n";
    }
    out << "        \".previous\\n\");\n\n"
           "extern \"C\" {\n";
    for (std::size_t i = 0; i < blocks.size(); ++i)
        out << "__attribute__((visibility(\"hidden\"))) extern const std::uint8_t " << symbol(prefix, i) << "[];\n";
    out << "}\n\n"
           "namespace "
        << api.nameSpace << " {\n\n";
    if (api.nameSpace != "OV::GP")
        out << "using OV::GP::EmbeddedResource;\n\n";
    out << "namespace {\n\n";
    writeTable(out, "kEmbeddedResources", entries, blocks, prefix);
    writeTable(out, "kScaleTwins", twins, blocks, prefix);
    out << "} // namespace\n\n"
           "std::span<const EmbeddedResource> embeddedResourceTable() {\n"
           "    return kEmbeddedResources;\n"
           "}\n\n"
           "std::span<const EmbeddedResource> embeddedScaleTwinTable() {\n"
           "    return std::span<const EmbeddedResource>(kScaleTwins, "
        << twins.entries.size()
        << ");\n"
           "}\n\n"
           "} // namespace "
        << api.nameSpace << "\n";
    return out.str();
}

} // namespace OV::ResGen
