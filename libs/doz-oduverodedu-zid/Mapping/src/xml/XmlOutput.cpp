/*
 * Writes XML through one set of calls in two ways: as nodes appended to a pugixml tree, or as
 * indented text gathered in a block and passed to a sink. The base class builds its shorthands
 * from the basic steps, and the text writer replaces them with versions that copy straight into
 * the block. Callers open an element, give its attributes, then its text or children, and close
 * it. Both writers keep their open elements on a stack, m_open. The text writer leaves a start tag
 * unfinished until the next call shows what follows it, and needs finish() at the end to pass on
 * the last bytes.
 */
#include "OV/QHL2/XmlOutput.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace OV::QHL2 {

namespace {

constexpr size_t kMaxDigits = 20; // an int64_t in decimal with its sign

// The longest value, -9223372036854775808, fills exactly 20 characters, so the conversion cannot
// run out of room and its error code is not looked at. The view points into the caller's buffer
// and must not outlive it.
std::string_view decimal(int64_t value, char (&digits)[kMaxDigits]) {
    const std::to_chars_result end = std::to_chars(digits, digits + kMaxDigits, value);
    return {digits, static_cast<size_t>(end.ptr - digits)};
}

} // namespace

// --- the shorthands in steps ---

void XmlOutput::numberText(int64_t value) {
    char digits[kMaxDigits];
    text(decimal(value, digits));
}

void XmlOutput::numberAttribute(XmlName name, int64_t value) {
    char digits[kMaxDigits];
    attribute(name, decimal(value, digits));
}

void XmlOutput::textElement(XmlName name, std::string_view value) {
    openElement(name);
    text(value);
    closeElement();
}

void XmlOutput::numberElement(XmlName name, int64_t value) {
    openElement(name);
    numberText(value);
    closeElement();
}

void XmlOutput::emptyElement(XmlName name) {
    openElement(name);
    closeElement();
}

// --- tree ---

XmlTreeOutput::XmlTreeOutput(pugi::xml_node parent) {
    // The parent stays at the bottom of the stack for the writer's whole life, so back() is valid
    // in every method.
    m_open.reserve(8);
    m_open.push_back(parent);
}

XmlTreeOutput::~XmlTreeOutput() = default;

void XmlTreeOutput::openElement(XmlName name) {
    m_open.push_back(m_open.back().append_child(name.data));
}

// The size is passed along because the view need not end in a NUL character; the digits from
// decimal() do not.
void XmlTreeOutput::attribute(XmlName name, std::string_view value) {
    m_open.back().append_attribute(name.data).set_value(value.data(), value.size());
}

void XmlTreeOutput::text(std::string_view value) {
    m_open.back().append_child(pugi::node_pcdata).set_value(value.data(), value.size());
}

void XmlTreeOutput::closeElement() {
    // Keeps the parent on the stack, so one close too many is ignored.
    if (m_open.size() > 1)
        m_open.pop_back();
}

// --- text ---

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>\n";
constexpr size_t kIndentWidth = 2;

// The characters the library writes as references: in texts the control characters other than tab, line feed and
// carriage return, '&', '<' and '>'; in attribute values every control character, '&', '<' and '"' ('>' stays).
enum Special : uint8_t { InText = 1, InAttribute = 2 };

// One lookup and a mask answer for both contexts. A line feed has only the InAttribute bit: it
// stays as it is in a text and becomes "&#10;" in an attribute value. Bytes from 128 up are 0, so
// UTF-8 sequences pass through unchanged.
constexpr std::array<uint8_t, 256> kSpecial = [] {
    std::array<uint8_t, 256> table{};
    for (size_t c = 0; c < 32; ++c)
        table[c] = InAttribute | ((c == '\t' || c == '\n' || c == '\r') ? 0 : InText);
    table['&'] = InText | InAttribute;
    table['<'] = InText | InAttribute;
    table['>'] = InText;
    table['"'] = InAttribute;
    return table;
}();

// Short pieces (names, digits, markup) are copied byte by byte: cheaper than a call for the few bytes they hold.
inline char* copy(char* at, const char* from, size_t size) {
    for (size_t i = 0; i < size; ++i)
        at[i] = from[i];
    return at + size;
}
inline char* copy(char* at, std::string_view piece) {
    return copy(at, piece.data(), piece.size());
}
inline char* spaces(char* at, size_t count) {
    std::memset(at, ' ', count);
    return at + count;
}

} // namespace

// With at least 64 bytes, half a block is never less than 32. The allocation reads m_blockBytes,
// so that member must be declared before m_block. The block starts uninitialised, and only its
// first m_used bytes are ever passed on.
XmlTextOutput::XmlTextOutput(XmlTextSink& sink, size_t blockBytes)
    : m_sink(sink), m_blockBytes(std::max<size_t>(blockBytes, 64)),
      m_block(std::make_unique_for_overwrite<char[]>(m_blockBytes)) {
    m_open.reserve(16);
}

void XmlTextOutput::passBlock() {
    if (m_used > 0)
        m_sink.write(std::string_view(m_block.get(), m_used));
    m_used = 0;
}

// Returns the place to write but does not move m_used; the caller does that after writing. The
// size must not exceed the block, which callers ensure by staying within half of it.
inline char* XmlTextOutput::room(size_t size) {
    if (m_blockBytes - m_used < size) [[unlikely]]
        passBlock();
    return m_block.get() + m_used;
}

void XmlTextOutput::put(std::string_view bytes) {
    if (bytes.size() > m_blockBytes / 2) {
        // The bytes already gathered come before this piece, so they must reach the sink first.
        passBlock();
        m_sink.write(bytes);
        return;
    }
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    m_used += bytes.size();
}

// Copies runs of plain characters in one go and puts references between them: "a<b" becomes the
// pieces "a", "&lt;" and "b".
void XmlTextOutput::putEscaped(std::string_view value, uint8_t special) {
    size_t plainFrom = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if ((kSpecial[c] & special) == 0) [[likely]]
            continue;
        put(value.substr(plainFrom, i - plainFrom));
        plainFrom = i + 1;
        switch (c) {
        case '&':
            put("&amp;");
            break;
        case '<':
            put("&lt;");
            break;
        case '>':
            put("&gt;");
            break;
        case '"':
            put("&quot;");
            break;
        case '\0':
            return; // the library's texts end at a NUL character
        // Only the control characters 1 to 31 get here, so two digits are enough: a tab gives
        // "&#09;".
        default: {
            const char reference[5] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
            put(std::string_view(reference, sizeof reference));
            break;
        }
        }
    }
    put(value.substr(plainFrom));
}

void XmlTextOutput::declaration() {
    put(kDeclaration);
}

// Pieces of markup and names longer than half a block go through put(); the rest is written in place after one
// check for room.
void XmlTextOutput::startTag(XmlName name) {
    // The depth is taken before the new element is on the stack, so an element inside two others
    // is indented by 4 spaces. Callers push it afterwards, or not at all if they finish it
    // themselves.
    const size_t depth = m_open.size();
    if (depth > 0) {
        m_open.back().content = Content::Children;
        // The parent's tag is still unfinished only before its first content; after a sibling or a
        // text there is nothing to end.
        if (m_startTagOpen)
            put(">\n");
    }
    const size_t indent = depth * kIndentWidth;
    if (indent + name.size + 1 <= m_blockBytes / 2) [[likely]] {
        char* at = room(indent + name.size + 1);
        at = spaces(at, indent);
        *at++ = '<';
        at = copy(at, name.data, name.size);
        m_used = static_cast<size_t>(at - m_block.get());
    } else {
        for (size_t i = 0; i < depth; ++i)
            put("  ");
        put("<");
        put(name.view());
    }
    m_startTagOpen = true;
}

void XmlTextOutput::openElement(XmlName name) {
    startTag(name);
    m_open.push_back(Open{name, Content::None});
}

// Must come right after openElement() or another attribute, while the start tag is unfinished;
// nothing here checks that. The 3 extra bytes are the space, '=' and the opening quote.
void XmlTextOutput::attribute(XmlName name, std::string_view value) {
    if (name.size + 3 <= m_blockBytes / 2) [[likely]] {
        char* at = room(name.size + 3);
        *at++ = ' ';
        at = copy(at, name.data, name.size);
        *at++ = '=';
        *at++ = '"';
        m_used = static_cast<size_t>(at - m_block.get());
    } else {
        put(" ");
        put(name.view());
        put("=\"");
    }
    putEscaped(value, InAttribute);
    put("\"");
}

void XmlTextOutput::numberAttribute(XmlName name, int64_t value) {
    char digits[kMaxDigits];
    const std::string_view number = decimal(value, digits);
    // Digits and a sign need no escaping, so they normally go straight into the block. For a very
    // long name the qualified call picks the base version, which ends in attribute(); unqualified,
    // this method would call itself.
    if (name.size + number.size() + 4 > m_blockBytes / 2) [[unlikely]] {
        XmlOutput::numberAttribute(name, value);
        return;
    }
    char* at = room(name.size + number.size() + 4);
    *at++ = ' ';
    at = copy(at, name.data, name.size);
    *at++ = '=';
    *at++ = '"';
    at = copy(at, number);
    *at++ = '"';
    m_used = static_cast<size_t>(at - m_block.get());
}

void XmlTextOutput::text(std::string_view value) {
    // Even an empty text ends the start tag, so the element closes as "<a></a>" and not as "<a
    // />".
    if (m_startTagOpen)
        put(">");
    m_startTagOpen = false;
    putEscaped(value, InText);
    if (!m_open.empty())
        m_open.back().content = Content::Text;
}

void XmlTextOutput::closeElement() {
    if (m_open.empty())
        return;
    const Open element = m_open.back();
    m_open.pop_back();
    m_startTagOpen = false;
    if (element.content == Content::None) {
        put(" />\n");
        return;
    }
    // Only an element whose latest content was a child gets its end tag on a line of its own,
    // indented by the depth left after the pop. After a text, spaces would become part of that
    // text.
    const size_t indent = element.content == Content::Children ? m_open.size() * kIndentWidth : 0;
    if (indent + element.name.size + 4 <= m_blockBytes / 2) [[likely]] {
        char* at = room(indent + element.name.size + 4);
        at = spaces(at, indent);
        *at++ = '<';
        *at++ = '/';
        at = copy(at, element.name.data, element.name.size);
        *at++ = '>';
        *at++ = '\n';
        m_used = static_cast<size_t>(at - m_block.get());
    } else {
        for (size_t i = 0; i < indent; ++i)
            put(" ");
        put("</");
        put(element.name.view());
        put(">\n");
    }
}

void XmlTextOutput::textElement(XmlName name, std::string_view value) {
    startTag(name);
    put(">");
    putEscaped(value, InText);
    // Pushed only now because startTag() counts the stack for its indent; closeElement() takes the
    // entry off again and writes the end tag.
    m_open.push_back(Open{name, Content::Text});
    m_startTagOpen = false;
    closeElement();
}

void XmlTextOutput::numberElement(XmlName name, int64_t value) {
    startTag(name);
    // The element is complete on return and never enters m_open, so the flag must be down, or the
    // next start tag would put a stray ">" first.
    m_startTagOpen = false;
    char digits[kMaxDigits];
    const std::string_view number = decimal(value, digits);
    if (2 * name.size + number.size() + 4 > m_blockBytes / 2) [[unlikely]] {
        put(">");
        put(number);
        put("</");
        put(name.view());
        put(">\n");
        return;
    }
    char* at = room(2 * name.size + number.size() + 4);
    *at++ = '>';
    at = copy(at, number);
    *at++ = '<';
    *at++ = '/';
    at = copy(at, name.data, name.size);
    *at++ = '>';
    *at++ = '\n';
    m_used = static_cast<size_t>(at - m_block.get());
}

void XmlTextOutput::emptyElement(XmlName name) {
    startTag(name);
    m_startTagOpen = false;
    put(" />\n");
}

// Passes on what is left in the block; elements still open are not closed.
void XmlTextOutput::finish() {
    passBlock();
}

} // namespace OV::QHL2
