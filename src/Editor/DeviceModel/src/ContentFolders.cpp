// Content folders, the factory-content record and the migration of content history files.

#include "OV/Editor/ContentFolders.h"

#include "OV/Editor/EditorFileTypes.h"
#include "OV/Editor/StoredSettings.h"
#include "OV/GP/KnownFolders.h"
#include "OV/GP/Registry.h"
#include "OV/GP/StringUtils.h"
#include "OV/GP/Trace.h"
#include "platform/process/ReplacementFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>

namespace OV {

namespace {

// Tracks, for each display name, which factory template files were last known, as a
// comma-separated user setting, and compares that record with a model's templates to count
// additions and removals. A templates scan hands matching files to the model and then updates the
// record: names migrated from a history file replace it, otherwise the present names are written
// if no record can be read. One ContentFolderScan passed to several models lets them share a
// single look at the disk. A history file is removed after its migration, and its folder once
// empty.
constexpr const char* kContentTrace = "AX.Content";
constexpr const char* kFactoryContentSuffix = "FactoryContent";
constexpr const char* kHistoryExtension = ".qfcnt";

// The caller guarantees four bytes. Going through unsigned char keeps bytes above 0x7F from being
// sign-extended; 2C 01 00 00 gives 300.
uint32_t readLittleEndian32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// Splits at commas; a run of commas is one separator, so no name is empty.
void splitFactoryContentList(std::string_view text, std::set<std::string>& names) {
    size_t start = 0;
    // The bound is inclusive because a missing comma is clamped to the text's size, which moves
    // start to size + 1 and ends the loop. "a,,b" yields "a" at 0, skips the empty piece at 2 and
    // yields "b" at 3.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start)
            names.emplace(text.substr(start, comma - start));
        start = comma + 1;
    }
}

void storeFactoryContentSetting(const IModel& model, const std::set<std::string>& names) {
    std::string text;
    joinFactoryContentList(names, text);
    storeEditorSetting(getFactoryContentName(model).c_str(), text, GP::kRegistryScopeUser);
}

} // namespace

std::filesystem::path deviceDescriptionsFolder() {
    return GP::knownFolderCommonProgramFiles() / "Hardware" / "Devices";
}

std::filesystem::path factoryTemplatesFolder() {
    return GP::knownFolderCommonProgramFiles() / "Assignery" / "Templates";
}

std::filesystem::path contentHistoryFolder() {
    return GP::knownFolderDocuments() / "Assignery" / "Content History";
}

// An existing extension is replaced and a missing one added, so "unit" and "unit.xml" both look
// for "unit.ndd". A file system error counts as not installed.
bool isDeviceFileInstalled(const std::string& name) {
    if (name.empty())
        return false;
    std::filesystem::path file = deviceDescriptionsFolder() / name;
    file.replace_extension(".ndd");
    std::error_code error;
    return std::filesystem::exists(file, error);
}

// The unit index is not part of the name, so units with the same display name share one record.
std::string getFactoryContentName(const IModel& model) {
    std::string name = model.getDisplayName();
    std::erase(name, ' ');
    return name + kFactoryContentSuffix;
}

const FolderFileList* ContentFolderScan::factoryTemplates() {
    // The flag is separate from the result so that a missing folder is remembered too and not
    // looked for again.
    if (!m_factoryTemplatesLooked) {
        const std::filesystem::path folder = factoryTemplatesFolder();
        std::error_code error;
        if (std::filesystem::is_directory(folder, error))
            m_factoryTemplates = listFolderFiles(folder);
        m_factoryTemplatesLooked = true;
    }
    return m_factoryTemplates ? &*m_factoryTemplates : nullptr;
}

bool ContentFolderScan::getContentHistoryFolder(std::filesystem::path& folder) {
    if (!m_contentHistoryLooked) {
        std::filesystem::path found;
        // The qualifier is needed: the member function of the same name hides the free one.
        if (OV::getContentHistoryFolder(found))
            m_contentHistoryFolder = std::move(found);
        m_contentHistoryLooked = true;
    }
    if (!m_contentHistoryFolder)
        return false;
    folder = *m_contentHistoryFolder;
    return true;
}

void scanTemplatesFolder(Model& model, std::map<std::string, std::filesystem::path>&, bool&,
                         ContentFolderScan& folders) {
    const FolderFileList* templates = folders.factoryTemplates();
    // Without the folder the record stays as it is and no history file is migrated.
    if (templates == nullptr) {
        if (GP::isTraceEnabled(kContentTrace)) {
            const std::string line = "Warning: Templates could not be found at " + factoryTemplatesFolder().string();
            GP::trace(kContentTrace, line.data(), line.size());
        }
        return;
    }
    forEachMatchingFile(
        *templates,
        [&model](const std::filesystem::path& path, const GP::FileType&) { model.collectTemplateFile(path); },
        findRegisteredFileType(model.kind));
    updateFactoryContentRecord(model, folders);
}

std::set<std::string> collectFactoryTemplateNames(const Model& model) {
    std::set<std::string> names;
    // The file name counts, not the map key, so equal file names in different folders are one
    // entry.
    for (const auto& [name, path] : model.templateFiles)
        names.insert(path.filename().string());
    return names;
}

bool readFactoryContentList(std::set<std::string>& names, const IModel& model) {
    std::string text;
    if (!GP::registryGetStringOr(getFactoryContentName(model).c_str(), std::string(), text, GP::kRegistryScopeUser))
        return false;
    splitFactoryContentList(text, names);
    return true;
}

// Appends to the text and ends every name with a comma: {"a", "b"} gives "a,b,". The splitter
// ignores the empty piece after the last one.
void joinFactoryContentList(const std::set<std::string>& names, std::string& text) {
    for (const std::string& name : names) {
        text += name;
        text += ',';
    }
}

FactoryContentCounts storeFactoryContentList(const Model& model) {
    const std::set<std::string> names = collectFactoryTemplateNames(model);
    storeFactoryContentSetting(model, names);
    // The record now equals the templates, so nothing is added or removed.
    return FactoryContentCounts{names.size(), 0, 0};
}

void updateFactoryContentRecord(Model& model, ContentFolderScan& folders) {
    std::set<std::string> migrated;
    migrateContentHistory(migrated, model, folders);
    // Migrated names take precedence over a stored record. The set is also empty when the history
    // file could not be read, and then the ordinary path applies.
    if (!migrated.empty()) {
        storeFactoryContentSetting(model, migrated);
        return;
    }
    std::set<std::string> stored;
    if (!readFactoryContentList(stored, model))
        storeFactoryContentSetting(model, collectFactoryTemplateNames(model));
}

bool getContentHistoryFolder(std::filesystem::path& folder) {
    const std::filesystem::path found = contentHistoryFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(found, error))
        return false;
    folder = found;
    return true;
}

bool Model::getContentHistoryFile(ContentFolderScan& folders, std::filesystem::path& file) const {
    std::filesystem::path folder;
    if (!folders.getContentHistoryFolder(folder))
        return false;
    std::string name = getDisplayName();
    // With unit templates each unit has its own file, such as "Name-1.qfcnt" for unit 1.
    if (unitTemplatesFound)
        name += "-" + std::to_string(getUnitIndex());
    const std::filesystem::path candidate = folder / (name + kHistoryExtension);
    std::error_code error;
    // A link counts as a file: it is never followed, but it is removed like one.
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error)))
        return false;
    file = candidate;
    return true;
}

void migrateContentHistory(std::set<std::string>& names, const Model& model, ContentFolderScan& folders) {
    std::filesystem::path file;
    if (!model.getContentHistoryFile(folders, file))
        return;
    readContentHistoryFile(file, names);
    std::error_code error;
    // The file goes whether or not it gave any names; a failed removal is ignored.
    std::filesystem::remove(file, error);
}

// The file is a run of records, each a 32-bit count and that many UTF-16 units: a count of 3 takes
// 4 + 6 bytes. A malformed record ends the reading, and the names before it are kept.
void readContentHistoryFile(const std::filesystem::path& path, std::set<std::string>& names) {
    const GP::Expected<Platform::RegularFileContent> read = Platform::readRegularFile(path, kMaxContentHistoryBytes);
    if (!read)
        return;
    const std::string& content = read->bytes;
    uint64_t position = 0;
    const uint64_t size = content.size();
    std::u16string units;
    while (size - position >= 4) {
        // Held in 64 bits so that doubling cannot wrap: in 32 bits a count of 0x80000000 would
        // double to 0 and pass the check below.
        const uint64_t count = readLittleEndian32(content.data() + position);
        position += 4;
        // Checked against what is left before anything is allocated.
        if (count * 2 > size - position)
            return;
        units.resize(count);
        std::memcpy(units.data(), content.data() + position, count * 2);
        position += count * 2;
        // The bytes are little-endian UTF-16, as this machine keeps them.
        const std::string name = GP::wideToUtf8(units);
        if (name.empty())
            return;
        names.insert(name);
    }
}

void deleteContentHistory() {
    std::filesystem::path folder;
    if (!getContentHistoryFolder(folder))
        return;
    // Removing a folder fails while it holds anything.
    std::error_code error;
    // The error is ignored, so callers need not know whether files are left.
    std::filesystem::remove(folder, error);
}

FactoryContentCounts countFactoryContent(const Model& model) {
    const std::set<std::string> found = collectFactoryTemplateNames(model);
    std::set<std::string> stored;
    readFactoryContentList(stored, model);
    FactoryContentCounts counts{found.size(), 0, 0};
    // Without stored names there is nothing to compare with, so no template is reported as added.
    if (stored.empty())
        return counts;
    if (found.empty()) {
        counts.removed = stored.size();
        return counts;
    }
    // With a, b, c found and b, d stored, two are added (a, c) and one is removed (d).
    counts.added =
        uint64_t(std::count_if(found.begin(), found.end(), [&](const auto& n) { return !stored.contains(n); }));
    counts.removed =
        uint64_t(std::count_if(stored.begin(), stored.end(), [&](const auto& n) { return !found.contains(n); }));
    return counts;
}

const FactoryContentCounts& Model::getFactoryContentCounts() {
    if (!factoryContentCountsValid) {
        factoryContentCounts = countFactoryContent(*this);
        factoryContentCountsValid = true;
    }
    return factoryContentCounts;
}

void Model::acknowledgeFactoryContent() {
    // Works on the cached counts and does not compute them. Storing the present names brings both
    // differences back to zero.
    if (factoryContentCounts.added != 0 || factoryContentCounts.removed != 0)
        factoryContentCounts = storeFactoryContentList(*this);
}

} // namespace OV
