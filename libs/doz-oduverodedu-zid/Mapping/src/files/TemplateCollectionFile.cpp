#include "OV/QHL2/TemplateCollectionFile.h"

#include "OV/GP/KnownFolders.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/TemplateLock.h"
#include "OV/QHL2/TemplateXml.h"

#include "../xml/MapHandlerAccess.h"
#include "process/ReplacementFile.h"

#include <pugixml.hpp>

#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace OV::QHL2 {

namespace fs = std::filesystem;
using Access = MapHandlerAccess;

namespace {

constexpr const char* kTemplateFolderName = "Assignery";

// --- folders ---

// Created folders get the suite's group, which may write into them (setgid, so files made there keep the group);
// other users get no access.
void shareWithGroup(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return;
    GP::grantAuthenticatedUsersWrite(folder);
    fs::permissions(folder, fs::perms::set_gid | fs::perms::owner_all | fs::perms::group_all, fs::perm_options::replace,
                    error);
}

// --- reading files ---

enum class FileCheck { Valid, Missing, Invalid, Unparsable };

// Reads and parses the file into the document (all XML constructs kept, encoding detected) and checks its root.
FileCheck checkTemplateFile(const fs::path& path, pugi::xml_document& document, bool strict, uint64_t* stamp) {
    std::string content;
    uint64_t versionStamp = 0;
    std::error_code error;
    if (!Platform::readRegularFile(path, kMaxTemplateFileBytes, content, versionStamp, error))
        return error == std::errc::no_such_file_or_directory ? FileCheck::Missing : FileCheck::Invalid;
    const pugi::xml_parse_result result =
        document.load_buffer(content.data(), content.size(), pugi::parse_full, pugi::encoding_auto);
    if (strict && !result)
        return FileCheck::Unparsable;
    const pugi::xml_node root = document.document_element();
    if (!root || std::string_view(root.name()) != kTemplateRootElement)
        return FileCheck::Invalid;
    const pugi::xml_attribute version = root.attribute("version");
    if (!version || version.as_int(0) >= 2)
        return FileCheck::Invalid;
    if (stamp != nullptr)
        *stamp = versionStamp;
    return FileCheck::Valid;
}

pugi::xml_node firstElementChild(pugi::xml_node parent) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

// --- writing files ---

class ReplacementWriter : public pugi::xml_writer {
public:
    explicit ReplacementWriter(Platform::ReplacementFile& file) : m_file(file) {}
    void write(const void* data, size_t size) override { m_file.write(data, size); }

private:
    Platform::ReplacementFile& m_file;
};

pugi::xml_node appendTemplateRoot(pugi::xml_document& document) {
    pugi::xml_node root = document.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(kTemplateFormatVersion);
    return root;
}

// UTF-8, an XML declaration without encoding, two spaces per level; the old file is replaced only once the new one
// is complete on the disk.
bool saveDocument(const pugi::xml_document& document, const fs::path& path, uint64_t* stamp) {
    std::error_code error;
    std::optional<Platform::ReplacementFile> file = Platform::ReplacementFile::create(path, error);
    if (!file)
        return false;
    ReplacementWriter writer(*file);
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    if (!file->commit(error))
        return false;
    if (stamp != nullptr)
        *stamp = file->versionStamp();
    return true;
}

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Clears a flag however the operation ends.
class FlagScope {
public:
    explicit FlagScope(std::atomic<bool>& flag) : m_flag(flag) { m_flag.exchange(true); }
    ~FlagScope() { m_flag.exchange(false); }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    std::atomic<bool>& m_flag;
};

} // namespace

fs::path templateFolder() {
    static std::mutex mutex;
    static fs::path cachedBase;
    static fs::path cachedFolder;
    const fs::path base = GP::knownFolderProgramData();
    std::lock_guard<std::mutex> guard(mutex);
    if (!cachedFolder.empty() && base == cachedBase)
        return cachedFolder;
    const fs::path folder = base / kTemplateFolderName;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error || !fs::exists(status)) {
        fs::create_directories(folder, error);
        shareWithGroup(folder);
    }
    cachedBase = base;
    cachedFolder = folder;
    return folder;
}

fs::path cachedTempFolder() {
    static const fs::path folder = [] {
        fs::path temporary = GP::tempFolder();
        std::error_code error;
        fs::create_directories(temporary, error);
        return temporary;
    }();
    return folder;
}

bool validateTemplateFile(const fs::path& path, pugi::xml_document& document) {
    return checkTemplateFile(path, document, false, nullptr) == FileCheck::Valid;
}

bool validateTemplateFileStrict(const fs::path& path, pugi::xml_document& document) {
    return checkTemplateFile(path, document, true, nullptr) == FileCheck::Valid;
}

bool exportToFile(const ControllerMap& map, const fs::path& path) {
    pugi::xml_document document;
    writeControllerMapXml(map, appendTemplateRoot(document), false);
    return saveDocument(document, path, nullptr);
}

bool importFromFile(ControllerMap& map, const fs::path& path) {
    try {
        pugi::xml_document document;
        if (!validateTemplateFileStrict(path, document))
            return false;
        const pugi::xml_node element = firstElementChild(document.document_element());
        return element && readControllerMapXml(map, element, false);
    } catch (...) {
        return false;
    }
}

// --- the handler's file ---

TemplateCollectionFile::TemplateCollectionFile(MapHandler& handler, std::chrono::milliseconds lockWait)
    : m_handler(handler), m_lockWait(lockWait) {}

void TemplateCollectionFile::getTemplateFilePath(fs::path& path, const std::string& deviceName) const {
    path.clear();
    std::string name = deviceName;
    if (const uint32_t unit = m_handler.getUnitIndex(); unit != 0)
        name += "-" + std::to_string(unit);
    // The device name comes from the device list of the hardware service: it names a file in the template folder
    // and nothing else.
    if (deviceName.empty() || !isPlainFileName(name))
        return;
    path = templateFolder() / name;
    path.replace_extension(kTemplateFileExtension);
}

fs::path TemplateCollectionFile::templateFilePath() const {
    fs::path path;
    getTemplateFilePath(path, m_handler.getDeviceName());
    return path;
}

bool TemplateCollectionFile::hasTemplateFile() const {
    try {
        const fs::path path = templateFilePath();
        std::error_code error;
        return !path.empty() && fs::is_regular_file(fs::symlink_status(path, error)) && !error;
    } catch (...) {
        return false;
    }
}

bool TemplateCollectionFile::loadTemplates() {
    uint64_t& fileTime = Access::templateFileTimeOf(m_handler);
    const fs::path path = templateFilePath();
    if (path.empty()) {
        m_handler.resetTemplates();
        fileTime = 0;
        return false;
    }
    TemplateLock lock = TemplateLock::forReading(path, m_lockWait);
    pugi::xml_document document;
    uint64_t stamp = 0;
    switch (checkTemplateFile(path, document, true, &stamp)) {
    case FileCheck::Unparsable:
        return false; // refused whole: the templates in memory stay
    case FileCheck::Missing:
    case FileCheck::Invalid:
        m_handler.resetTemplates();
        return true;
    case FileCheck::Valid:
        break;
    }
    lock.release();
    if (!readTemplatesXml(m_handler, document.document_element(), false)) {
        m_handler.resetTemplates();
        return true;
    }
    fileTime = stamp;
    return true;
}

bool TemplateCollectionFile::saveTemplates() {
    std::atomic<uint32_t>& mark = Access::modifiedMarkOf(m_handler);
    const uint32_t taken = mark.exchange(0);
    if (taken < ChangeTemplateList || taken > ChangeValues)
        return true;
    const auto restoreMark = [&] {
        uint32_t expected = 0;
        mark.compare_exchange_strong(expected, taken); // an edit made meanwhile has set its own mark
    };

    const fs::path path = templateFilePath();
    if (path.empty()) {
        restoreMark();
        return false;
    }
    TemplateLock lock = TemplateLock::forWriting(path, m_lockWait);
    if (lock.isHeld())
        Platform::ReplacementFile::removeLeftovers(path);
    if (!writeTemplateFile(path)) {
        restoreMark();
        return false;
    }
    lock.release();
    return true;
}

bool TemplateCollectionFile::writeTemplateFile(const fs::path& path) {
    pugi::xml_document document;
    writeTemplatesXml(m_handler, appendTemplateRoot(document));
    uint64_t stamp = 0;
    if (!saveDocument(document, path, &stamp))
        return false;
    Access::templateFileTimeOf(m_handler) = stamp;
    return true;
}

bool TemplateCollectionFile::reloadTemplatesIfChanged() {
    FlagScope reloading(Access::reloadingOf(m_handler));
    const fs::path path = templateFilePath();
    if (path.empty())
        return false;
    uint64_t stamp = 0;
    {
        TemplateLock lock = TemplateLock::forReading(path, m_lockWait);
        std::error_code error;
        stamp = Platform::fileVersionStamp(path, error);
    }
    if (stamp == Access::templateFileTimeOf(m_handler)) {
        WriteLockGuard guard(Access::lockOf(m_handler));
        Access::applyMidiPortOf(m_handler);
        return true;
    }
    return loadTemplates();
}

bool TemplateCollectionFile::exportTemplateToFile(size_t index, const fs::path& path) {
    pugi::xml_document document;
    {
        ReadLockGuard guard(Access::lockOf(m_handler));
        const Access::TemplateList& list = Access::templatesOf(m_handler);
        if (index >= list.size())
            return false;
        writeControllerMapXml(*list[index], appendTemplateRoot(document), false);
    }
    // The file carries the file's own name; the template in memory keeps its name.
    pugi::xml_node element = document.document_element().child(kTemplateElement);
    const std::string name = path.stem().string();
    pugi::xml_attribute nameAttribute = element.attribute("name");
    if (name.empty())
        element.remove_attribute(nameAttribute);
    else if (nameAttribute)
        nameAttribute.set_value(name.c_str());
    else
        element.insert_attribute_after("name", element.attribute("type")).set_value(name.c_str());
    return saveDocument(document, path, nullptr);
}

bool TemplateCollectionFile::importTemplateFromFile(const fs::path& path) {
    std::unique_ptr<ControllerMap> scratch;
    const ControllerMap* replaced = nullptr;
    {
        ReadLockGuard guard(Access::lockOf(m_handler));
        replaced = Access::currentTemplateOf(m_handler);
        scratch = m_handler.createTemplate();
        if (!scratch || replaced == nullptr)
            return false;
        // What the file may leave out stays as the current template has it.
        scratch->setTemplateName(replaced->templateName());
        TemplateProperty port{0, PropertyKey::MidiPort, PropertyUnsigned, 0};
        if (replaced->getProperty(port))
            scratch->setProperty(port);
    }
    if (!importFromFile(*scratch, path))
        return false;
    {
        WriteLockGuard guard(Access::lockOf(m_handler));
        Access::TemplateList& list = Access::templatesOf(m_handler);
        for (auto& map : list) {
            if (map.get() != replaced)
                continue;
            ControllerMap* installed = scratch.get();
            std::unique_ptr<ControllerMap> old = std::exchange(map, std::move(scratch));
            if (Access::currentTemplateOf(m_handler) == old.get())
                Access::switchTemplateOf(m_handler, installed, true);
            m_handler.onMapChanged(MapChange{ChangeCurrentTemplate, 0});
            return true;
        }
    }
    return false; // the template was deleted while the file was read
}

} // namespace OV::QHL2
