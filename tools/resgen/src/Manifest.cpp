/*
 * Turns the manifest text into checked ManifestEntry records in a single pass. Each line loses its
 * comment, is split at white space into five fixed fields and a tail of arguments, and is then
 * checked by itself and against the lines before it. The first failed check throws, so the caller
 * gets either the whole list or none of it.
 */
#include "Manifest.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace OV::ResGen {

namespace {

std::runtime_error lineError(const std::string& path, int line, const std::string& what) {
    return std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
}

// Gives npos for a kind it does not know. No argument list has that size, so the comparison in
// readManifest rejects unknown kinds as well as wrong counts. A file entry without paths is
// refused the same way.
std::size_t argumentCount(const std::string& kind) {
    if (kind == "truetype")
        return 1;
    if (kind == "pixelfont" || kind == "boxskin")
        return 2;
    if (kind == "stylesheet")
        return 0;
    return std::string::npos;
}

} // namespace

std::vector<ManifestEntry> readManifest(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<ManifestEntry> entries;
    std::set<std::string> names;
    std::set<std::pair<std::string, std::int32_t>> ids;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const auto hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream fields(text);
        ManifestEntry entry;
        entry.line = line;
        if (!(fields >> entry.list))
            continue; // blank or comment line
        if (!(fields >> entry.type >> entry.number >> entry.name >> entry.kind))
            throw lineError(path, line, "expected: list type number name kind");
        for (std::string arg; fields >> arg;)
            entry.args.push_back(arg);
        if (entry.list < 1 || entry.list > 7)
            throw lineError(path, line, "list must be 1 to 7");
        const bool fileArguments = entry.kind == "file" && !entry.args.empty();
        const bool sheetFile = entry.kind == "stylesheet" && entry.args.size() == 1;
        if (!fileArguments && !sheetFile && argumentCount(entry.kind) != entry.args.size())
            throw lineError(path, line, "unknown kind or wrong number of arguments for '" + entry.kind + "'");
        // Lists may repeat or be skipped but not go back: 1, 1, 3 passes and 3, 1 throws.
        if (!entries.empty() && entry.list < entries.back().list)
            throw lineError(path, line, "lists must appear in registration order");
        if (!names.insert(entry.name).second)
            throw lineError(path, line, "name used twice: " + entry.name);
        // Only the pair must be unique; one number may serve several types.
        if (!ids.insert({entry.type, entry.number}).second)
            throw lineError(path, line,
                            "type and number used twice: " + entry.type + " " + std::to_string(entry.number));
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace OV::ResGen
