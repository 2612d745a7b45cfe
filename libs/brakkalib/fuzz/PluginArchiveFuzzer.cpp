// Fuzz target: plug-in collection and manager archives from hostile bytes. Every failure must be an archive
// exception; anything else (a crash, another exception, a sanitizer report) is a finding.

#include "OV/BRKCOMMON/HOSTING/PluginArchive.h"
#include "OV/BRKCOMMON/HOSTING/PluginManager.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

using namespace OV::BRKCOMMON::HOSTING;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        PluginCollection collection;
        unarchivePluginCollection(bytes, collection);
        (void)archivePluginCollection(collection);
    } catch (const boost::archive::archive_exception&) {
    }
    try {
        std::stringbuf source(bytes, std::ios_base::in);
        portable_binary_iarchive archive(source, kArchiveNoCodecvt);
        PluginManager manager;
        readPluginManager(archive, manager);
        std::stringbuf target(std::ios_base::out);
        portable_binary_oarchive out(target, kArchiveNoCodecvt);
        writePluginManager(out, manager);
    } catch (const boost::archive::archive_exception&) {
    }
    return 0;
}
