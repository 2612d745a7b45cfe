#pragma once

// The process-wide registry of named file types: their extensions and four-character codes, grouped for the
// filters of file dialogs. The library registers its built-in types at start-up; programs add their own inside a
// registration scope and roll the scopes back, in reverse order, when they end.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace OV::GP {

struct FileTypeGroup;

struct FileType {
    std::string name;
    std::string pluralName;
    FileTypeGroup* ownGroup = nullptr;
    std::vector<std::string> extensions; // ASCII, without the dot
    std::vector<uint32_t> codes;         // four-character codes, first character in the most significant byte

    // The path's extension, without its dot, is one of the type's extensions exactly (case-sensitive). A path
    // without an extension never matches.
    bool matchesPath(const std::filesystem::path& path) const;
};

struct FileTypeGroup {
    std::string name;
    std::string pluralName;
    std::vector<FileType*> members;
};

// Marks where a registration scope began; -1 in every field when invalid.
struct FileTypeRegistrationToken {
    int32_t generation = -1;
    int32_t typeCount = -1;
    int32_t groupCount = -1;

    bool isValid() const { return generation != -1 && typeCount != -1 && groupCount != -1; }
};

// Builds the registry with the sixteen built-in types and five built-in groups (once).
bool initFileTypes();
// Rolls back the built-in scope and destroys whatever is left.
void shutdownFileTypes();

// Opens a scope; an invalid token when a scope is already open.
FileTypeRegistrationToken beginFileTypeRegistration();
// Closes the scope the token opened; anything else does nothing.
void commitFileTypeRegistration(const FileTypeRegistrationToken& token);
// Removes every type and group created after the token's scope was opened, when that scope is the last one
// committed and no scope is open; the token then becomes invalid. Anything else does nothing.
void rollbackFileTypeRegistration(FileTypeRegistrationToken& token);

// The create and register operations answer null unless the registry is initialised and a scope is open.
FileTypeGroup* createFileTypeGroup(std::string_view name, std::string_view pluralName);
FileType* createFileType(std::string_view name, std::string_view pluralName, std::string_view extension, uint32_t code);
// Like createFileType with the code given as its four characters, and adds the type to `group` as well.
// A code that is not exactly four characters answers null.
FileType* registerFileType(std::string_view name, std::string_view pluralName, std::string_view extension,
                           std::string_view code, FileTypeGroup* group);

// Appends when the type (group) is registered; an extension with a non-ASCII character is not added.
void addFileTypeExtension(FileType* type, std::string_view extension);
void addFileTypeCode(FileType* type, uint32_t code);
void addFileTypeGroupMember(FileType* type, FileTypeGroup* group);

// The one type with this extension (compared ignoring ASCII case), the Unknown type when none has it, null when
// several have it.
FileType* findFileTypeByExtension(std::string_view extension);
// An empty extension matches nothing.
bool fileTypeHasExtension(const FileType* type, std::string_view extension);

// Built-in group 0 to 4; null for any other index or before start-up.
FileTypeGroup* builtInFileTypeGroup(int index);
// Built-in type 0 to 15; null for any other index or before start-up.
FileType* builtInFileType(int index);
FileTypeGroup* fileTypeGroupOrDefault(FileTypeGroup* group);
FileType* fileTypeOrUnknown(FileType* type);

} // namespace OV::GP
