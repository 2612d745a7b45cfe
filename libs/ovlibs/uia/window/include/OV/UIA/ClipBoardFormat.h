#pragma once

// Clipboard formats: values that travel between this program and others as byte blocks, by the clipboard and by
// drag and drop. A format object knows one kind of value and converts it to and from a block; a format handle
// names the clipboard format id the value travels under.

#include "OV/GP/Digest.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::UIA {

// A transferred value: a flat block of bytes.
using ClipBoardBlock = std::vector<uint8_t>;

// Standard clipboard format ids that are not registered by name.
inline constexpr uint16_t kUnicodeTextFormatId = 13;
inline constexpr uint16_t kFileListFormatId = 15;
// Ids given to registered names start here.
inline constexpr uint16_t kFirstRegisteredFormatId = 0xC000;

inline constexpr const char* kTextFormatName = "orvanta.unicodetext";
inline constexpr const char* kFileListFormatName = "orvanta.filelist";

// The process table of registered format names. The same name always gets the same id; ids count up from
// kFirstRegisteredFormatId. Thread-safe.
uint16_t registerClipBoardFormat(const std::string& name);
// The name registered under id, or of the two standard formats; empty for an unknown id.
std::string clipBoardFormatName(uint16_t id);

// Names a clipboard format. The two standard names take their standard ids, any other name is registered.
class ClipBoardFormatHandle {
public:
    explicit ClipBoardFormatHandle(const std::string& name);
    virtual ~ClipBoardFormatHandle() = default;
    ClipBoardFormatHandle(const ClipBoardFormatHandle&) = delete;
    ClipBoardFormatHandle& operator=(const ClipBoardFormatHandle&) = delete;

    uint16_t id() const { return *m_id; }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::unique_ptr<uint16_t> m_id;
};

// The three process-wide handles: text, file list, and the in-process data format whose name ("orvanta." and a
// random UUID) differs in every process.
const ClipBoardFormatHandle& textFormatHandle();
const ClipBoardFormatHandle& fileListFormatHandle();
const ClipBoardFormatHandle& internalFormatHandle();

class ClipBoardFormat {
public:
    explicit ClipBoardFormat(const ClipBoardFormatHandle& handle) : m_handle(&handle) {}
    virtual ~ClipBoardFormat() = default;

    // Takes the value from a received block; false when the block cannot hold one.
    virtual bool decode(const ClipBoardBlock& block) = 0;
    // Writes the value into a new block; false when the block cannot be made.
    virtual bool encode(ClipBoardBlock& block) const = 0;

    const ClipBoardFormatHandle& handle() const { return *m_handle; }

private:
    const ClipBoardFormatHandle* m_handle;
};

// A format whose value is stored as one flat byte block.
class RawDataClipBoardFormat : public ClipBoardFormat {
public:
    using ClipBoardFormat::ClipBoardFormat;

    bool decode(const ClipBoardBlock& block) override;
    bool encode(ClipBoardBlock& block) const override;

    virtual bool fromBytes(const uint8_t* bytes, size_t size) = 0;
    // Writes byteSize() bytes to destination.
    virtual void toBytes(uint8_t* destination) const = 0;
    virtual size_t byteSize() const = 0;
};

// Text as little-endian UTF-16 units ended by a NUL unit.
class TextClipBoardFormat : public RawDataClipBoardFormat {
public:
    TextClipBoardFormat();

    void setText(const std::string& text);
    std::string text() const;
    const std::u16string& wideText() const { return m_text; }

    bool fromBytes(const uint8_t* bytes, size_t size) override;
    void toBytes(uint8_t* destination) const override;
    size_t byteSize() const override;

private:
    std::u16string m_text;
};

// A list of paths in the file drop list layout: a 20-byte header, then each name NUL-terminated, then one more NUL.
class FileListClipBoardFormat : public ClipBoardFormat {
public:
    FileListClipBoardFormat();

    bool decode(const ClipBoardBlock& block) override;
    bool encode(ClipBoardBlock& block) const override;

    std::vector<std::u16string> paths;
};

// In-process data: a random 128-bit token that this process maps to its data. The block never carries
// addresses, and a token means something only to the process that made it.
class InternalClipBoardFormat : public RawDataClipBoardFormat {
public:
    InternalClipBoardFormat();

    bool fromBytes(const uint8_t* bytes, size_t size) override;
    void toBytes(uint8_t* destination) const override;
    size_t byteSize() const override { return 16; }

    OV::GP::Uuid token{};
};

// Puts the format's value on the system clipboard under the format's name; false when it cannot be encoded or the
// clipboard refuses it. UI thread.
bool copyToClipboard(const ClipBoardFormat& format);
// Reads the format's value from the system clipboard; false, with the value unchanged, when the clipboard does not
// offer the format or its block does not decode. UI thread.
bool readClipboard(ClipBoardFormat& format);

// The header of a file drop list (all fields little-endian).
struct FileListHeader {
    static constexpr size_t kFirstNameOffset = 0;  // u32, 20 when written here
    static constexpr size_t kPointOffset = 4;      // two i32, drop point x and y: 0, 0
    static constexpr size_t kNonClientOffset = 12; // u32 flag: 0
    static constexpr size_t kWideOffset = 16;      // u32 flag: 1 when names are UTF-16
    static constexpr size_t kSize = 20;
};

} // namespace OV::UIA
