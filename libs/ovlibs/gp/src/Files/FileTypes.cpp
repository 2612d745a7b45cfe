/*
 * Keeps the table of file types and file type groups and answers lookups by extension. One
 * registry singleton owns the entries; initFileTypes fills it with the built-ins and
 * shutdownFileTypes empties it. New entries are accepted only after initialisation and while a
 * registration scope is open: begin notes the list sizes in a token, commit closes the scope, and
 * rollback cuts the lists back to those sizes. Callers receive raw pointers to registry-owned
 * objects, which end when their scope is rolled back or the registry is shut down.
 */
#include "OV/GP/FileTypes.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace OV::GP {
namespace {

// Packs four characters into one number with the first in the highest byte, so "WAVE" gives
// 0x57415645. The array size of 5 counts the terminator, so a literal of another length does not
// compile. The uint8_t casts keep a negative char from spreading its sign into the higher bytes.
constexpr uint32_t code(const char (&text)[5]) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

// Neither list may be empty: createBuiltIns passes the front of both to createType and appends the
// rest afterwards.
struct BuiltInType {
    const char* name;
    const char* pluralName;
    std::vector<const char*> extensions;
    std::vector<uint32_t> codes;
};

const std::array<BuiltInType, 16>& builtInTypeTable() {
    // A row's position is its built-in index, so builtInFileType(12) is the JPEG row. Moving rows
    // breaks the index constants below, and row 0 is the fallback of findFileTypeByExtension. The
    // matching code treats "*" as plain text, not as a wildcard.
    static const std::array<BuiltInType, 16> table{{
        {"Unknown", "All Files", {"*"}, {code("????")}},
        {"Directory", "Directories", {"*"}, {code("????")}},
        {"Volume", "Volumes", {"*"}, {code("????")}},
        {"WAV File", "WAV Files", {"wav"}, {code("WAVE"), code("WAV "), code(".WAV")}},
        {"AIFF File", "AIFF Files", {"aif", "aiff"}, {code("AIFF")}},
        {"SD2 File", "SD2 Files", {"sd2"}, {code("Sd2f")}},
        {"MIDI File", "MIDI Files", {"mid"}, {code("Midi")}},
        {"Executable File", "Executable Files", {"exe", "com"}, {code("APPL")}},
        {"Dynamic Link Library", "Dynamic Link Libraries", {"dll"}, {code("BNDL"), code("aPcs")}},
        {"GIF File", "GIF Files", {"gif"}, {code("GIF ")}},
        {"Bitmap File", "Bitmap Files", {"bmp"}, {code("BMPf")}},
        {"Picture File", "Picture Files", {"pic"}, {code("PICT")}},
        {"JPEG File", "JPEG Files", {"jpeg", "jpg", "jpe", "jfif", "jif"}, {code("JPEG")}},
        {"PNG File", "PNG Files", {"png"}, {code("PNGf")}},
        {"True Type Font", "True Type Fonts", {"ttf"}, {code("tfil")}},
        {"XML File", "XML Files", {"xml"}, {code("????")}},
    }};
    return table;
}

constexpr int kWavType = 3;
constexpr int kAiffType = 4;
constexpr int kMidiType = 6;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The size check comes first because this form of std::equal reads as many characters from b as a
// has.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

// The registry's whole state. Every public operation takes the mutex once and works on the unlocked helpers.
class FileTypeRegistry {
public:
    static FileTypeRegistry& instance() {
        static FileTypeRegistry registry;
        return registry;
    }

    // Not recursive: code that holds it must not call a function of this file that locks it again.
    std::mutex mutex;
    std::vector<std::unique_ptr<FileType>> types;
    std::vector<std::unique_ptr<FileTypeGroup>> groups;
    bool initialised = false;
    // This count and the next are -1 while no scope is open; otherwise they hold the list sizes at
    // the moment the scope began.
    int32_t openTypeCount = -1;
    int32_t openGroupCount = -1;
    // Goes up with each scope begun and down with each one rolled back. A token stores the value
    // from before its own begin, so the newest scope's token is exactly one behind.
    int32_t generation = 0;
    // Non-owning pointers into the lists above, null until createBuiltIns has run and again after
    // clear.
    std::array<FileType*, 16> builtInTypes{};
    std::array<FileTypeGroup*, 5> builtInGroups{};
    FileTypeRegistrationToken startUpToken;

    bool scopeOpen() const { return openTypeCount != -1; }
    bool mayCreate() const { return initialised && scopeOpen(); }

    // Looks for the address without reading through the pointer, so null or an object from
    // elsewhere simply gives false.
    bool holds(const FileType* type) const {
        return std::any_of(types.begin(), types.end(), [type](const auto& t) { return t.get() == type; });
    }
    bool holds(const FileTypeGroup* group) const {
        return std::any_of(groups.begin(), groups.end(), [group](const auto& g) { return g.get() == group; });
    }

    // Scopes do not nest: a second begin gets a default token and changes nothing. On a fresh
    // registry the token is {0, 0, 0} and generation becomes 1.
    FileTypeRegistrationToken begin() {
        if (scopeOpen())
            return {};
        openTypeCount = int32_t(types.size());
        openGroupCount = int32_t(groups.size());
        FileTypeRegistrationToken token{generation, openTypeCount, openGroupCount};
        ++generation;
        return token;
    }

    void commit(const FileTypeRegistrationToken& token) {
        // A token that does not belong to the open scope is ignored without a report. Generation
        // stays as it is, which is what lets the same token roll the scope back later.
        if (!token.isValid() || openTypeCount != token.typeCount || openGroupCount != token.groupCount ||
            generation != token.generation + 1)
            return;
        openTypeCount = -1;
        openGroupCount = -1;
    }

    // Undoes a committed scope, newest first. With tokens of generation 0 and 1 the counter is 2,
    // so only the second passes; rolling it back lowers the counter to 1, and then the first
    // passes. An open scope has to be committed before it can be undone.
    void rollback(FileTypeRegistrationToken& token) {
        if (!token.isValid() || scopeOpen() || generation != token.generation + 1)
            return;
        // Counts above the current sizes would make resize add null entries and start the loop
        // below past the end. A negative count turns into a huge one here and is refused too.
        if (std::size_t(token.typeCount) > types.size() || std::size_t(token.groupCount) > groups.size())
            return;
        groups.resize(std::size_t(token.groupCount));
        // Earlier groups may have taken a type of this scope as a member; they must not keep a dangling pointer.
        std::vector<const FileType*> removed;
        for (auto it = types.begin() + token.typeCount; it != types.end(); ++it)
            removed.push_back(it->get());
        for (auto& group : groups)
            std::erase_if(group->members, [&removed](const FileType* member) {
                return std::find(removed.begin(), removed.end(), member) != removed.end();
            });
        types.resize(std::size_t(token.typeCount));
        --generation;
        token = {};
    }

    // The list holds unique_ptrs, so its growth moves the owners but not the groups, and pointers
    // returned earlier stay good.
    FileTypeGroup* createGroup(std::string_view name, std::string_view pluralName) {
        auto group = std::make_unique<FileTypeGroup>();
        group->name = name;
        group->pluralName = pluralName;
        groups.push_back(std::move(group));
        return groups.back().get();
    }

    // Each type gets a group of its own under the same names, with the type as its first member.
    // Both are made under one lock and so in one scope, which means a rollback removes them
    // together.
    FileType* createType(std::string_view name, std::string_view pluralName, std::string_view extension,
                         uint32_t typeCode) {
        FileTypeGroup* ownGroup = createGroup(name, pluralName);
        auto type = std::make_unique<FileType>();
        type->name = name;
        type->pluralName = pluralName;
        type->ownGroup = ownGroup;
        types.push_back(std::move(type));
        FileType* created = types.back().get();
        addExtension(created, extension);
        created->codes.push_back(typeCode);
        ownGroup->members.push_back(created);
        return created;
    }

    // An extension with a byte of 0x80 or above is dropped silently, while the type itself is
    // kept. An empty one is stored, but the lookups never match it.
    static void addExtension(FileType* type, std::string_view extension) {
        if (isAscii(extension))
            type->extensions.emplace_back(extension);
    }

    void createBuiltIns() {
        const auto& table = builtInTypeTable();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const BuiltInType& entry = table[i];
            FileType* type = createType(entry.name, entry.pluralName, entry.extensions.front(), entry.codes.front());
            for (std::size_t c = 1; c < entry.codes.size(); ++c)
                type->codes.push_back(entry.codes[c]);
            for (std::size_t e = 1; e < entry.extensions.size(); ++e)
                addExtension(type, entry.extensions[e]);
            builtInTypes[i] = type;
        }
        // Slot 0 reuses the own group of type 0; the other four are extra groups, so start-up
        // leaves 16 types and 20 groups. Names need not be unique: slot 3 is a different object
        // from the bitmap type's own group.
        builtInGroups[0] = builtInTypes[0]->ownGroup;
        builtInGroups[1] = createGroup("Audio File", "Audio Files");
        builtInGroups[1]->members = {builtInTypes[kWavType], builtInTypes[kAiffType]};
        builtInGroups[2] = createGroup("Sample File", "Sample Files");
        builtInGroups[3] = createGroup("Bitmap File", "Bitmap Files");
        builtInGroups[4] = createGroup("Midi Sequence", "Midi Sequences");
        builtInGroups[4]->members = {builtInTypes[kMidiType]};
    }

    void clear() {
        groups.clear();
        types.clear();
        builtInTypes = {};
        builtInGroups = {};
        openTypeCount = -1;
        openGroupCount = -1;
        generation = 0;
        startUpToken = {};
        initialised = false;
    }
};

} // namespace

// Repeated calls do nothing and return true. The built-ins are made in a scope of their own, and
// its commit leaves creation closed until a caller begins the next scope.
bool initFileTypes() {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (registry.initialised)
        return true;
    registry.initialised = true;
    registry.startUpToken = registry.begin();
    registry.createBuiltIns();
    registry.commit(registry.startUpToken);
    return true;
}

void shutdownFileTypes() {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (!registry.initialised)
        return;
    // Takes effect only if no later scope still stands. It leaves the built-in pointer arrays
    // alone, so clear has to follow under the same lock; clear also empties the lists when the
    // rollback was refused.
    registry.rollback(registry.startUpToken);
    registry.clear();
}

// The scope belongs to the registry and not to the calling thread, so entries other threads create
// meanwhile fall into it as well.
FileTypeRegistrationToken beginFileTypeRegistration() {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    return registry.begin();
}

void commitFileTypeRegistration(const FileTypeRegistrationToken& token) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    registry.commit(token);
}

void rollbackFileTypeRegistration(FileTypeRegistrationToken& token) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    registry.rollback(token);
}

// Returns null before initialisation or when no scope is open.
FileTypeGroup* createFileTypeGroup(std::string_view name, std::string_view pluralName) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (!registry.mayCreate())
        return nullptr;
    return registry.createGroup(name, pluralName);
}

FileType* createFileType(std::string_view name, std::string_view pluralName, std::string_view extension,
                         uint32_t typeCode) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (!registry.mayCreate())
        return nullptr;
    return registry.createType(name, pluralName, extension, typeCode);
}

// Takes the code as text of exactly four bytes, packed in the same order as code(). The new type
// joins its own group and also the given one; a null or unknown group is skipped and the type is
// still returned.
FileType* registerFileType(std::string_view name, std::string_view pluralName, std::string_view extension,
                           std::string_view codeText, FileTypeGroup* group) {
    if (codeText.size() != 4)
        return nullptr;
    const uint32_t typeCode = (uint32_t(uint8_t(codeText[0])) << 24) | (uint32_t(uint8_t(codeText[1])) << 16) |
                              (uint32_t(uint8_t(codeText[2])) << 8) | uint32_t(uint8_t(codeText[3]));
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (!registry.mayCreate())
        return nullptr;
    FileType* type = registry.createType(name, pluralName, extension, typeCode);
    if (registry.holds(group))
        group->members.push_back(type);
    return type;
}

// Needs no open scope. What is added to a type from an earlier scope stays when a later scope is
// rolled back.
void addFileTypeExtension(FileType* type, std::string_view extension) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (registry.holds(type))
        FileTypeRegistry::addExtension(type, extension);
}

void addFileTypeCode(FileType* type, uint32_t typeCode) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (registry.holds(type))
        type->codes.push_back(typeCode);
}

// Repeated calls add the type repeatedly; rollback erases every such entry of a removed type.
void addFileTypeGroupMember(FileType* type, FileTypeGroup* group) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (registry.holds(group) && registry.holds(type))
        group->members.push_back(type);
}

// Compares byte for byte, so "take.wav" matches "wav" and "take.WAV" does not. Names such as
// "take." or ".wav" have no usable extension and give false.
bool FileType::matchesPath(const std::filesystem::path& path) const {
    const std::string extension = path.extension().string();
    if (extension.size() < 2)
        return false;
    const std::string_view bare = std::string_view(extension).substr(1);
    return std::find(extensions.begin(), extensions.end(), bare) != extensions.end();
}

// Ignores ASCII case and expects the extension without its dot. It takes no lock, because
// findFileTypeByExtension calls it with the mutex held.
bool fileTypeHasExtension(const FileType* type, std::string_view extension) {
    if (type == nullptr || extension.empty())
        return false;
    return std::any_of(type->extensions.begin(), type->extensions.end(),
                       [extension](const std::string& own) { return equalsIgnoringAsciiCase(own, extension); });
}

// Returns a type only when exactly one matches: "JPG" finds the JPEG type, while "*" fits three
// built-ins and gives null. No match, including an empty extension, gives built-in type 0, which
// is itself null before initialisation.
FileType* findFileTypeByExtension(std::string_view extension) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    FileType* found = nullptr;
    for (const auto& type : registry.types) {
        if (!fileTypeHasExtension(type.get(), extension))
            continue;
        if (found != nullptr)
            return nullptr;
        found = type.get();
    }
    return found != nullptr ? found : registry.builtInTypes[0];
}

FileTypeGroup* builtInFileTypeGroup(int index) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (index < 0 || std::size_t(index) >= registry.builtInGroups.size())
        return nullptr;
    return registry.builtInGroups[std::size_t(index)];
}

FileType* builtInFileType(int index) {
    auto& registry = FileTypeRegistry::instance();
    std::lock_guard lock(registry.mutex);
    if (index < 0 || std::size_t(index) >= registry.builtInTypes.size())
        return nullptr;
    return registry.builtInTypes[std::size_t(index)];
}

// Locks through builtInFileTypeGroup when the group is null, and can still return null before
// initialisation.
FileTypeGroup* fileTypeGroupOrDefault(FileTypeGroup* group) {
    return group != nullptr ? group : builtInFileTypeGroup(0);
}

FileType* fileTypeOrUnknown(FileType* type) {
    return type != nullptr ? type : builtInFileType(0);
}

} // namespace OV::GP
