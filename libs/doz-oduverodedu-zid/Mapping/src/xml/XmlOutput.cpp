#include "OV/QHL2/XmlOutput.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>

namespace OV::QHL2 {

// --- tree ---

XmlTreeOutput::XmlTreeOutput(pugi::xml_node parent) {
    m_open.reserve(8);
    m_open.push_back(parent);
}

XmlTreeOutput::~XmlTreeOutput() = default;

void XmlTreeOutput::openElement(const char* name) {
    m_open.push_back(m_open.back().append_child(name));
}

void XmlTreeOutput::attribute(const char* name, std::string_view value) {
    m_open.back().append_attribute(name).set_value(value.data(), value.size());
}

void XmlTreeOutput::text(std::string_view value) {
    m_open.back().append_child(pugi::node_pcdata).set_value(value.data(), value.size());
}

void XmlTreeOutput::closeElement() {
    if (m_open.size() > 1)
        m_open.pop_back();
}

// --- text ---

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\"?>\n";
constexpr char kIndentSpaces[] = "                                                                ";
constexpr size_t kIndentWidth = 2;

// The characters the library writes as references: in texts the control characters other than tab, line feed and
// carriage return, '&', '<' and '>'; in attribute values every control character, '&', '<' and '"' ('>' stays).
enum Special : uint8_t { InText = 1, InAttribute = 2 };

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

} // namespace

XmlTextOutput::XmlTextOutput(XmlTextSink& sink, size_t blockBytes)
    : m_sink(sink), m_blockBytes(std::max<size_t>(blockBytes, 64)),
      m_block(std::make_unique_for_overwrite<char[]>(m_blockBytes)) {
    m_open.reserve(8);
}

void XmlTextOutput::passBlock() {
    if (m_used > 0)
        m_sink.write(std::string_view(m_block.get(), m_used));
    m_used = 0;
}

char* XmlTextOutput::room(size_t size) {
    if (m_blockBytes - m_used < size)
        passBlock();
    return m_block.get() + m_used;
}

void XmlTextOutput::put(std::string_view bytes) {
    if (bytes.size() > m_blockBytes) {
        passBlock();
        m_sink.write(bytes);
        return;
    }
    std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
    m_used += bytes.size();
}

void XmlTextOutput::put(char byte) {
    *room(1) = byte;
    ++m_used;
}

void XmlTextOutput::putEscaped(std::string_view value, bool inAttribute) {
    const uint8_t special = inAttribute ? InAttribute : InText;
    size_t plainFrom = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if ((kSpecial[c] & special) == 0)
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
        default: {
            const char reference[5] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
            put(std::string_view(reference, sizeof reference));
            break;
        }
        }
    }
    put(value.substr(plainFrom));
}

void XmlTextOutput::indent(size_t depth) {
    size_t spaces = depth * kIndentWidth;
    while (spaces > 0) {
        const size_t piece = std::min(spaces, sizeof kIndentSpaces - 1);
        put(std::string_view(kIndentSpaces, piece));
        spaces -= piece;
    }
}

void XmlTextOutput::declaration() {
    put(kDeclaration);
}

void XmlTextOutput::openElement(const char* name) {
    if (!m_open.empty()) {
        if (m_startTagOpen)
            put(">\n");
        m_open.back().content = Content::Children;
    }
    indent(m_open.size());
    const std::string_view nameText(name);
    put('<');
    put(nameText);
    m_open.push_back(Open{m_names.size(), nameText.size(), Content::None});
    m_names.append(nameText);
    m_startTagOpen = true;
}

void XmlTextOutput::attribute(const char* name, std::string_view value) {
    put(' ');
    put(std::string_view(name));
    put("=\"");
    putEscaped(value, true);
    put('"');
}

void XmlTextOutput::text(std::string_view value) {
    if (m_startTagOpen)
        put('>');
    m_startTagOpen = false;
    putEscaped(value, false);
    m_open.back().content = Content::Text;
}

void XmlTextOutput::closeElement() {
    if (m_open.empty())
        return;
    const Open element = m_open.back();
    const std::string_view name(m_names.data() + element.nameOffset, element.nameLength);
    switch (element.content) {
    case Content::None:
        put(" />\n");
        break;
    case Content::Text:
        put("</");
        put(name);
        put(">\n");
        break;
    case Content::Children:
        indent(m_open.size() - 1);
        put("</");
        put(name);
        put(">\n");
        break;
    }
    m_names.resize(element.nameOffset);
    m_open.pop_back();
    m_startTagOpen = false;
}

void XmlTextOutput::finish() {
    passBlock();
}

} // namespace OV::QHL2
