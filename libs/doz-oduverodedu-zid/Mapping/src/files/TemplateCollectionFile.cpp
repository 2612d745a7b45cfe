#include "OV/QHL2/TemplateCollectionFile.h"

#include "OV/GP/KnownFolders.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/TemplateFileLimits.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/TemplateLock.h"
#include "OV/QHL2/TemplateXml.h"
#include "OV/QHL2/XmlOutput.h"

#include "platform/process/ReplacementFile.h"

#include "xml/TemplateDocument.h"

#include <pugixml.hpp>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace OV::QHL2 {

namespace fs = std::filesystem;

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

// The root element of a template document of a version this reader knows.
FileCheck checkTemplateRoot(XmlNode root) {
    if (!root || std::string_view(root.name()) != kTemplateRootElement)
        return FileCheck::Invalid;
    const XmlAttribute version = root.attribute("version");
    if (!version || version.as_int(0) >= 2)
        return FileCheck::Invalid;
    return FileCheck::Valid;
}

// Reads and parses the file into the document (all XML constructs kept, encoding detected) and checks its root.
FileCheck checkTemplateFile(const fs::path& path, pugi::xml_document& document, bool strict) {
    const GP::Expected<Platform::RegularFileContent> read = Platform::readRegularFile(path, kMaxTemplateFileBytes);
    if (!read)
        return read.error() == std::errc::no_such_file_or_directory ? FileCheck::Missing : FileCheck::Invalid;
    const std::string& content = read->bytes;
    if (!XmlSizeCount::of(content).fits(kTemplateFileLimits))
        return FileCheck::Invalid;
    const pugi::xml_parse_result result =
        document.load_buffer(content.data(), content.size(), pugi::parse_full, pugi::encoding_auto);
    if (strict && !result)
        return FileCheck::Unparsable;
    return checkTemplateRoot(document.document_element());
}

// The same for reading the templates, strict (the text must parse completely): parsed by whichever parser takes
// the text (TemplateDocument.h), inside buffer, which must outlive the document.
FileCheck checkTemplateFileForReading(const fs::path& path, TemplateDocument& document, uint64_t& stamp,
                                      std::string& buffer) {
    GP::Expected<Platform::RegularFileContent> read = Platform::readRegularFile(path, kMaxTemplateFileBytes);
    if (!read) {
        buffer.clear();
        return read.error() == std::errc::no_such_file_or_directory ? FileCheck::Missing : FileCheck::Invalid;
    }
    buffer = std::move(read->bytes);
    const uint64_t versionStamp = read->versionStamp;
    // Refused before it is parsed: a file of more elements than a template file holds would cost its tree.
    if (!XmlSizeCount::of(buffer).fits(kTemplateFileLimits))
        return FileCheck::Invalid;
    if (!document.parseInPlace(buffer))
        return FileCheck::Unparsable;
    FileCheck root = checkTemplateRoot(document.root());
    // A text parsed in steps is known to parse completely once it is read; a root refused here is refused only
    // once the whole text is known to parse (the library's tree then decides, if the library parsed the text).
    if (root != FileCheck::Valid) {
        if (!document.finish())
            return FileCheck::Unparsable;
        root = checkTemplateRoot(document.root());
    }
    if (root == FileCheck::Valid)
        stamp = versionStamp;
    return root;
}

pugi::xml_node firstElementChild(pugi::xml_node parent) {
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element)
            return child;
    return {};
}

// --- writing files ---

// The XML library prints in small pieces; they reach the file in large blocks, so that a large collection costs a
// handful of system calls rather than one per piece.
class ReplacementWriter : public pugi::xml_writer {
public:
    static constexpr size_t kBlockBytes = XmlTextOutput::kBlockBytes;

    explicit ReplacementWriter(Platform::ReplacementFile& file) : m_file(file) { m_block.reserve(kBlockBytes); }
    void write(const void* data, size_t size) override {
        m_count.add(std::string_view(static_cast<const char*>(data), size));
        if (!m_count.fits(kTemplateFileLimits))
            return; // past the limits: the file will not be committed
        if (m_block.size() + size > kBlockBytes)
            flush();
        if (size >= kBlockBytes)
            m_file.write(data, size);
        else
            m_block.append(static_cast<const char*>(data), size);
    }
    void flush() {
        if (!m_block.empty())
            m_file.write(m_block.data(), m_block.size());
        m_block.clear();
    }
    const XmlSizeCount& count() const { return m_count; }

private:
    Platform::ReplacementFile& m_file;
    std::string m_block;
    XmlSizeCount m_count;
};

// The printed text goes to the file as it comes, in the output's blocks, counted; past the limits of a template file
// nothing more is written (the file will not be committed).
class ReplacementSink : public XmlTextSink {
public:
    explicit ReplacementSink(Platform::ReplacementFile& file) : m_file(file) {}
    void write(std::string_view bytes) override {
        m_count.add(bytes);
        if (m_count.fits(kTemplateFileLimits))
            m_file.write(bytes.data(), bytes.size());
    }
    const XmlSizeCount& count() const { return m_count; }

private:
    Platform::ReplacementFile& m_file;
    XmlSizeCount m_count;
};

pugi::xml_node appendTemplateRoot(pugi::xml_document& document) {
    pugi::xml_node root = document.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(kTemplateFormatVersion);
    return root;
}

// UTF-8, an XML declaration without encoding, two spaces per level; the old file is replaced only once the new one
// is complete on the disk. print answers whether the text it wrote may be read back; when it may not, the old file
// stays.
template <class Print> GP::Status saveReplacement(const fs::path& path, uint64_t* stamp, Print print) {
    GP::Expected<Platform::ReplacementFile> file = Platform::ReplacementFile::create(path);
    if (!file)
        return GP::unexpected(std::move(file).error());
    if (!print(*file))
        return GP::unexpected(std::errc::file_too_large,
                              "the templates are more than a template file holds: " + path.string());
    if (GP::Status committed = file->commit(); !committed)
        return committed;
    if (stamp != nullptr)
        *stamp = file->versionStamp();
    return {};
}

bool saveDocument(const pugi::xml_document& document, const fs::path& path, uint64_t* stamp) {
    return saveReplacement(path, stamp,
                           [&](Platform::ReplacementFile& file) {
                               ReplacementWriter writer(file);
                               document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
                               writer.flush();
                               return writer.count().fits(kTemplateFileLimits);
                           })
        .has_value();
}

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Marks the handler as reloading until the operation ends, however it ends.
class ReloadingScope {
public:
    explicit ReloadingScope(MapHandler& handler) : m_handler(handler) { m_handler.setReloading(true); }
    ~ReloadingScope() { m_handler.setReloading(false); }
    ReloadingScope(const ReloadingScope&) = delete;
    ReloadingScope& operator=(const ReloadingScope&) = delete;

private:
    MapHandler& m_handler;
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
    return checkTemplateFile(path, document, false) == FileCheck::Valid;
}

bool validateTemplateFileStrict(const fs::path& path, pugi::xml_document& document) {
    return checkTemplateFile(path, document, true) == FileCheck::Valid;
}

bool exportToFile(const ControllerMap& map, const fs::path& path) {
    if (!templateRefusal(map).empty())
        return false; // its reader would not read it whole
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

TemplateCollectionFile TemplateCollectionFile::withoutWaiting(MapHandler& handler) {
    TemplateCollectionFile file(handler, std::chrono::milliseconds(0));
    file.m_skipBusyFile = true;
    return file;
}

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
    TemplateStore store(m_handler);
    const fs::path path = templateFilePath();
    if (path.empty()) {
        m_handler.resetTemplates();
        store.setTemplateFileTime(0);
        return false;
    }
    TemplateLock lock = TemplateLock::forReading(path, m_lockWait);
    if (m_skipBusyFile && lock.isBusy())
        return false;    // another writer is at work: its file is read next time
    std::string content; // declared first: the document lives inside it
    TemplateDocument document;
    uint64_t stamp = 0;
    switch (checkTemplateFileForReading(path, document, stamp, content)) {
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
    TemplateReadBudget budget(content.size());
    switch (readTemplateDocument(m_handler, document, false, budget)) {
    case DocumentRead::Unparsable:
        return false; // refused whole: the templates in memory stay
    case DocumentRead::Refused:
        m_handler.resetTemplates();
        return true;
    case DocumentRead::Read:
        break;
    }
    store.setTemplateFileTime(stamp);
    return true;
}

bool TemplateCollectionFile::saveTemplates() {
    m_failure.clear();
    TemplateStore store(m_handler);
    const uint32_t taken = store.takeModifiedMark();
    if (taken < ChangeTemplateList || taken > ChangeValues)
        return true;

    const fs::path path = templateFilePath();
    if (path.empty()) {
        store.restoreModifiedMark(taken);
        m_failure = "the device has no template file name";
        return false;
    }
    TemplateLock lock = TemplateLock::forWriting(path, m_lockWait);
    if (lock.isRefused()) {
        store.restoreModifiedMark(taken);
        m_failure = "the lock file of " + path.string() + " is refused";
        return false;
    }
    if (lock.isHeld())
        Platform::ReplacementFile::removeLeftovers(path);
    if (GP::Status written = writeTemplateFileWithReason(path); !written) {
        store.restoreModifiedMark(taken);
        m_failure = written.error().message();
        return false;
    }
    lock.release();
    return true;
}

bool TemplateCollectionFile::writeTemplateFile(const fs::path& path) {
    return writeTemplateFileWithReason(path).has_value();
}

GP::Status TemplateCollectionFile::writeTemplateFileWithReason(const fs::path& path) {
    uint64_t stamp = 0;
    // Printed straight into the file: the same text as the document of writeTemplatesXml saved as above.
    GP::Status saved = saveReplacement(path, &stamp, [&](Platform::ReplacementFile& file) {
        ReplacementSink sink(file);
        printTemplateFile(m_handler, sink, XmlTextOutput::kBlockBytes);
        // What the reader would refuse is not written: the old file stays.
        TemplateReadBudget budget(sink.count().bytes());
        return fileSizeRefusal(sink.count(), kTemplateFileLimits).empty() &&
               templateListRefusal(m_handler, budget).empty();
    });
    if (!saved)
        return saved;
    TemplateStore(m_handler).setTemplateFileTime(stamp);
    return {};
}

bool TemplateCollectionFile::reloadTemplatesIfChanged() {
    ReloadingScope reloading(m_handler);
    TemplateStore store(m_handler);
    const fs::path path = templateFilePath();
    if (path.empty())
        return false;
    uint64_t stamp = 0;
    {
        TemplateLock lock = TemplateLock::forReading(path, m_lockWait);
        if (m_skipBusyFile && lock.isBusy())
            return false; // another writer is at work: its file is read next time
        stamp = Platform::fileVersionStamp(path).value_or(0);
    }
    if (stamp == store.templateFileTime()) {
        store.reapplyMidiPort();
        return true;
    }
    return loadTemplates();
}

bool TemplateCollectionFile::exportTemplateToFile(size_t index, const fs::path& path) {
    pugi::xml_document document;
    bool found = false;
    TemplateStore(m_handler).readTemplate(index, TemplateStore::OutsideList::Nothing, [&](const ControllerMap* map) {
        found = map != nullptr && templateRefusal(*map).empty(); // what its reader would not read whole is not written
        if (found)
            writeControllerMapXml(*map, appendTemplateRoot(document), false);
    });
    if (!found)
        return false;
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
    TemplateStore store(m_handler);
    std::unique_ptr<ControllerMap> scratch;
    const ControllerMap* replaced = nullptr;
    store.readTemplate(TemplateStore::kCurrentTemplate, TemplateStore::OutsideList::CurrentTemplate,
                       [&](const ControllerMap* current) {
                           replaced = current;
                           if (current == nullptr)
                               return;
                           scratch = m_handler.createTemplateForReading();
                           if (!scratch)
                               return;
                           // What the file may leave out stays as the current template has it.
                           scratch->setTemplateName(current->templateName());
                           TemplateProperty port{0, PropertyKey::MidiPort, PropertyUnsigned, 0};
                           if (current->getProperty(port))
                               scratch->setProperty(port);
                       });
    if (!scratch || !importFromFile(*scratch, path))
        return false;
    // False when the template was deleted while the file was read.
    return store.replaceTemplate(replaced, std::move(scratch));
}

} // namespace OV::QHL2
