/*
 * Loads a plug-in library, runs its entry call and wraps the factory it returns. Module::create
 * fills the object step by step, and an early return leaves it to the destructor to undo the steps
 * already done, so m_exit is set only after an entry call has succeeded. The factory's code lives
 * in the library, so the factory must be released before the exit call and the unload.
 * PluginFactory turns the factory's fixed-size records into strings.
 */
#include "Module.h"

#include "platform/library/LibraryFile.h"

#include <cstring>
#include <filesystem>

namespace VST3::Hosting {

namespace {

using GetFactoryFunction = Steinberg::IPluginFactory* (*)();
using InitFunction = bool (*)();
using EntryFunction = bool (*)(void*);

// A text field may be filled to its last character with no closing zero, so the length stops at
// the capacity.
std::string fixedText(const char* text, std::size_t capacity) {
    return std::string(text, ::strnlen(text, capacity));
}

// "Fx|Delay" gives "Fx" and "Delay"; a bar at the end adds an empty last part, and an empty text
// gives no parts.
std::vector<std::string> splitSubCategories(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size() && !text.empty()) {
        const std::size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return parts;
}

// Loads the file when it is a whole regular file (see checkLibraryFile); else error says why not.
bool openLibraryFile(OV::Platform::SharedLibrary& library, const std::string& path, std::string& error) {
    if (const OV::GP::Status checked = OV::Platform::checkLibraryFile(path); !checked) {
        error = path + ": " + checked.error().message();
        return false;
    }
    if (library.open(path))
        return true;
    error = library.error();
    return false;
}

// Tries the path itself, then two names inside a bundle: for "Gain.vst3" these are "Gain.vst3" and
// "Gain.so" in the library folder. When all fail, error keeps the message of the first attempt,
// since the candidates' messages are dropped.
bool openModuleLibrary(OV::Platform::SharedLibrary& library, const std::string& path, std::string& error) {
    if (openLibraryFile(library, path, error))
        return true;
    const std::filesystem::path bundle(path);
    const std::filesystem::path folder = bundle / "Contents" / kBundleLibraryFolder;
    for (const auto& candidate : {folder / bundle.filename(), folder / (bundle.stem().string() + ".so")}) {
        std::string candidateError;
        if (std::filesystem::exists(candidate) && openLibraryFile(library, candidate.string(), candidateError))
            return true;
    }
    return false;
}

} // namespace

PluginFactory::PluginFactory(Steinberg::IPtr<Steinberg::IPluginFactory> factory) : m_factory(std::move(factory)) {}

FactoryInfo PluginFactory::info() const {
    Steinberg::PFactoryInfo raw{};
    FactoryInfo result;
    // If the factory gives no information, the texts stay empty and the flags 0.
    if (m_factory->getFactoryInfo(&raw) == Steinberg::kResultOk) {
        result.vendor = fixedText(raw.vendor, sizeof raw.vendor);
        result.url = fixedText(raw.url, sizeof raw.url);
        result.email = fixedText(raw.email, sizeof raw.email);
        result.flags = raw.flags;
    }
    return result;
}

std::vector<ClassInfo> PluginFactory::classInfos() const {
    std::vector<ClassInfo> classes;
    Steinberg::FUnknownPtr<Steinberg::IPluginFactory2> factory2(m_factory);
    const Steinberg::int32 count = m_factory->countClasses();
    for (Steinberg::int32 i = 0; i < count; ++i) {
        ClassInfo info;
        Steinberg::PClassInfo2 raw2{};
        // The choice is made for each class: without the second factory interface, or when it
        // fails for this index, the shorter record is used and the extra fields keep their
        // defaults.
        if (factory2 && factory2->getClassInfo2(i, &raw2) == Steinberg::kResultOk) {
            info.id = classIdOf(raw2.cid);
            info.cardinality = raw2.cardinality;
            info.category = fixedText(raw2.category, sizeof raw2.category);
            info.name = fixedText(raw2.name, sizeof raw2.name);
            info.classFlags = raw2.classFlags;
            info.subCategories = splitSubCategories(fixedText(raw2.subCategories, sizeof raw2.subCategories));
            info.vendor = fixedText(raw2.vendor, sizeof raw2.vendor);
            info.version = fixedText(raw2.version, sizeof raw2.version);
            info.sdkVersion = fixedText(raw2.sdkVersion, sizeof raw2.sdkVersion);
        } else {
            Steinberg::PClassInfo raw{};
            // A class with neither record is left out, so a position in the result can be lower
            // than the factory's own index.
            if (m_factory->getClassInfo(i, &raw) != Steinberg::kResultOk)
                continue;
            info.id = classIdOf(raw.cid);
            info.cardinality = raw.cardinality;
            info.category = fixedText(raw.category, sizeof raw.category);
            info.name = fixedText(raw.name, sizeof raw.name);
        }
        classes.push_back(std::move(info));
    }
    return classes;
}

Module::Ptr Module::create(const std::string& path, std::string& errorDescription) {
    Ptr module(new Module); // the constructor is private to this class
    module->m_path = path;
    if (!openModuleLibrary(module->m_library, path, errorDescription))
        return nullptr;
    auto getFactory = module->m_library.function<GetFactoryFunction>("GetPluginFactory");
    if (getFactory == nullptr) {
        errorDescription = "The module does not export GetPluginFactory";
        return nullptr;
    }
    // InitDll wins when both entry names are exported. A module with neither still loads, and then
    // no exit function is called.
    if (auto init = module->m_library.function<InitFunction>("InitDll")) {
        if (!init()) {
            errorDescription = "InitDll failed";
            return nullptr;
        }
        // Looked up only after a successful init, so that a module whose init failed never gets
        // the exit call from the destructor.
        module->m_exit = module->m_library.function<InitFunction>("ExitDll");
    } else if (auto entry = module->m_library.function<EntryFunction>("ModuleEntry")) {
        if (!entry(nullptr)) {
            errorDescription = "ModuleEntry failed";
            return nullptr;
        }
        module->m_exit = module->m_library.function<InitFunction>("ModuleExit");
    }
    Steinberg::IPluginFactory* factory = getFactory();
    if (factory == nullptr) {
        errorDescription = "GetPluginFactory returned no factory";
        return nullptr; // the destructor calls the exit function
    }
    // owned takes over the reference that getFactory returned without adding one, so the release
    // in the destructor balances it.
    module->m_factory.emplace(Steinberg::owned(factory));
    return module;
}

Module::~Module() {
    m_factory.reset();
    if (m_exit != nullptr)
        m_exit();
    m_library.close();
}

std::optional<std::string> Module::getModuleInfoPath(const std::string& path) {
    const std::filesystem::path info = std::filesystem::path(path) / "Contents" / "Resources" / "moduleinfo.json";
    std::error_code error;
    // The error-code form makes a path that cannot be examined yield nothing instead of an
    // exception.
    if (!std::filesystem::is_regular_file(info, error))
        return std::nullopt;
    return info.string();
}

} // namespace VST3::Hosting
