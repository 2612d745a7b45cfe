// ovresgen: makes the resources compiled into the programs.
//
//   ovresgen [--api HEADER NAMESPACE] MANIFEST FONT_FOLDER OUTPUT_FOLDER [SOURCE_FOLDER...]
//
// Reads the manifest (resources.list), takes TrueType fonts from FONT_FOLDER and the files that `file` entries name
// from the first SOURCE_FOLDER that holds them (the repository's resources, then the artwork rendered by the build),
// draws pixel fonts, the box skin and comment-only style sheets into OUTPUT_FOLDER/blocks, and writes
// OUTPUT_FOLDER/EmbeddedResourceData.cpp, which embeds every distinct block once and lists the entries in
// registration order. A `file` entry with several paths is their contents joined in order (a family's style sheet
// is the shared device-picture rules followed by its own). A widget picture ("PICTURE") whose file has a scale-2
// twin beside it ("name@2x.png") brings the twin along, listed in a table of its own.
//
// The tables are OV::GP::embeddedResourceTable and embeddedScaleTwinTable (OV/GP/ResourceLists.h). A program with
// resources of its own names another header and namespace with --api: the source then includes HEADER and defines
// the two functions in NAMESPACE, where HEADER declares them.

#include "DataSource.h"
#include "Manifest.h"
#include "OV/GP/CommandLine.h"
#include "PictureEncoder.h"
#include "PixelFont.h"
#include "Placeholders.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace OV::ResGen;

namespace {

// The type under which the scale-2 twins are registered: their names are what the widget library asks for, their
// numbers those of the pictures they double.
constexpr const char* kTwinType = "PICTURE@2x";

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the file only when its content changes, so that unchanged outputs keep their time stamps.
void writeFileIfChanged(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    if (fs::exists(path, error) && fs::file_size(path, error) == bytes.size() && readFile(path) == bytes)
        return;
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + temporary.string());
    }
    fs::rename(temporary, path);
}

int parseSize(const ManifestEntry& entry, std::size_t arg) {
    const int value = std::stoi(entry.args[arg]);
    if (value <= 0 || value > 4096)
        throw std::runtime_error("line " + std::to_string(entry.line) + ": size out of range");
    return value;
}

// Collects distinct blocks: files named by path, generated contents by their bytes.
class BlockStore {
public:
    explicit BlockStore(fs::path folder) : m_folder(std::move(folder)) { fs::create_directories(m_folder); }

    std::size_t addFile(const fs::path& file) {
        const fs::path absolute = fs::absolute(file);
        const auto known = m_byFile.find(absolute.string());
        if (known != m_byFile.end())
            return known->second;
        const std::vector<std::uint8_t> bytes = readFile(absolute);
        m_blocks.push_back({absolute, bytes.size(), fnv1a64(bytes)});
        return m_byFile[absolute.string()] = m_blocks.size() - 1;
    }

    std::size_t addContent(const std::vector<std::uint8_t>& bytes, const std::string& extension) {
        const std::uint64_t hash = fnv1a64(bytes);
        const fs::path file = fs::absolute(m_folder / (std::to_string(m_generated++) + extension));
        writeFileIfChanged(file, bytes);
        m_blocks.push_back({file, bytes.size(), hash});
        return m_blocks.size() - 1;
    }

    const std::vector<Block>& blocks() const { return m_blocks; }

private:
    fs::path m_folder;
    std::vector<Block> m_blocks;
    std::map<std::string, std::size_t> m_byFile;
    std::size_t m_generated = 0;
};

// The first of the source folders that holds the file an entry names; the relative path may not leave its folder.
fs::path findSourceFile(const ManifestEntry& entry, const std::string& path,
                        const std::vector<fs::path>& sourceFolders) {
    const fs::path relative = fs::path(path).lexically_normal();
    if (relative.empty() || relative.is_absolute() || *relative.begin() == "..")
        throw std::runtime_error("line " + std::to_string(entry.line) +
                                 ": file path must stay inside its folder: " + path);
    for (const fs::path& folder : sourceFolders) {
        std::error_code error;
        if (fs::is_regular_file(folder / relative, error))
            return folder / relative;
    }
    throw std::runtime_error("line " + std::to_string(entry.line) + ": no source folder holds " + path);
}

// The scale-2 twin beside a widget picture's file ("a/b.png" -> "a/b@2x.png"), or an empty path.
fs::path twinOf(const fs::path& file) {
    const fs::path twin = file.parent_path() / (file.stem().string() + "@2x" + file.extension().string());
    std::error_code error;
    return fs::is_regular_file(twin, error) ? twin : fs::path();
}

std::string twinName(const std::string& name) {
    const fs::path path(name);
    return (path.parent_path() / (path.stem().string() + "@2x" + path.extension().string())).string();
}

std::size_t makeFileBlock(const ManifestEntry& entry, const std::vector<fs::path>& sourceFolders, BlockStore& store) {
    if (entry.args.size() == 1)
        return store.addFile(findSourceFile(entry, entry.args[0], sourceFolders));
    std::vector<std::uint8_t> joined;
    for (const std::string& path : entry.args) {
        const std::vector<std::uint8_t> part = readFile(findSourceFile(entry, path, sourceFolders));
        joined.insert(joined.end(), part.begin(), part.end());
        if (!part.empty() && part.back() != '\n')
            joined.push_back('\n');
    }
    return store.addContent(joined, fs::path(entry.args.back()).extension().string());
}

std::size_t makeBlock(const ManifestEntry& entry, const fs::path& fontFolder,
                      const std::vector<fs::path>& sourceFolders, BlockStore& store) {
    if (entry.kind == "truetype")
        return store.addFile(fontFolder / entry.args[0]);
    if (entry.kind == "file")
        return makeFileBlock(entry, sourceFolders, store);
    if (entry.kind == "pixelfont") {
        const Picture font = renderPixelFont((fontFolder / entry.args[0]).string(), parseSize(entry, 1));
        return store.addContent(encodeTga(font), ".tga");
    }
    if (entry.kind == "boxskin")
        return store.addContent(encodePng(boxSkin(parseSize(entry, 0), parseSize(entry, 1))), ".png");
    if (entry.kind == "stylesheet" && entry.args.size() == 1)
        return store.addFile(findSourceFile(entry, entry.args[0], sourceFolders));
    const std::string sheet = placeholderStyleSheet(entry.name);
    return store.addContent(std::vector<std::uint8_t>(sheet.begin(), sheet.end()), ".txt");
}

} // namespace

int main(int argc, char** argv) {
    constexpr OV::GP::ProgramUsage usage{
        "ovresgen", "usage: ovresgen [--api HEADER NAMESPACE] MANIFEST FONT_FOLDER OUTPUT_FOLDER [SOURCE_FOLDER...]\n"};
    if (OV::GP::asksForHelp(argc, argv))
        return usage.help();
    TableApi api;
    if (argc > 3 && std::string(argv[1]) == "--api") {
        api = {argv[2], argv[3]};
        argc -= 3;
        argv += 3;
    }
    if (const char* option = OV::GP::firstOption(argc, argv))
        return usage.refuseArgument(option);
    if (argc < 4)
        return usage.refuse("a MANIFEST, a FONT_FOLDER and an OUTPUT_FOLDER are needed");
    try {
        const std::vector<ManifestEntry> entries = readManifest(argv[1]);
        const fs::path fontFolder = argv[2];
        const fs::path output = argv[3];
        const std::vector<fs::path> sourceFolders(argv + 4, argv + argc);
        BlockStore store(output / "blocks");
        std::vector<std::size_t> blockOfEntry;
        blockOfEntry.reserve(entries.size());
        std::vector<ManifestEntry> twins;
        std::vector<std::size_t> blockOfTwin;
        for (const ManifestEntry& entry : entries) {
            blockOfEntry.push_back(makeBlock(entry, fontFolder, sourceFolders, store));
            if (entry.type != "PICTURE" || entry.kind != "file" || entry.args.size() != 1)
                continue;
            const fs::path twin = twinOf(findSourceFile(entry, entry.args[0], sourceFolders));
            if (twin.empty())
                continue;
            ManifestEntry scaled = entry;
            scaled.type = kTwinType;
            scaled.name = twinName(entry.name);
            twins.push_back(scaled);
            blockOfTwin.push_back(store.addFile(twin));
        }
        const std::string source = dataSourceText({entries, blockOfEntry}, {twins, blockOfTwin}, store.blocks(), api);
        writeFileIfChanged(output / "EmbeddedResourceData.cpp",
                           std::vector<std::uint8_t>(source.begin(), source.end()));
    } catch (const std::exception& error) {
        std::cerr << "ovresgen: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
