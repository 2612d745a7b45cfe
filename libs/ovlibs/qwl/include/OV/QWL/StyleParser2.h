#pragma once

// The style parser: reads a style sheet from a string, a stream or a file, checks its byte-order mark, runs the
// style grammar over the bytes and collects what the grammar hands over: the rules, the constants of "@define" and
// the paths of "@import". Every style-sheet message leaves through it as "Stylesheet error: {0}:{1} - {2}" to the
// library's error sinks; syntax errors never stop a parse, which always goes on to the end of the sheet.
//
// A parser serves one entry-point call (one sheet with everything it imports) on one thread.

#include "OV/GP/InternedString.h"
#include "OV/GP/Point.h"
#include "OV/QWL/LazyPicture.h"
#include "OV/QWL/StyleRule.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace OV::GP {
class Stream;
}
namespace OV::UIA {
class Font;
}

namespace OV::QWL {

class StyleSheet;
class Widget;

struct Property {
    // The kind of a parsed value. Fonts, pictures and points have no written form: the style model makes them.
    enum eUnit : std::int32_t {
        kNumber = 0,
        kPixels = 1,
        kPercent = 2,
        kBool = 3,
        kUrl = 4,
        kIdentifier = 5,
        kColor = 6,
        kFont = 7,
        kPicture = 8,
        kPoint = 9,
    };
};

class StyleParser2 {
public:
    // A value as stored: real, colour (0xAARRGGBB), integer, bool, text, font, point or picture, in this order.
    using tValue =
        std::variant<float, std::uint32_t, std::int32_t, bool, std::string, UIA::Font*, GP::Point, LazyPicture>;

    struct tPropertyValue {
        tValue value = 0.0f;
        std::int32_t kind = Property::kNumber;
    };

    struct tConstant {
        std::string name; // without "$"
        tPropertyValue value;
    };

    struct tAttrSelector {
        GP::InternedString attribute = GP::InternedString::empty();
        AttibuteSelector::eRule rule = AttibuteSelector::kEquals;
        std::string value;
    };

    struct tStateSelector {
        bool negated = false;
        GP::InternedString state = GP::InternedString::empty();
    };

    struct tSimpleSelector {
        std::string type;
        std::string typeArgument;
        std::string style;
        std::string id;
        std::vector<tStateSelector> states;
        std::vector<tAttrSelector> attributes;
        // The relation written in front of this simple selector: "::" (true) or white space.
        bool childRelation = false;
    };

    struct tDeclaration {
        tValue value;
        GP::InternedString name = GP::InternedString::empty();
        std::int32_t kind = Property::kNumber;

        // Writes the value by its kind. Throws std::bad_variant_access when the stored value does not fit the kind
        // (bool, url, colour, font and point need their own alternative).
        static std::ostream& print(std::ostream& out, const tDeclaration& declaration);
    };

    struct tRule {
        std::vector<StyleRule> selectors;
        std::vector<tDeclaration> declarations;
        std::int32_t line = 0;
    };

    // Byte-order marks, by the code of their encoding. Only plain text and UTF-8 are parsed.
    enum eEncoding : std::int32_t {
        kPlain = 0,
        kUtf8 = 1,
        kUtf16BigEndian = 2,
        kUtf16LittleEndian = 3,
        kUtf32BigEndian = 4,
        kUtf32LittleEndian = 5,
    };

    StyleParser2();
    // A parse for the sheet: relative imports are opened through the sheet's resource manager. With
    // deferScopedImports, an import scoped to the widgets it styles ("when-shown") is handed to the sheet unread,
    // at its place among the rules; otherwise it is read at once like any other.
    explicit StyleParser2(StyleSheet* owner, bool deferScopedImports = false);
    ~StyleParser2();
    StyleParser2(const StyleParser2&) = delete;
    StyleParser2& operator=(const StyleParser2&) = delete;

    // --- entry points ---

    // Parses the text up to its first NUL byte, without looking for a byte-order mark. True when the whole text
    // was read (syntax errors are reported, not failures).
    bool processString(std::string_view text);
    // The one selector chain of the text, when the text is exactly one selector; otherwise nothing.
    std::optional<StyleRule> processStringSingleSelector(std::string_view selector);
    // Reads the whole stream, detects its byte-order mark and parses it. False for a missing stream or storage and
    // for an encoding other than plain or UTF-8.
    bool parseStream(GP::Stream* stream, const std::string& sourceName);
    // Parses bytes in the encoding that parseStream detected.
    bool parseBuffer(std::string_view bytes, const std::string& sourceName);
    // Reads a regular file ("\" separates like "/"); false without a message when it cannot be opened.
    bool parseFile(const std::string& path);

    // --- called by the grammar ---

    // The import of the path; the scope names the ids of "when-shown", empty for a plain import.
    void onImport(std::int32_t line, const std::string& path, const std::vector<std::string>& scope = {});
    void onDefine(std::int32_t line, const tConstant& constant);
    tPropertyValue resolveConstant(const std::string& name, std::int32_t line);
    void addRule(tRule rule) { m_rules.push_back(std::move(rule)); }
    // Reports under the sheet being read.
    void reportGrammarError(std::int32_t line, const std::string& text);

    // "Stylesheet error: source:line - message" to the error sinks.
    static void reportError(const std::string& source, std::int32_t line, const std::string& message);

    // --- selectors ---

    // Throws std::runtime_error("invalid selector: " + text) when the text is not exactly one usable selector.
    static StyleRule parseSelector(const std::string& selector);
    // The root's descendants that match the selector (attributes included, states ignored) in pre-order.
    static std::vector<std::shared_ptr<Widget>> selectWidgets(const std::string& selector, const Widget& root);

    // The property name of a palette colour, "palette<palette>-color<colour>", interned once per pair.
    static GP::InternedString paletteColorKey(std::int32_t palette, std::int32_t colour);

    // --- results ---

    const std::vector<tRule>& rules() const { return m_rules; }
    std::vector<tRule> takeRules() { return std::move(m_rules); }
    const std::map<std::string, tPropertyValue>& constants() const { return m_constants; }
    // Import paths with "\" read as "/".
    const std::set<std::string>& imports() const { return m_imports; }
    // How many imports may nest inside the sheet read first; a deeper one is refused with its own message.
    static constexpr std::int32_t kMaxImportDepth = 32;
    std::int32_t encoding() const { return m_encoding; }
    const std::string& currentPath() const { return m_currentPath; }

private:
    bool runGrammar(std::string_view text, const std::string& sourceName);

    StyleSheet* m_owner = nullptr;
    bool m_deferScopedImports = false;
    std::vector<tRule> m_rules;
    std::map<std::string, tPropertyValue> m_constants;
    std::int32_t m_encoding = kPlain;
    // UTF-8 path of the sheet file being read, as given; empty for a string or stream.
    std::string m_currentPath;
    std::set<std::string> m_imports;
    // The sheets imported so far, by what they are (the file's resolved path, the resource's normal name) rather
    // than by spelling: "./a.css", "a.css" and a link to it are one sheet.
    std::set<std::string> m_importedSheets;
    std::int32_t m_importDepth = 0;
};

} // namespace OV::QWL
