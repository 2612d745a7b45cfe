// fxarchive: a look at plug-in results archives.
//
//   fxarchive dump [--manager] FILE|-     prints the archive's collection (or manager record) as a list
//   fxarchive example [--empty] [--out FILE]
//                                        writes the example collection (a VST2 and a VST3 descriptor) or an empty one
//
// Exit status: 0 done, 1 the archive could not be read or written, 2 wrong usage.

#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/BRKCOMMON/HOSTING/PluginManager.h"
#include "OV/BRKCOMMON/HOSTING/PluginUIDFactories.h"
#include "OV/GP/CommandLine.h"
#include "OV/GP/StringUtils.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace OV::BRKCOMMON::HOSTING;
using namespace OV::HOSTING;

namespace {

// The text shows both forms in full. Its "|-" alternative stands for standard input, which readAll
// recognises by the name "-".
constexpr OV::GP::ProgramUsage kUsage{"fxarchive", "usage: fxarchive dump [--manager] FILE|-\n"
                                                   "       fxarchive example [--empty] [--out FILE]\n"};

// Puts text in double quotes so that it stays on one line and its ends can be seen. Quotes and
// backslashes get a backslash, control characters become \xNN, and bytes from 0x80 up pass
// unchanged, which keeps UTF-8 readable. The path C:\A.dll comes out as "C:\\A.dll", and a tab as
// \x09.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
        // values below 0x20, so the comparison needs the unsigned value.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // An escape takes four characters and the terminating null, so eight bytes always hold
            // it.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Prints one descriptor as an indented block. The dynamic type decides how the id is written, and
// a descriptor that is not VST3 is treated as VST2. A missing category prints as "-", with its raw
// flags still beside it. std::hex stays set on a stream, hence the std::dec right after the flags;
// without it the later numbers would come out in hex.
void printDescriptor(std::ostream& out, std::size_t index, const PluginDescriptor& descriptor) {
    const PluginUIDCopy uid = descriptor.uid();
    const bool isVST3 = dynamic_cast<const VST3PluginDescriptor*>(&descriptor) != nullptr;
    const auto category = descriptorCategory(descriptor);
    out << "[" << index << "] " << descriptor.formatName() << " " << quoted(descriptor.name) << "\n"
        << "    path           " << quoted(descriptor.path.native()) << "\n"
        << "    id             " << (isVST3 ? vst3UidText(uid.get()) : vst2UidText(uid.get())) << "\n"
        << "    vendor         " << quoted(descriptor.vendor) << "\n"
        << "    version        " << descriptor.versionText() << " (vendorVersion " << descriptor.vendorVersion
        << ", vstVersion " << descriptor.vstVersion << ")\n"
        << "    category       " << (category ? category->get() : std::string("-")) << " (flags 0x" << std::hex
        << descriptor.categoryFlags << std::dec << ")\n"
        << "    lastWriteTime  " << descriptor.lastWriteTime << "\n"
        << "    code           " << descriptor.code << ", flagA " << descriptor.flagA << ", flagC " << descriptor.flagC
        << "\n";
    if (const auto* vst3 = dynamic_cast<const VST3PluginDescriptor*>(&descriptor))
        for (const auto& compatible : vst3->compatibleIds)
            out << "    compatible     " << vst3UidText(compatible) << "\n";
}

// Walks the collection twice: once in its own order with full blocks numbered from 0, then through
// byName() for the names alone. An empty collection still prints both headings.
void printCollection(std::ostream& out, const PluginCollection& collection) {
    out << "collection of " << collection.size() << " descriptor(s), in path order:\n";
    std::size_t index = 0;
    for (const auto& descriptor : collection)
        printDescriptor(out, index++, *descriptor);
    out << "name order:";
    for (const auto& descriptor : collection.byName())
        out << " " << quoted(descriptor->name);
    out << "\n";
}

// Reads everything into memory, unchanged, because dump needs the total size as well as the
// content. An empty input gives an empty string here and is left for the archive reader to judge;
// a file that cannot be opened throws, which main turns into status 1.
std::string readAll(const std::string& file) {
    std::ostringstream bytes;
    if (file == "-") {
        bytes << std::cin.rdbuf();
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot open " + file);
        bytes << in.rdbuf();
    }
    return std::move(bytes).str();
}

// Arguments may come in either order, but only one file name is taken: with "a.bin b.bin" the
// second is refused.
int dump(const std::vector<std::string>& args) {
    bool manager = false;
    std::string file;
    for (const auto& arg : args) {
        if (arg == "--manager")
            manager = true;
        else if (file.empty() && !OV::GP::isOption(arg))
            file = arg;
        else
            return kUsage.refuseArgument(arg);
    }
    if (file.empty())
        return kUsage.refuse("dump needs a FILE");
    const std::string bytes = readAll(file);
    std::stringbuf source(bytes, std::ios_base::in);
    portable_binary_iarchive archive(source, kArchiveNoCodecvt);
    // Printed before the body is read, so these facts appear even when reading the body throws.
    // The byte count is the whole input, including whatever follows the archive.
    std::cout << "archive: library version " << archive.libraryVersion() << ", flags 0x" << std::hex << archive.flags()
              << std::dec << ", " << bytes.size() << " bytes\n";
    // The content is not detected: the flag alone picks the reader, so it has to match what the
    // archive holds.
    if (!manager) {
        PluginCollection collection;
        readPluginCollection(archive, collection);
        printCollection(std::cout, collection);
    } else {
        PluginManager record;
        readPluginManager(archive, record);
        std::cout << "plug-in folders:\n";
        for (const auto& folder : record.pathCollection.paths)
            std::cout << "    " << quoted(folder.native()) << "\n";
        printCollection(std::cout, record.pluginCollection);
        std::cout << "named folders:\n";
        for (const auto& [key, folder] : record.namedFolders)
            std::cout << "    " << quoted(OV::GP::wideToUtf8(key)) << " = " << quoted(folder.native()) << "\n";
    }
    // Meaningful only after the body has been read. Leftover bytes are reported but do not change
    // the exit status.
    if (archive.bytesLeft() != 0)
        std::cout << archive.bytesLeft() << " byte(s) after the archive\n";
    return 0;
}

// All values are constants, with no clock or file system involved, so each run describes the same
// two plug-ins. The descriptors differ in path, name, time and category, which lets a dump show
// that neither was mixed up with the other.
PluginCollection exampleCollection() {
    auto a = std::make_shared<VST2PluginDescriptor>();
    a->path = "C:\\A.dll";
    a->lastWriteTime = 1700000000;
    a->name = "A";
    a->vendor = "V";
    a->categoryFlags = kCategoryEffect;
    a->vendorVersion = 65536;
    a->vstVersion = 2400;
    a->uid.id = 0x41424344;
    auto b = std::make_shared<VST3PluginDescriptor>();
    b->path = "C:\\B.vst3";
    b->lastWriteTime = 1700000001;
    b->name = "B";
    b->vendor = "V";
    b->categoryFlags = kCategoryInstrument;
    // Each byte holds its own index (00, 01, 02 and so on), so a swapped or shifted byte shows at
    // once in the printed id.
    for (std::size_t i = 0; i < b->uid.cid.size(); ++i)
        b->uid.cid[i] = std::uint8_t(i);
    PluginCollection collection;
    collection.insert(a);
    collection.insert(b);
    return collection;
}

int example(const std::vector<std::string>& args) {
    bool empty = false;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A value for --out is taken only if it exists and is not itself an option; otherwise the
        // next branch reports it as missing. So "--out --empty" is refused instead of creating a
        // file called --empty. When --out is repeated, the last one counts.
        if (args[i] == "--empty")
            empty = true;
        else if (args[i] == "--out" && i + 1 < args.size() && !OV::GP::isOption(args[i + 1]))
            out = args[++i];
        else if (args[i] == "--out")
            return kUsage.refuseMissingValue(args[i]);
        else
            return kUsage.refuseArgument(args[i]);
    }
    // Built completely before the output file is opened, since opening truncates it: an exception
    // here leaves an existing file as it was.
    const std::string bytes = archivePluginCollection(empty ? PluginCollection() : exampleCollection());
    if (out.empty() || out == "-") {
        std::cout.write(bytes.data(), std::streamsize(bytes.size()));
        return std::cout.flush() ? 0 : 1;
    }
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    // One check covers opening, writing and flushing, because a stream that failed to open stays
    // failed through the later calls.
    if (!file.flush()) {
        std::cerr << "fxarchive: cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (OV::GP::asksForHelp(argc, argv))
        return kUsage.help();
    if (argc < 2)
        return kUsage.refuse("no command");
    const std::string command = argv[1];
    // argv + 2 is valid only because the check above ensures that a command is present.
    const std::vector<std::string> args(argv + 2, argv + argc);
    // The commands report unreadable input by throwing; catching it here gives the message and
    // status 1. Wrong usage does not throw but returns its status directly.
    try {
        if (command == "dump")
            return dump(args);
        if (command == "example")
            return example(args);
    } catch (const std::exception& error) {
        std::cerr << "fxarchive: " << error.what() << "\n";
        return 1;
    }
    return kUsage.refuseCommand(command);
}
