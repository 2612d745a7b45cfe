#include "CompactXmlTree.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OV::QHL2 {

namespace {

using XmlRecords::Attribute;
using XmlRecords::Node;

constexpr size_t kMaxDepth = 64;
// NULs after the text: its end, and room for reading sixteen bytes at a time.
constexpr size_t kPadding = 16;

// kText: ends or changes a run of character data; kValue: ends or changes an attribute value.
enum CharClass : uint8_t { kSpace = 1, kNameStart = 2, kName = 4, kText = 8, kValue = 16 };

constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r'})
        classes[static_cast<unsigned char>(c)] = kSpace;
    for (const char c : {'<', '&', '\r', '\0'})
        classes[static_cast<unsigned char>(c)] |= kText;
    for (const char c : {'"', '\'', '<', '&', '\t', '\n', '\r', '\0'})
        classes[static_cast<unsigned char>(c)] |= kValue;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = kNameStart | kName;
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = kNameStart | kName;
    classes['_'] = kNameStart | kName;
    classes[':'] = kNameStart | kName;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kName;
    classes['.'] = kName;
    classes['-'] = kName;
    return classes;
}();

bool isSpace(char c) {
    return kClasses[static_cast<unsigned char>(c)] & kSpace;
}
bool isNameStart(char c) {
    return kClasses[static_cast<unsigned char>(c)] & kNameStart;
}
bool isNameChar(char c) {
    return kClasses[static_cast<unsigned char>(c)] & kName;
}
bool isTextSpecial(char c) {
    return kClasses[static_cast<unsigned char>(c)] & kText;
}
bool isValueSpecial(char c) {
    return kClasses[static_cast<unsigned char>(c)] & kValue;
}

#if defined(__SSE2__)
// Sixteen bytes at text (the buffer ends in sixteen NULs, so that a read from any byte of the text stays inside it).
__m128i sixteenAt(const char* text) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
}
uint32_t equalBytes(const char* a, const char* b) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteenAt(a), sixteenAt(b))));
}

// The indentation at text, sixteen bytes at a time.
char* skipBlanks(char* text) {
    for (;; text += 16) {
        const uint32_t blanks =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteenAt(text), _mm_set1_epi8(' '))));
        if (blanks != 0xFFFF)
            return text + __builtin_ctz(~blanks);
    }
}
// Whether the length bytes at text are the name's, sixteen at a time. The name has no NUL, so that text holds no NUL
// before a block that is read: a read past the text's end starts at its first NUL at the latest.
bool sameName(const char* name, const char* text, size_t length) {
    for (size_t at = 0;; at += 16) {
        const uint32_t equal = equalBytes(name + at, text + at);
        const size_t left = length - at;
        if (left <= 16) {
            const uint32_t wanted = (1u << left) - 1;
            return (equal & wanted) == wanted;
        }
        if (equal != 0xFFFF)
            return false;
    }
}
#else
char* skipBlanks(char* text) {
    while (*text == ' ')
        ++text;
    return text;
}
// Whether the length bytes at text are the name's; the comparison stops at the first byte that differs (the text's
// end at the latest: the name has no NUL).
bool sameName(const char* name, const char* text, size_t length) {
    for (size_t at = 0; at < length; ++at)
        if (name[at] != text[at])
            return false;
    return true;
}
#endif

// The scans below go byte by byte: the names, texts and values of template files are short and repeat their
// lengths, which the processor predicts, so that it reads on ahead; scanning them sixteen bytes at a time made each
// next position wait for the scan before it, which was slower on an unloaded processor. The comparison of an end
// tag's name and the skip over a line's indentation take sixteen bytes at a time.
// The first byte at text or after it that ends or changes a run of character data: '<', '&', '\r' or a NUL.
char* findTextSpecial(char* text) {
    while (!isTextSpecial(*text))
        ++text;
    return text;
}
// The first byte at text or after it that ends or changes an attribute value.
char* findValueSpecial(char* text) {
    while (!isValueSpecial(*text))
        ++text;
    return text;
}
// The first byte at text or after it that is not a name character.
char* findNameEnd(char* text) {
    while (isNameChar(*text))
        ++text;
    return text;
}

// The white space at text: a line end, then the indentation, then the rest.
char* skipSpace(char* text) {
    if (*text == '\n')
        ++text;
    text = skipBlanks(text);
    while (isSpace(*text))
        ++text;
    return text;
}

bool startsWith(const char* text, std::string_view prefix) {
    return std::strncmp(text, prefix.data(), prefix.size()) == 0;
}

// The value of a character reference's digits up to ';' (the text after "&#"), or 0 for a reference this parser
// does not take: no digits, too many, no ';', no character (0, a surrogate, beyond U+10FFFF).
uint32_t characterReference(const char*& text) {
    const bool hex = *text == 'x';
    const char* digits = hex ? text + 1 : text;
    uint32_t value = 0;
    size_t count = 0;
    for (;; ++count) {
        const char c = digits[count];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = value * (hex ? 16 : 10) + digit;
    }
    if (count == 0 || count > (hex ? 6u : 7u) || digits[count] != ';')
        return 0;
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    text = digits + count + 1;
    return value;
}

char* appendUtf8(char* out, uint32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Decodes [begin, end) in place (never longer than the source) and ends it with a NUL: entities and character
// references, and for texts the line ends ("\r\n" and a lone "\r" become "\n"). False for a reference it does not
// take.
bool decodeInPlace(char* begin, char* end) {
    char* out = begin;
    for (const char* in = begin; in < end;) {
        const char c = *in;
        if (c == '\r') {
            *out++ = '\n';
            in += in + 1 < end && in[1] == '\n' ? 2 : 1;
            continue;
        }
        if (c != '&') {
            *out++ = *in++;
            continue;
        }
        struct Named {
            std::string_view entity;
            char character;
        };
        static constexpr Named kNamed[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool named = false;
        for (const Named& entry : kNamed) {
            if (static_cast<size_t>(end - in) >= entry.entity.size() && startsWith(in, entry.entity)) {
                *out++ = entry.character;
                in += entry.entity.size();
                named = true;
                break;
            }
        }
        if (named)
            continue;
        if (end - in < 4 || in[1] != '#')
            return false;
        const char* digits = in + 2;
        const uint32_t code = characterReference(digits);
        if (code == 0 || digits > end)
            return false;
        out = appendUtf8(out, code);
        in = digits;
    }
    *out = '\0';
    return true;
}

} // namespace

class CompactXmlTree::Parser {
public:
    // The text ends at end, where a NUL stands; a NUL before it is a text this parser does not take.
    // base: the tree's text, a NUL before the text's first byte.
    Parser(char* base, const char* end, std::vector<Node>& nodes, std::vector<Attribute>& attributes)
        : m_base(base), m_at(base + 1), m_end(end), m_nodes(nodes), m_attributes(attributes) {}

    // The prolog and the root element: whole, or in steps its start tag only (the rest then comes by step()).
    bool start(bool inSteps) {
        m_inSteps = inSteps;
        m_nodes.push_back({0, 0, 0, 0, 0, 0, 0, XmlNodeKind::Document, 0});
        m_open[0] = {0, 0};
        if (startsWith(m_at, "<?xml") && !declaration())
            return false;
        return documentLevel();
    }

    // One more child of the root (with a text or comment before it), or the root's end tag and the rest of the
    // text. False for a text this parser does not take.
    bool step() {
        if (!contentItem())
            return false;
        if (m_depth == 0) {
            closeSteps();
            return documentLevel();
        }
        while (m_depth > 1)
            if (!contentItem())
                return false;
        markLastRootChild();
        return true;
    }

    bool done() const { return m_depth == 0 && m_complete; }

    // The open marks of a text parsed in steps, cleared (at the root's end, or when the rest is not taken).
    void closeSteps() {
        m_nodes[0].toCome = 0;
        if (m_root != 0)
            m_nodes[m_root].toCome = 0;
        if (m_markedChild != 0)
            m_nodes[m_markedChild].toCome = 0;
        m_markedChild = 0;
    }

private:
    // Outside the root: white space and comments, the root (whole, or its start tag when parsing in steps), the end.
    bool documentLevel() {
        for (;;) {
            while (isSpace(*m_at))
                ++m_at;
            if (*m_at == '\0') {
                m_complete = m_rootSeen && m_at == m_end;
                if (m_complete)
                    m_nodes[0].toCome = 0;
                return m_complete;
            }
            if (*m_at != '<')
                return false;
            if (startsWith(m_at, "<!--")) {
                if (!comment())
                    return false;
            } else if (isNameStart(m_at[1]) && !m_rootSeen) {
                m_rootSeen = true;
                m_root = nodeCount();
                if (!m_inSteps) {
                    if (!element())
                        return false;
                    continue;
                }
                if (!startTag())
                    return false;
                if (m_depth == 1) {
                    m_nodes[0].toCome = XmlRecords::kChildrenToCome;
                    m_nodes[m_root].toCome = XmlRecords::kChildrenToCome | XmlRecords::kSiblingToCome;
                    return true; // the root's content comes by step()
                }
            } else {
                return false;
            }
        }
    }

    // An element whose end tag is to come, with its name, which the end tag must repeat.
    struct Open {
        uint32_t node;
        uint32_t lastChild;
        const char* name = nullptr;
        size_t nameLength = 0;
    };

    // The node as the last child of the innermost open element.
    void append(const Node& node) {
        const uint32_t index = nodeCount();
        m_nodes.push_back(node);
        Open& parent = m_open[m_depth];
        uint32_t& link =
            parent.lastChild == 0 ? m_nodes[parent.node].firstChild : m_nodes[parent.lastChild].nextSibling;
        link = index;
        parent.lastChild = index;
    }

    // After a step inside the root: the root's last child so far is open, its next sibling may come.
    void markLastRootChild() {
        const uint32_t last = m_open[1].lastChild;
        if (last == m_markedChild || last == 0)
            return;
        if (m_markedChild != 0)
            m_nodes[m_markedChild].toCome = 0;
        m_nodes[last].toCome = XmlRecords::kSiblingToCome;
        m_markedChild = last;
    }

    // The declaration of the files this system writes, with or without a UTF-8 encoding.
    bool declaration() {
        for (const std::string_view form : {std::string_view("<?xml version=\"1.0\"?>"),
                                            std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                                            std::string_view("<?xml version=\"1.0\" encoding=\"utf-8\"?>")}) {
            if (startsWith(m_at, form)) {
                m_at += form.size();
                append({0, 0, 0, 0, 0, 0, 0, XmlNodeKind::Other, 0});
                return true;
            }
        }
        return false;
    }

    // "<!--" up to the first "--", which must end it.
    bool comment() {
        const char* end = std::strstr(m_at + 4, "--");
        if (end == nullptr || end[2] != '>')
            return false;
        m_at = const_cast<char*>(end) + 3;
        append({0, 0, 0, 0, 0, 0, 0, XmlNodeKind::Other, 0});
        return true;
    }

    // The element at m_at and everything inside it, up to its end tag.
    bool element() {
        const size_t base = m_depth;
        if (!startTag())
            return false;
        while (m_depth > base)
            if (!contentItem())
                return false;
        return true;
    }

    // Inside an element: the character data up to the next '<', then the end tag, comment or start tag there.
    bool contentItem() {
        if (!textRun())
            return false;
        // m_at is at a '<' (perhaps overwritten by the end of the text before it).
        const char next = m_at[1];
        if (next == '/')
            return endTag();
        if (next == '!')
            return startsWith(m_at + 1, "!--") && comment();
        if (isNameStart(next))
            return startTag();
        return false;
    }

    bool startTag() {
        char* name = m_at + 1;
        char* at = findNameEnd(name);
        const uint32_t firstAttribute = static_cast<uint32_t>(m_attributes.size());
        const size_t nameLength = static_cast<size_t>(at - name);
        if (nameLength > UINT8_MAX)
            return false;
        // The character after the name, then after each attribute: white space, '>' or "/>".
        char after = *at;
        *at = '\0';
        while (isSpace(after)) {
            ++at;
            while (isSpace(*at))
                ++at;
            if (!isNameStart(*at)) {
                after = *at;
                break;
            }
            if (!attribute(at))
                return false;
            after = *at;
        }
        if (after == '\0')
            return false;
        ++at;
        const size_t attributes = m_attributes.size() - firstAttribute;
        if (attributes > UINT8_MAX)
            return false;
        const uint32_t index = nodeCount();
        const Node element{offsetOf(name),
                           0,
                           0,
                           0,
                           firstAttribute,
                           static_cast<uint8_t>(attributes),
                           static_cast<uint8_t>(nameLength),
                           XmlNodeKind::Element,
                           0};
        if (after == '/') {
            if (*at != '>')
                return false;
            append(element);
            m_at = at + 1;
            return true;
        }
        if (after != '>')
            return false;
        if (m_depth + 1 >= kMaxDepth)
            return false;
        if (closesAfterText(at, name, nameLength, element))
            return true;
        append(element);
        m_at = at;
        m_open[++m_depth] = {index, 0, name, nameLength};
        return true;
    }

    // An element that holds plain text or nothing up to its end tag, most elements of template files: its text and
    // its end tag taken at once, as the text run and the end tag would take them. at: after the start tag. False
    // (nothing taken) for any other content.
    bool closesAfterText(char* at, const char* name, size_t nameLength, Node element) {
        char* end = findTextSpecial(at);
        if (*end != '<' || end[1] != '/')
            return false;
        const char* close = end + 2;
        if (!sameName(name, close, nameLength) || close[nameLength] != '>')
            return false;
        // White space only is dropped, as by a text run.
        const bool text = skipSpace(at) != end;
        if (text) {
            *end = '\0';
            element.text = offsetOf(at);
            element.firstChild = nodeCount() + 1;
        }
        append(element);
        if (text) {
            m_nodes.push_back({0, element.text, 0, 0, 0, 0, 0, XmlNodeKind::Text, 0});
        }
        m_at = const_cast<char*>(close) + nameLength + 1;
        return true;
    }

    // name="value" or name='value' at at; at ends on the character after the closing quote.
    bool attribute(char*& at) {
        char* name = at;
        at = findNameEnd(at);
        if (at[0] != '=' || (at[1] != '"' && at[1] != '\''))
            return false;
        *at = '\0';
        const char quote = at[1];
        char* value = at + 2;
        char* end = value;
        bool escaped = false;
        for (;; ++end) {
            end = findValueSpecial(end);
            const char c = *end;
            if (c == quote)
                break;
            if (c == '&')
                escaped = true;
            else if (c != '"' && c != '\'')
                return false; // the end of the text, '<', a tab or a line end (the other quote is a character)
        }
        if (escaped) {
            if (!decodeInPlace(value, end))
                return false;
        } else {
            *end = '\0';
        }
        m_attributes.push_back({offsetOf(name), offsetOf(value)});
        at = end + 1;
        return true;
    }

    // The character data up to the next '<': white space only is dropped, any other run is a text node.
    bool textRun() {
        char* begin = m_at;
        char* end = skipSpace(begin);
        if (*end == '<') {
            m_at = end;
            return true;
        }
        bool escaped = false;
        for (end = begin;; ++end) {
            end = findTextSpecial(end);
            const char c = *end;
            if (c == '<')
                break;
            if (c == '\0')
                return false;
            escaped = true;
        }
        m_at = end;
        if (escaped) {
            if (!decodeInPlace(begin, end))
                return false;
        } else {
            *end = '\0';
        }
        const uint32_t text = offsetOf(begin);
        append({0, text, 0, 0, 0, 0, 0, XmlNodeKind::Text, 0});
        // An element's text is its first character-data child's.
        if (uint32_t& elementText = m_nodes[m_open[m_depth].node].text; elementText == 0)
            elementText = text;
        return true;
    }

    // "</name>" of the innermost open element.
    bool endTag() {
        const Open& open = m_open[m_depth];
        const char* at = m_at + 2;
        if (!sameName(open.name, at, open.nameLength) || at[open.nameLength] != '>')
            return false;
        m_at = const_cast<char*>(at) + open.nameLength + 1;
        --m_depth;
        return true;
    }

    uint32_t nodeCount() const { return static_cast<uint32_t>(m_nodes.size()); }
    uint32_t offsetOf(const char* text) const { return static_cast<uint32_t>(text - m_base); }

    const char* m_base;
    char* m_at;
    const char* m_end;
    bool m_inSteps = false;
    bool m_rootSeen = false;
    bool m_complete = false;
    uint32_t m_root = 0;
    std::vector<Node>& m_nodes;
    std::vector<Attribute>& m_attributes;
    uint32_t m_markedChild = 0; // the root's child whose next sibling may still come (kSiblingToCome)
    std::array<Open, kMaxDepth> m_open{};
    size_t m_depth = 0;
};

CompactXmlTree::CompactXmlTree() = default;
CompactXmlTree::~CompactXmlTree() = default;

bool CompactXmlTree::parse(std::string_view bytes) {
    return begin(bytes, false);
}

bool CompactXmlTree::parseInSteps(std::string_view bytes) {
    return begin(bytes, true);
}

bool CompactXmlTree::begin(std::string_view bytes, bool inSteps) {
    m_parsed = false;
    m_failed = false;
    m_parser.reset();
    m_nodes.clear();
    m_attributes.clear();
    if (bytes.empty() || bytes.size() > UINT32_MAX - 2 * kPadding)
        return false;
    m_text = std::make_unique_for_overwrite<char[]>(1 + bytes.size() + kPadding);
    m_text[0] = '\0';
    std::memcpy(m_text.get() + 1, bytes.data(), bytes.size());
    std::memset(m_text.get() + 1 + bytes.size(), 0, kPadding);
    // Template files hold a node (an element or a text) about every twenty bytes and an attribute about every hundred;
    // room for more is reserved, so that the arrays rarely grow.
    m_nodes.reserve(bytes.size() / 16 + 8);
    m_attributes.reserve(bytes.size() / 32 + 8);
    m_parser = std::make_unique<Parser>(m_text.get(), m_text.get() + 1 + bytes.size(), m_nodes, m_attributes);
    if (!m_parser->start(inSteps)) {
        m_parser.reset();
        m_nodes.clear();
        m_attributes.clear();
        return false;
    }
    m_view = {m_nodes.data(), m_attributes.data(), m_text.get(), this};
    m_parsed = true;
    if (m_parser->done())
        m_parser.reset();
    return true;
}

void CompactXmlTree::parseStep() {
    if (!m_parser)
        return;
    bool stepped = false;
    try {
        stepped = m_parser->step();
    } catch (...) {
        // Out of memory half-way through a step: the tree ends where it is, as for a rest it does not take.
        m_parser->closeSteps();
        m_failed = true;
        m_view.nodes = m_nodes.data();
        m_view.attributes = m_attributes.data();
        m_parser.reset();
        throw;
    }
    if (!stepped) {
        // The rest is not a text this parser takes: the tree ends where it is, closed, and says so.
        m_parser->closeSteps();
        m_failed = true;
    }
    m_view.nodes = m_nodes.data();
    m_view.attributes = m_attributes.data();
    if (m_failed || m_parser->done())
        m_parser.reset();
}

void CompactXmlTree::parseRest() {
    while (m_parser)
        parseStep();
}

XmlNode CompactXmlTree::documentElement() const {
    for (XmlNode node = document().first_child(); node; node = node.next_sibling())
        if (node.type() == XmlNodeKind::Element)
            return node;
    return {};
}

} // namespace OV::QHL2
