/*
 * Loads style sheets from strings, streams and files and collects what the grammar finds in them.
 * A file goes from parseFile through parseStream, which detects the encoding, and parseBuffer,
 * which drops a UTF-8 mark, to runGrammar; strings enter at runGrammar directly. An import goes
 * back through the same chain on the same parser, so rules, constants and the record of imported
 * sheets are shared, while the current path and encoding are saved and restored around it.
 * Selector lookups use a parser of their own and leave no trace in others.
 */
#include "OV/QWL/StyleParser2.h"

#include "StyleGrammar.h"
#include "StyleSheetPaths.h"

#include "OV/GP/FileStream.h"
#include "OV/GP/Storage.h"
#include "OV/GP/Stream.h"
#include "OV/QWL/ManagerContainer.h"
#include "OV/QWL/StyleSheet.h"
#include "OV/QWL/Widget.h"
#include "OV/QWL/WidgetLibrary.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace OV::QWL {

namespace {

constexpr const char* kProcessStringSource = "(StyleParser2::processString)";
constexpr const char* kSingleSelectorSource = "(StyleParser2::processStringSingleSelector)";

std::int32_t detectEncoding(std::string_view bytes) {
    // A buffer of three bytes or fewer is plain, even when it is a UTF-8 mark.
    if (bytes.size() <= 3)
        return StyleParser2::kPlain;
    // Plain char may be signed, and then a byte such as 0xEF would compare as negative and match
    // none of the marks.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF)
        return StyleParser2::kUtf8;
    if (byte(0) == 0xFE && byte(1) == 0xFF)
        return StyleParser2::kUtf16BigEndian;
    // The UTF-16 little-endian mark FF FE is also the start of the UTF-32 one, FF FE 00 00, so the
    // next two bytes decide between them.
    if (byte(0) == 0xFF && byte(1) == 0xFE)
        return byte(2) == 0 && byte(3) == 0 ? StyleParser2::kUtf32LittleEndian : StyleParser2::kUtf16LittleEndian;
    if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF)
        return StyleParser2::kUtf32BigEndian;
    return StyleParser2::kPlain;
}

std::string parserMessage(std::int32_t line, const std::string& text) {
    return fmt::format("PARSER ERROR at line {}: ", line) + text;
}

} // namespace

StyleParser2::StyleParser2() = default;
StyleParser2::StyleParser2(StyleSheet* owner, bool deferScopedImports)
    : m_owner(owner), m_deferScopedImports(deferScopedImports) {}
StyleParser2::~StyleParser2() = default;

bool StyleParser2::runGrammar(std::string_view text, const std::string& sourceName) {
    // Each text gets its own grammar, so the line count and half-built rule of an importing sheet
    // stay untouched while an imported one is parsed.
    StyleGrammar grammar(*this, sourceName);
    return grammar.parse(text);
}

bool StyleParser2::processString(std::string_view text) {
    // The text ends at its first zero byte; without one, find answers npos and substr keeps
    // everything.
    return runGrammar(text.substr(0, text.find('\0')), kProcessStringSource);
}

std::optional<StyleRule> StyleParser2::processStringSingleSelector(std::string_view selector) {
    // A line feed and a block with one declaration make the selector a complete rule.
    std::string text(selector);
    // Without the line feed, a line comment at the end of the selector would run on over the
    // block.
    text += "\n { dummy: 0;}";
    // The count covers all rules this parser holds, so the call needs a parser that has no rules
    // yet. parseSelector meets this by making a new one each time.
    if (!runGrammar(text, kSingleSelectorSource) || m_rules.size() != 1)
        return std::nullopt;
    const tRule& rule = m_rules.back();
    if (rule.selectors.size() != 1)
        return std::nullopt;
    return rule.selectors.front();
}

bool StyleParser2::parseStream(GP::Stream* stream, const std::string& sourceName) {
    GP::IStorage* storage = stream != nullptr ? stream->storage() : nullptr;
    if (storage == nullptr)
        return false;
    storage->seek(0, GP::kSeekFromEnd);
    const std::int64_t size = storage->position();
    storage->seek(0, GP::kSeekFromStart);
    // The size comes from outside: checked before anything is allocated for it.
    if (size < 0 || static_cast<std::uint64_t>(size) > std::string().max_size())
        return false;
    std::string buffer;
    try {
        buffer.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Cut to the number of bytes the read reports, so that a short read leaves no zero bytes at
    // the end of the text.
    buffer.resize(storage->read(buffer.data(), buffer.size()));
    m_encoding = detectEncoding(buffer);
    return parseBuffer(buffer, sourceName);
}

bool StyleParser2::parseBuffer(std::string_view bytes, const std::string& sourceName) {
    // Relies on m_encoding having been set for these bytes, as parseStream does just before the
    // call. UTF-16 and UTF-32 sheets are recognised only to be reported and refused; the line is 0
    // because no line has been read.
    switch (m_encoding) {
    case kPlain:
        return runGrammar(bytes, sourceName);
    case kUtf8:
        return runGrammar(bytes.substr(std::min<std::size_t>(3, bytes.size())), sourceName);
    default:
        reportError(m_currentPath, 0, "Unsupported buffer encoding");
        return false;
    }
}

bool StyleParser2::parseFile(const std::string& path) {
    const std::filesystem::path file = StyleSheetPaths::toFileSystem(path);
    // Only a regular file is read: a folder is refused by the storage, and a pipe or device would block or
    // never end.
    std::error_code error;
    // The overload with an error code makes a missing or unreachable file answer false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    GP::FileStream stream;
    try {
        if (!stream.fileStorage()->open(file, GP::kStorageRead, GP::kFileNoLock))
            return false;
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    const std::int32_t state = stream.fileStorage()->state();
    if (state != GP::kStorageOk && state != GP::kStorageAtEnd)
        return false;
    // Set only once the file is open, and before parsing, because errors are reported under this
    // path and relative imports without an owner are resolved from it. It is not put back here;
    // onImport does that for nested sheets.
    m_currentPath = path;
    return parseStream(&stream, StyleSheetPaths::fileName(path));
}

void StyleParser2::onImport(std::int32_t line, const std::string& path, const std::vector<std::string>& scope) {
    // A relative import inside a scope can be left to the owner. It is handed the current number
    // of rules, which marks where in the rule order the import stood. The path is recorded as
    // imported although nothing has been read yet.
    if (!scope.empty() && m_deferScopedImports && m_owner != nullptr && !StyleSheetPaths::isAbsolute(path)) {
        m_owner->deferImport(path, scope, m_rules.size(), m_currentPath, line);
        m_imports.insert(StyleSheetPaths::withForwardSlashes(path));
        return;
    }
    // Reading the imported sheet overwrites both members. The saved path also serves the error
    // reports below, since the line belongs to the importing sheet and not to the imported one.
    const std::string savedPath = m_currentPath;
    const std::int32_t savedEncoding = m_encoding;
    const std::string key = StyleSheetPaths::withForwardSlashes(path);
    // With an owner, a relative path is passed on unchanged as a resource name; without one, it is
    // joined to the folder of the importing sheet. Absolute paths are read as files in both cases.
    const bool throughOwner = !StyleSheetPaths::isAbsolute(path) && m_owner != nullptr;
    m_currentPath = StyleSheetPaths::isAbsolute(path) || throughOwner
                        ? path
                        : StyleSheetPaths::join(StyleSheetPaths::parentDirectory(savedPath), path);
    const std::string sheet =
        throughOwner ? StyleSheetPaths::resourceIdentity(path) : StyleSheetPaths::fileIdentity(m_currentPath);
    // Entries stay after a successful import, so a second import of a sheet is refused too, even
    // when the first has long finished.
    if (m_imports.count(key) != 0 || m_importedSheets.count(sheet) != 0) {
        reportError(savedPath, line, parserMessage(line, "recursive import of stylesheet " + path));
    } else if (m_importDepth >= kMaxImportDepth) {
        // A chain of sheets each importing the next would otherwise nest as deep as the chain is long.
        reportError(savedPath, line,
                    parserMessage(line, fmt::format("import of stylesheet {} nested deeper than {} levels", path,
                                                    kMaxImportDepth)));
    } else {
        // Recorded before reading, so that a sheet that leads back to itself is caught in the
        // nested call. A failed read takes both entries out again, which lets a later import try
        // once more.
        m_imports.insert(key);
        m_importedSheets.insert(sheet);
        ++m_importDepth;
        bool read = false;
        if (throughOwner) {
            const std::shared_ptr<GP::Stream> stream =
                m_owner->owner().getResourceStream(path, kStyleSheetResource, true);
            read = stream && parseStream(stream.get(), path);
        } else {
            read = parseFile(m_currentPath);
        }
        --m_importDepth;
        if (!read) {
            reportError(savedPath, line, parserMessage(line, "Failed to import stylesheet " + m_currentPath));
            m_imports.erase(key);
            m_importedSheets.erase(sheet);
        }
    }
    m_currentPath = savedPath;
    m_encoding = savedEncoding;
}

void StyleParser2::onDefine(std::int32_t line, const tConstant& constant) {
    // The first definition wins: emplace leaves an existing entry alone, and the repeated one is
    // only reported.
    if (!m_constants.emplace(constant.name, constant.value).second)
        reportError(m_currentPath, line, parserMessage(line, "constant already defined"));
}

StyleParser2::tPropertyValue StyleParser2::resolveConstant(const std::string& name, std::int32_t line) {
    const auto found = m_constants.find(name);
    if (found != m_constants.end())
        return found->second;
    reportError(m_currentPath, line, parserMessage(line, "use of undefined constant " + name));
    // The number 0 stands in for the missing constant, so the caller always gets a usable value
    // and parsing can go on.
    return {std::int32_t{0}, Property::kNumber};
}

void StyleParser2::reportGrammarError(std::int32_t line, const std::string& text) {
    reportError(m_currentPath, line, text);
}

void StyleParser2::reportError(const std::string& source, std::int32_t line, const std::string& message) {
    reportWidgetLibraryError(fmt::format("Stylesheet error: {0}:{1} - {2}", source, line, message));
}

StyleRule StyleParser2::parseSelector(const std::string& selector) {
    StyleParser2 parser;
    std::optional<StyleRule> rule = parser.processStringSingleSelector(selector);
    if (!rule)
        throw std::runtime_error("invalid selector: " + selector);
    return std::move(*rule);
}

std::vector<std::shared_ptr<Widget>> StyleParser2::selectWidgets(const std::string& selector, const Widget& root) {
    // An invalid selector throws std::runtime_error here, before any widget is looked at.
    const StyleRule rule = parseSelector(selector);
    std::vector<std::shared_ptr<Widget>> found;
    StyleRule::collectMatchingWidgets(rule, root, found);
    return found;
}

GP::InternedString StyleParser2::paletteColorKey(std::int32_t palette, std::int32_t colour) {
    // Each pair is formatted and interned once and then kept for the life of the program; palette
    // 1 with colour 2 gives "palette1-color2". The lock covers lookup and insertion together, as
    // threads share the map.
    static std::mutex guard;
    static std::map<std::pair<std::int32_t, std::int32_t>, GP::InternedString> keys;
    const std::lock_guard<std::mutex> lock(guard);
    const auto pair = std::make_pair(palette, colour);
    const auto found = keys.find(pair);
    if (found != keys.end())
        return found->second;
    const GP::InternedString key = GP::InternedString::fromString(fmt::format("palette{}-color{}", palette, colour));
    keys.emplace(pair, key);
    return key;
}

std::ostream& StyleParser2::tDeclaration::print(std::ostream& out, const tDeclaration& declaration) {
    const tValue& value = declaration.value;
    // The kind must agree with the type held in the value for the cases that use std::get, which
    // throws std::bad_variant_access otherwise.
    switch (declaration.kind) {
    case Property::kBool:
        return out << (std::get<bool>(value) ? "bool(true)" : "bool(false)");
    case Property::kUrl:
        return out << "url(\"" << std::get<std::string>(value) << "\")";
    case Property::kColor: {
        // The colour is packed with alpha in the top byte, then red, green and blue: 0x80FF0000
        // prints as "rgba(255, 0, 0, 128)".
        const std::uint32_t colour = std::get<std::uint32_t>(value);
        return out << "rgba(" << ((colour >> 16) & 0xFF) << ", " << ((colour >> 8) & 0xFF) << ", " << (colour & 0xFF)
                   << ", " << (colour >> 24) << ")";
    }
    case Property::kFont:
        return out << "font(\"" << static_cast<const void*>(std::get<UIA::Font*>(value)) << "\")";
    case Property::kPicture:
        return out << "picture";
    case Property::kPoint: {
        const GP::Point& point = std::get<GP::Point>(value);
        return out << fmt::format("point({}, {})", point.x, point.y);
    }
    default:
        break;
    }
    // The remaining kinds print by the type actually held, so a pixel length may be a real or an
    // integer: 12 with kPixels gives "12px". A type not tested here prints nothing before the
    // unit.
    if (const float* real = std::get_if<float>(&value))
        out << *real;
    else if (const std::uint32_t* unsignedValue = std::get_if<std::uint32_t>(&value))
        out << *unsignedValue;
    else if (const std::int32_t* integer = std::get_if<std::int32_t>(&value))
        out << *integer;
    else if (const std::string* text = std::get_if<std::string>(&value))
        out << *text;
    if (declaration.kind == Property::kPixels)
        out << "px";
    else if (declaration.kind == Property::kPercent)
        out << "%";
    return out;
}

} // namespace OV::QWL
