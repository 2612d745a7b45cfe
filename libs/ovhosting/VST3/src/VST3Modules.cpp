#include "OV/HOSTING/VST3/VST3Modules.h"

#include "OV/HOSTING/PluginError.h"
#include "kit/BufferStream.h"
#include "kit/Module.h"
#include "kit/ModuleInfo.h"

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>

namespace OV::HOSTING {

namespace {

// Each path's module is loaded once: while a holder still has it after its last use was given up, the next use
// takes that module again; once the last holder let it go, the module's exit call and unload run under the cache's
// lock, and a new load of the path waits for them. So a library's entry and exit calls never overlap, and no two
// loads of one library live at once.
class ModuleCache {
public:
    static ModuleCache& instance() {
        static ModuleCache cache;
        return cache;
    }
    ModuleCache() = default;
    ModuleCache(const ModuleCache&) = delete;
    ModuleCache& operator=(const ModuleCache&) = delete;
    // The modules still in use are let go, outside the lock: those that nobody holds any more are unloaded.
    ~ModuleCache() {
        std::vector<std::shared_ptr<VST3::Hosting::Module>> kept;
        {
            const std::lock_guard lock(m_state->mutex);
            for (auto& [key, entry] : m_state->entries) {
                if (entry.kept)
                    kept.push_back(std::move(entry.kept));
            }
        }
    }

    std::shared_ptr<VST3::Hosting::Module> get(const std::filesystem::path& path) {
        std::error_code error;
        const std::filesystem::path key = std::filesystem::canonical(path, error);
        if (error)
            throw plugin_error("canonical module path " + path.string() + " does not exist.");
        std::unique_lock lock(m_state->mutex);
        for (;;) {
            const auto found = m_state->entries.find(key);
            if (found == m_state->entries.end())
                break;
            Entry& entry = found->second;
            if (entry.uses == 0)
                entry.kept = entry.loaded.lock();
            if (entry.kept) {
                ++entry.uses;
                return entry.kept;
            }
            // The last holder let it go: its exit call and unload run, and end with the entry's removal.
            m_state->unloaded.wait(lock);
        }
        std::string why;
        std::shared_ptr<VST3::Hosting::Module> loaded = VST3::Hosting::Module::create(key.string(), why);
        if (!loaded)
            throw plugin_error("Create VST3 module failed");
        VST3::Hosting::Module* const module = loaded.get();
        std::shared_ptr<VST3::Hosting::Module> handed(
            module, [state = m_state, key, loaded = std::move(loaded)](VST3::Hosting::Module*) mutable {
                const std::lock_guard unloading(state->mutex);
                loaded.reset();
                state->entries.erase(key);
                state->unloaded.notify_all();
            });
        m_state->entries.emplace(key, Entry{handed, handed, 1});
        return handed;
    }

    void release(const std::filesystem::path& path) {
        std::error_code error;
        std::filesystem::path key = std::filesystem::canonical(path, error);
        if (error)
            key = path;
        // Let go after the lock: the last hold unloads the module, which takes the lock.
        std::shared_ptr<VST3::Hosting::Module> last;
        const std::lock_guard lock(m_state->mutex);
        const auto found = m_state->entries.find(key);
        if (found == m_state->entries.end() || found->second.uses == 0)
            return;
        if (--found->second.uses == 0)
            last = std::move(found->second.kept); // unloads the module unless a user still holds it
    }

    std::int64_t uses(const std::filesystem::path& path) {
        std::error_code error;
        const std::filesystem::path key = std::filesystem::canonical(path, error);
        const std::lock_guard lock(m_state->mutex);
        const auto found = m_state->entries.find(error ? path : key);
        return found == m_state->entries.end() ? 0 : found->second.uses;
    }

private:
    struct Entry {
        std::weak_ptr<VST3::Hosting::Module> loaded;
        // Held while uses are taken.
        std::shared_ptr<VST3::Hosting::Module> kept;
        std::int64_t uses = 0;
    };
    // Shared with the modules handed out, whose last holder may let go after the cache itself went.
    struct State {
        std::mutex mutex;
        std::condition_variable unloaded;
        std::map<std::filesystem::path, Entry> entries;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

std::optional<VST3UID> uidFromText(const std::string& text) {
    const auto id = VST3::classIdFromText(text);
    if (!id)
        return std::nullopt;
    return VST3UID(*id);
}

} // namespace

namespace VST3Modules {

std::shared_ptr<VST3::Hosting::Module> getModule(const std::filesystem::path& path) {
    return ModuleCache::instance().get(path);
}

void releaseModule(const std::filesystem::path& path) {
    ModuleCache::instance().release(path);
}

std::int64_t useCount(const std::filesystem::path& path) {
    return ModuleCache::instance().uses(path);
}

} // namespace VST3Modules

VST3ModuleUse::VST3ModuleUse(std::filesystem::path path)
    : m_path(std::move(path)), m_module(VST3Modules::getModule(m_path)) {}

VST3ModuleUse::~VST3ModuleUse() {
    m_module.reset();
    VST3Modules::releaseModule(m_path);
}

std::optional<std::filesystem::path> getBundleContentsFolder(const std::filesystem::path& modulePath) {
    const std::filesystem::path libraryFolder = modulePath.parent_path();
    if (libraryFolder.filename() != VST3::Hosting::kBundleLibraryFolder)
        return std::nullopt;
    std::filesystem::path contents = libraryFolder.parent_path();
    if (contents.filename() != "Contents")
        return std::nullopt;
    return contents;
}

std::optional<std::string> findModuleInfoFile(const std::filesystem::path& modulePath) {
    std::optional<std::filesystem::path> contents = getBundleContentsFolder(modulePath);
    if (!contents) {
        const std::filesystem::path library =
            modulePath / "Contents" / VST3::Hosting::kBundleLibraryFolder / modulePath.filename();
        if (!std::ifstream(library, std::ios::binary).is_open())
            return std::nullopt;
        contents = library.parent_path().parent_path();
    }
    const std::filesystem::path info = *contents / "Resources" / "moduleinfo.json";
    std::error_code error;
    const auto status = std::filesystem::status(info, error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    return info.string();
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open() || !file.seekg(0, std::ios::end))
        return {};
    const std::streamoff size = file.tellg();
    if (size <= 0 || !file.seekg(0, std::ios::beg))
        return {};
    std::string bytes(std::size_t(size), '\0');
    if (!file.read(bytes.data(), size))
        return {};
    return bytes;
}

std::optional<std::vector<Steinberg::ModuleInfoLib::Compatibility>>
readModuleInfoCompatibility(const std::string& infoPath) {
    const std::string text = readWholeFile(infoPath);
    auto info = Steinberg::ModuleInfoLib::parseJson(text, &std::cerr);
    if (!info)
        return std::nullopt;
    return std::move(info->compatibility);
}

CompatibilityMap compatibilityFromModuleInfo(const std::string& infoPath) {
    const auto entries = readModuleInfoCompatibility(infoPath);
    return entries ? buildCompatibilityMap(*entries) : CompatibilityMap{};
}

CompatibilityMap compatibilityFromPlugin(Steinberg::IPluginCompatibility* compatibility) {
    if (compatibility == nullptr)
        return {};
    Steinberg::IPtr<Steinberg::Vst::BufferStream> stream = Steinberg::owned(new Steinberg::Vst::BufferStream);
    if (compatibility->getCompatibilityJSON(stream) != Steinberg::kResultOk)
        return {};
    const auto& bytes = stream->bytes();
    const auto entries = Steinberg::ModuleInfoLib::parseCompatibilityJson(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &std::cerr);
    return entries ? buildCompatibilityMap(*entries) : CompatibilityMap{};
}

CompatibilityMap buildCompatibilityMap(const std::vector<Steinberg::ModuleInfoLib::Compatibility>& entries) {
    CompatibilityMap map;
    for (const auto& entry : entries) {
        const auto newId = uidFromText(entry.newCID);
        if (!newId)
            continue;
        std::vector<VST3UID> oldIds;
        for (const std::string& text : entry.oldCID) {
            if (const auto oldId = uidFromText(text))
                oldIds.push_back(*oldId);
            else
                std::fprintf(stderr, "Error while converting plugin CID to PluginUID %s\n", text.c_str());
        }
        map.emplace(*newId, std::move(oldIds));
    }
    return map;
}

} // namespace OV::HOSTING
