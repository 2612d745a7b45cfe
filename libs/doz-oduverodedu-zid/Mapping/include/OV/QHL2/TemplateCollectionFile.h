#pragma once

// The template collection file of a device: one file per device in the shared template folder, holding its
// templates, the current template and its display settings. The editor and the hardware service read and write the
// same file under the same lock file (TemplateLock.h). Saving replaces the file whole (a temporary file renamed over
// it), so a reader always finds the old or the new content. Besides the collection file, a single template can be
// exported to a file of its own and imported from one.

#include "OV/GP/Expected.h"
#include "OV/QHL2/TemplateFileLimits.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace pugi {
class xml_document;
}

namespace OV::QHL2 {

class ControllerMap;
class MapHandler;

// "qcs": the extension of template collection files.
inline constexpr const char* kTemplateFileExtension = ".qcs";
// Files larger than this are not template files of ours and are refused unread.
inline constexpr size_t kMaxTemplateFileBytes = 64u * 1024u * 1024u;
// The same for the elements; writers refuse to pass either (TemplateFileLimits.h).
inline constexpr XmlFileLimits kTemplateFileLimits = XmlFileLimits::forBytes(kMaxTemplateFileBytes);

// The shared template folder: the program-data folder / "Assignery", created on first use with its parents, owned by
// the suite's group with group write access (setgid, 2770). Computed once per process (again only when the
// program-data folder itself changes). Throws the base library's error when the program-data folder cannot be named.
std::filesystem::path templateFolder();
// The user's temporary folder, created when missing; kept once per process.
std::filesystem::path cachedTempFolder();

// Load the file into the document and check it: a regular file (a link is not followed) whose document element is
// "ov-controller-midi-map" with a "version" below 2. The lenient form accepts a document that the parser gave up on
// part way once its root element was read; the strict form requires a parse without error.
bool validateTemplateFile(const std::filesystem::path& path, pugi::xml_document& document);
bool validateTemplateFileStrict(const std::filesystem::path& path, pugi::xml_document& document);

// A one-template file: the root with one "midi-map" element written without values. False when it was not written.
bool exportToFile(const ControllerMap& map, const std::filesystem::path& path);
// Reads the first template of a one-template file into the map (its "type" must match). Read into a template that
// is not in use: a refused element may leave it partly read.
bool importFromFile(ControllerMap& map, const std::filesystem::path& path);

// The collection file operations of one handler. The handler's reader/writer lock is taken inside, so none of them
// may be called while the caller holds it. lockWait bounds every wait for the lock file.
class TemplateCollectionFile {
public:
    explicit TemplateCollectionFile(MapHandler& handler,
                                    std::chrono::milliseconds lockWait = std::chrono::milliseconds(2000));
    // For the thread that delivers device events, which must not wait: a load or reload that finds another writer
    // at work reads nothing and answers false (the templates in memory stay); a save goes on without the lock.
    static TemplateCollectionFile withoutWaiting(MapHandler& handler);

    // The file's path: template folder / device name ("-<unit>" appended for a unit index other than 0) with the
    // extension "qcs". Empty for an empty device name, and for a name that is not a plain file name.
    void getTemplateFilePath(std::filesystem::path& path, const std::string& deviceName) const;
    std::filesystem::path templateFilePath() const;
    bool hasTemplateFile() const;

    // Reads the file into the handler, or falls back to the default templates when there is no file or it holds no
    // valid template list. A file that does not parse is refused whole: the templates in memory stay and the result
    // is false. Once the wait has run out, a file that another writer keeps locked is read all the same.
    bool loadTemplates();
    // Writes the file when the templates were changed since the last save. The modified mark is cleared only when
    // the file was written; a failure keeps it, answers false and leaves its reason in failure().
    bool saveTemplates();
    // Why the last saveTemplates failed (a full disk, a refused lock file), naming the file; empty after a success.
    const std::string& failure() const { return m_failure; }
    // Loads the file again when it changed since it was last loaded or saved; otherwise applies the current
    // template's MIDI port again.
    bool reloadTemplatesIfChanged();
    // Writes the whole template list to the path, replacing any file there; false when it was not written.
    bool writeTemplateFile(const std::filesystem::path& path);

    // Template index (which must be in the list) to a one-template file named after the file, under the reader lock;
    // the template in memory keeps its name.
    bool exportTemplateToFile(size_t index, const std::filesystem::path& path);
    // The first template of a one-template file replaces the current template, which stays when the file is refused.
    bool importTemplateFromFile(const std::filesystem::path& path);

private:
    GP::Status writeTemplateFileWithReason(const std::filesystem::path& path);

    MapHandler& m_handler;
    std::string m_failure;
    std::chrono::milliseconds m_lockWait;
    bool m_skipBusyFile = false; // a load that finds the lock held reads nothing
};

} // namespace OV::QHL2
